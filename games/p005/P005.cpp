// P005: the dolphin show's frame, set-up and opening swim up to the story.
#include "games/p005/P005.h"

#include <new>

#include "engine/scene/actions/Actions.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSkeletonAnimation.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

PLoader s_loader(GAME_P005, &P005::createScene, &P005::asyncLoadSceneResource);

} // namespace

ze::Scene* P005::createScene(void* data) { return createGameScene(new (std::nothrow) P005(), data, "P005"); }

void P005::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

// The order matters: initNormal looks its nodes up in the document, and the physics and the cells
// are set up only once those nodes are known to exist. A false from initNormal leaves before both.
bool P005::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    readGameInfo();
    initSceneJson(kSceneFile);
    if (!initNormal()) return false;
    initBox2d();
    initSpaceRect();
    return true;
}

void P005::onEnter() {
    PBase::onEnter();
    Common::sound.play(kAmbience);
}

void P005::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // The second is counted from the end of the transition, not from onEnter, so the swim does not
    // begin while the scene is still coming in.
    runAfter(1.0f, [this] { moveScreenToStartPos(); });
}

void P005::onExit() {
    // Uses the same constant as onEnter, so the sound that was started is the one stopped; a
    // change of ambience belongs in kAmbience alone.
    Common::sound.stop(kAmbience);
    PBase::onExit();
}

// --- Set-up --------------------------------------------------------------------------------------

void P005::readGameInfo() {}

bool P005::initNormal() {
    dolphinLayer = findSceneLayer("dolphinLayer");
    dolphin = findSceneSkeleton("dolphinSkeleton");
    bgLayer = findSceneLayer("bgLayer");
    waterLine = findSceneNode("waterLine");
    personLayer = findSceneLayer("personLayer");
    // All five lookups have already run when this tests them. The order of the test counts:
    // personLayer is checked for null before its children are counted.
    return dolphinLayer && dolphin && bgLayer && waterLine && personLayer && personLayer->getChildrenCount() > 0;
}

void P005::initBox2d() {}

void P005::initSpaceRect() {}

// --- Opening and story ----------------------------------------------------------------------------

void P005::moveScreenToStartPos() {
    // A show without its dolphin has no opening (its set-up said why).
    if (!dolphinLayer || !dolphin) return;
    dolphinLayer->setScaleX(-1);
    dolphin->stopAllAnimation();
    dolphin->playAnimation("aniIdle02", false, 0);
    // This listener also serves the "aniWin" that prepareStartRotate plays later; it stays in
    // place until the story opens.
    dolphin->setCompleteListener([this](int track, int loops) { onDolphinStartComplete(track, loops); });
    // The visible area need not start at zero, so its origin is added: an origin of (50, 0) and a
    // size of 1000 by 600 give (550, 300).
    const ze::Vec2 centre(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + visibleSize.height / 2);
    dolphinLayer->runAction(ze::Sequence::create(ze::MoveTo::create(2.5f, centre),
                                                 ze::CallFunc::create([this] { prepareStartRotate(); })));
}

void P005::prepareStartRotate() {
    if (!dolphin) return;
    if (dolphinLayer) dolphinLayer->stopAllActions();
    // With act at 0, as in the opening, neither this branch nor the tone below applies: the
    // dolphin leaps silently and the end of "aniWin" carries the flow on. Since act 1 returns
    // here, the tone is heard for acts 2 to 6.
    if (act == 1) {
        prepGameNextGame();
        return;
    }
    if (act >= 1 && act <= 6) Common::sound.play("Dolphi:tone");
    dolphin->stopAllAnimation();
    dolphin->playAnimation("aniWin", false, 0);
}

void P005::onDolphinStartComplete(int, int) {
    // The track argument is not used; the name on track 0 decides, which works because the opening
    // plays its animations on that track.
    const std::string name = dolphin->getAnimationName(0);
    if (name == "aniWin") {
        if (act < 1) {
            // The listener is swapped before the story opens, so the idle started below reports to
            // onDolphinComplete and this opening handler is not entered again by it.
            dolphin->setCompleteListener([this](int track, int loops) { onDolphinComplete(track, loops); });
            showStoryDialog();
        } else if (act >= 6) {
            gameOver();
        }
        dolphin->playAnimation("aniIdle01", false, 0);
    } else if (name.compare(0, 7, "aniIdle") == 0) {
        // Idles are played without looping and restarted here by their own name: "aniIdle02"
        // matches on its first seven characters and plays again, which keeps the dolphin moving
        // through the 2.5 s swim. An empty or other name goes to "aniIdle01".
        dolphin->playAnimation(name, false, 0);
    } else {
        dolphin->playAnimation("aniIdle01", false, 0);
    }
}

void P005::onDolphinComplete(int, int) {}

void P005::showStoryDialog() { showGameStory("Admin:intro05"); }

void P005::storyCallback() {
    PBase::storyCallback();
    countDownCallback();
}

void P005::countDownCallback() {
    enableSceneJson(true);
    prepGameNextGame();
}

// --- Play ------------------------------------------------------------------------------------------

void P005::BeginContact(b2Contact*) {}

void P005::EndContact(b2Contact*) {}

void P005::prepGameNextGame() {}

void P005::gameOver() {}
