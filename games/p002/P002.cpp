// P002: the peacock make-over's frame, set-up and opening up to the story.
#include "games/p002/P002.h"

#include <new>

#include "engine/scene/actions/Actions.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSkeletonAnimation.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

PLoader s_loader(GAME_P002, &P002::createScene, &P002::asyncLoadSceneResource);

} // namespace

ze::Scene* P002::createScene(void* data) { return createGameScene(new (std::nothrow) P002(), data, "P002"); }

void P002::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P002::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    initSceneJson(kSceneFile);
    initOtherThings();
    return true;
}

// --- Set-up, opening and story --------------------------------------------------------------------

void P002::initOtherThings() {
    peacock = findSceneSkeleton("peacock");
    if (peacock) {
        peacock->setCompleteListener([this](int track, int loops) { peacockAnimationCompleted(track, loops); });
        peacock->playAnimation("aniIdle", false, 0);
    }
    playOpening();
}

void P002::playOpening() {
    if (!sceneJson) return;
    sceneJson->runAction(ze::Sequence::create(
        ze::DelayTime::create(0.5f), ze::CallFunc::create([this] {
            Common::sound.play("Common:sfx_08");
            if (QXSkeletonAnimation* screen = findSceneSkeleton("screenBigSP"))
                screen->playAnimation("aniRun2", false, 0);
        }),
        ze::DelayTime::create(1.0f), ze::CallFunc::create([this] {
            introTimeline =
                playSceneTimeline("intro", false, [this](const std::string& event) { onFrameEvent(event); });
        }),
        ze::DelayTime::create(1.0f), ze::CallFunc::create([this] { showStoryDialog(); })));
}

void P002::onFrameEvent(const std::string& event) {
    if (event == "Common:sfx_06" || event == "P003:sfx_08") Common::sound.play(event);
}

void P002::showStoryDialog() { showGameStory("Admin:intro02"); }

void P002::storyCallback() { showBackgroundBarLayer(); }

// --- Play ---------------------------------------------------------------------------------------------

void P002::nextCallback() {}

void P002::showBackgroundBarLayer() {}

void P002::peacockAnimationCompleted(int, int) {}
