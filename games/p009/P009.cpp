// P009: the squirrel cannon's frame, set-up and the cannon's entry up to the story.
#include "games/p009/P009.h"

#include <new>

#include "engine/scene/actions/Actions.h"
#include "framework/QXLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXUtils.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

// Stages the cannon's entry as nested timers and then hands over to the story. The document is
// disabled at the end of set-up and stays so through the entry and the story, until storyCallback
// enables it and asks for wave 1. The squirrel found during set-up is hidden until the cannon is
// in place, and cannonIn shows it again.
PLoader s_loader(GAME_P009, &P009::createScene, &P009::asyncLoadSceneResource);

} // namespace

ze::Scene* P009::createScene(void* data) { return createGameScene(new (std::nothrow) P009(), data, "P009"); }

void P009::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P009::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    QXUtils::randomize();
    initSceneJson(kSceneFile);
    initOtherThing();
    return true;
}

void P009::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    cannonIn();
}

// --- Set-up, opening and story ------------------------------------------------------------------------

void P009::initOtherThing() {
    squirrel = findSceneSkeleton("squirrelSke");
    // Hidden now because it must not be seen before the barrel is raised.
    if (squirrel) squirrel->setVisible(false);
    enableSceneJson(false);
}

void P009::cannonIn() {
    Common::sound.play("P009:sfx_05");
    // Each node gets its own MoveBy, since an action instance drives one target; equal time and
    // offset keep wheels and cannon together.
    for (const char* name : {"ani_baseF", "ani_baseB"})
        if (ze::Node* wheel = findSceneNode(name)) wheel->runAction(ze::MoveBy::create(3.0f, ze::Vec2(-500, 0)));
    if (ze::Node* cannon = findSceneNode("cannonLayer")) cannon->runAction(ze::MoveBy::create(3.0f, ze::Vec2(-500, 0)));
    // The rest of the entry is timed on the scene base, so a missing cannon still brings the story.
    runAfter(3.0f, [this] {
        // Times from the start of the entry: sound off at 3.0 s, barrel at 3.5 s, squirrel at 4.0
        // s, story at 4.5 s.
        Common::sound.stop("P009:sfx_05");
        runAfter(0.5f, [this] {
            for (const char* name : {"barrel", "barrel_back"})
                if (ze::Node* barrel = findSceneNode(name))
                    barrel->runAction(ze::EaseBackOut::create(ze::RotateBy::create(0.5f, 30)));
            runAfter(0.5f, [this] {
                if (squirrel) {
                    squirrel->setVisible(true);
                    squirrel->playAnimation("aniIn", false, 1);
                }
                Common::sound.play("P009:sfx_04");
                runAfter(0.5f, [this] { showStoryDialog(); });
            });
        });
    });
}

void P009::showStoryDialog() { showGameStory("Admin:intro09"); }

void P009::storyCallback() {
    enableSceneJson(true);
    addNut(1);
}

// --- Play ------------------------------------------------------------------------------------------------

void P009::addNut(int) {}
