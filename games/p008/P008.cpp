// P008: the bear fishing's frame, set-up and intro up to the countdown.
#include "games/p008/P008.h"

#include <new>

#include "framework/QXLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

// Prepares the fishing scene, plays its intro and then picks between lesson and countdown. Control
// moves by events: the timeline reports to onIntroFrameEvent, which opens the story, and the
// story's end arrives in storyCallback. The choice there rests on s_teachPending, which is static
// and so shared by every P008 created in one run of the app.
PLoader s_loader(GAME_P008, &P008::createScene, &P008::asyncLoadSceneResource);

} // namespace

bool P008::s_teachPending = true;

ze::Scene* P008::createScene(void* data) { return createGameScene(new (std::nothrow) P008(), data, "P008"); }

void P008::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P008::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    initSceneJson(kSceneFile);
    return initNormal();
}

void P008::onEnter() {
    PBase::onEnter();
    Common::sound.play(kAmbience);
}

void P008::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    runAfter(1.0f, [this] {
        playSceneTimeline("intro", true, [this](const std::string& event) { onIntroFrameEvent(event); });
    });
}

void P008::onExit() {
    Common::sound.stop(kAmbience);
    PBase::onExit();
}

// --- Set-up and opening -----------------------------------------------------------------------------

bool P008::initNormal() {
    // Each missing node ends the set-up there.
    bear = findSceneSkeleton("bearSP");
    // Only the bear's pointer is kept; the lookups below merely prove that the nodes exist, and a
    // false here makes init fail.
    if (!bear) return false;
    for (const char* name : {"iceLayer", "fishLayer", "areaLeft", "areaRight", "areaTop"})
        if (!findSceneLayer(name)) return false;
    if (!findSceneSkeleton("rainbowFish")) return false;
    return findSceneLayer("pawTowardLayer") != nullptr;
}

void P008::onIntroFrameEvent(const std::string& event) {
    // A name taken as a sound goes no further, so it is never compared with "Aniend".
    if (playEventSound(event)) return;
    if (event == "Aniend") runAfter(0, [this] { showStoryDialog(); });
}

void P008::showStoryDialog() { showGameStory("Admin:intro08"); }

void P008::storyCallback() {
    PBase::storyCallback();
    if (s_teachPending) {
        // Cleared before the delay, not in teachBegin, so leaving within the 1.5 s still uses up
        // the lesson and the next play goes to the countdown.
        s_teachPending = false;
        runAfter(1.5f, [this] { teachBegin(); });
    } else {
        runAfter(1.5f, [this] { playGameCountDown(); });
    }
}

void P008::countDownCallback() { gameBegin(); }

// --- Play ----------------------------------------------------------------------------------------------

void P008::teachBegin() {}

void P008::gameBegin() {}
