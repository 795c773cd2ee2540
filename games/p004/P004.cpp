// P004: the crocodile dentist's frame, set-up and opening up to the story.
#include "games/p004/P004.h"

#include <new>

#include "framework/QXSkeletonAnimation.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

// A file-scope object, built during static initialization before a scene exists, so both functions
// it takes are static members that need no P004.
PLoader s_loader(GAME_P004, &P004::createScene, &P004::asyncLoadSceneResource);

} // namespace

ze::Scene* P004::createScene(void* data) { return createGameScene(new (std::nothrow) P004(), data, "P004"); }

void P004::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

// The document must be in place before initOtherThings, because the set-up finds the crocodile,
// the bird and the tip layer in it by name. A failed base set-up stops here, before any of that is
// touched.
bool P004::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    initSceneJson(kSceneFile);
    initOtherThings();
    return true;
}

// --- Set-up --------------------------------------------------------------------------------------

void P004::initOtherThings() {
    crocodile = findSceneSkeleton("crocodileSk");
    if (crocodile) {
        crocodile->playAnimation("aniStart_01", false, 0);
        crocodile->setCompleteListener([this](int track, int loops) { crocodileAnimationCompleted(track, loops); });
    }
    // The bird is optional: with no node the pointer stays null and the set-up carries on with the
    // tip layer.
    bird = findSceneSkeleton("birdSK");
    if (bird) {
        bird->setVisible(false);
        bird->setCompleteListener([this](int track, int loops) { birdAnimationCompleted(track, loops); });
    }
    tipLayer = findSceneLayer("tipLayer");
    moveCloud();
    initCureTools();
    initPerfumeThings();
}

void P004::moveCloud() {}

void P004::initCureTools() {}

void P004::initPerfumeThings() {}

// --- Opening and story ----------------------------------------------------------------------------

void P004::crocodileAnimationCompleted(int track, int) {
    if (!crocodile) return;
    // The track number is the state of the opening. The set-up plays on track 0, its end starts
    // track 1, and that end starts track 2, so an animation added on a track already used here
    // would trigger that track's row again.
    switch (track) {
    case 0:
        showMouthThing();
        Common::sound.play("P004:sfx_01");
        crocodile->playAnimation("aniStart_02", false, 1);
        break;
    case 1:
        playSceneTimeline("tipIn", false, [this](const std::string& event) { onCleanToolFrameEvent(event); });
        // The idle loops on track 2, which has no row above, so its completions fall to the
        // default and leave the opening alone.
        crocodile->playAnimation("aniIdle", true, 2);
        showStoryDialog();
        break;
    default: break;
    }
}

void P004::birdAnimationCompleted(int, int) {}

void P004::onCleanToolFrameEvent(const std::string& event) {
    // The event's name is also the name of the sound, so it is passed on unchanged.
    if (event == "Common:sfx_05")
        Common::sound.play(event);
    else if (event == "AniEnd")
        showStoryDialog();
}

void P004::showStoryDialog() { showGameStory("Admin:intro04"); }

void P004::storyCallback() {
    initCleanToolAndResidue();
    // Started only here, so the seconds of the opening and the story are not counted as time
    // without touches.
    schedule([this](float seconds) { updateNoTouchTime(seconds); }, 1.0f, "updateNoTouchTime");
}

// --- Play -------------------------------------------------------------------------------------------

void P004::showMouthThing() {}

void P004::hideMouthThing() {}

void P004::initCleanToolAndResidue() {}

void P004::updateNoTouchTime(float) {}
