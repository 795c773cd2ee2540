// P010: the elephant trampoline's frame, set-up and drop-in up to the countdown.
#include "games/p010/P010.h"

#include <new>

#include "framework/QXSkeletonAnimation.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

// Drops the elephant in and lets the bed's own animation drive what follows. The listener set in
// initNormal sends each finished bed animation to onBedComplete, which opens the story before the
// game and asks for a jump once gameStarted is true. That flag is set by beginGame after the
// countdown, so the same bounce event serves both the opening and the play.
PLoader s_loader(GAME_P010, &P010::createScene, &P010::asyncLoadSceneResource);

} // namespace

ze::Scene* P010::createScene(void* data) { return createGameScene(new (std::nothrow) P010(), data, "P010"); }

void P010::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P010::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    initSceneJson(kSceneFile);
    return initNormal();
}

void P010::onEnter() {
    PBase::onEnter();
    Common::sound.play(kAmbience);
}

void P010::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    elephantDropIn();
}

void P010::onExit() {
    Common::sound.stop(kAmbience);
    PBase::onExit();
}

// --- Set-up ----------------------------------------------------------------------------------------

bool P010::initNormal() {
    bed = findSceneSkeleton("bedSkeleton");
    if (!bed) return false;
    // Has to be in place before elephantDropIn plays "aniRun", because the end of that animation
    // is what leads to the story.
    bed->setCompleteListener([this](int track, int loops) { onBedComplete(track, loops); });
    return true;
}

// --- Opening and story ------------------------------------------------------------------------------

void P010::elephantDropIn() {
    // The delays add up: jump-down at 0.8 s, sound at 1.8 s, bed and idle at 2.3 s after the
    // entrance.
    runAfter(0.8f, [this] {
        if (elephant) elephant->playAnimation("aniJumpdown01", false, 0);
        runAfter(1.0f, [this] {
            Common::sound.play("Common:sfx_06");
            runAfter(0.5f, [this] {
                if (bed) bed->playAnimation("aniRun", false, 0);
                if (elephant) elephant->playAnimation("aniIdle", true, 0);
            });
        });
    });
}

void P010::onBedComplete(int track, int) {
    // Completions of other bed animations are ignored, and so is "aniRun" while flightPhase is not
    // 0. With phase 0 before the game the story follows; with phase 0 during it, beginOnceJump.
    if (!bed || bed->getAnimationName(track) != "aniRun" || flightPhase != 0) return;
    if (!gameStarted)
        runAfter(0.5f, [this] { showStoryDialog(); });
    else
        beginOnceJump();
}

void P010::showStoryDialog() { showGameStory("Admin:intro10"); }

void P010::storyCallback() {
    runAfter(0.5f, [this] { playGameCountDown(); });
}

void P010::countDownCallback() { beginGame(); }

// --- Play ------------------------------------------------------------------------------------------------

void P010::beginGame() { gameStarted = true; }

void P010::beginOnceJump() {}
