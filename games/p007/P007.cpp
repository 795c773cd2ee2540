// P007: the giraffe photos' frame, set-up and intro up to the countdown.
#include "games/p007/P007.h"

#include <new>

#include "framework/QXUtils.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

// Chains the opening through timers and PBase hooks: the finished entrance starts the intro, a
// timer opens the story, and the story's and countdown's ends come back as storyCallback and
// countDownCallback, the latter reaching beginGame. No single method holds the order, so a step
// that fails to call on stops everything after it.
PLoader s_loader(GAME_P007, &P007::createScene, &P007::asyncLoadSceneResource);

} // namespace

// When allocation fails, nothrow new yields null instead of throwing, and createGameScene is
// handed that null.
ze::Scene* P007::createScene(void* data) { return createGameScene(new (std::nothrow) P007(), data, "P007"); }

void P007::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P007::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    QXUtils::randomize();
    initSceneJson(kSceneFile);
    initOtherThing();
    return true;
}

void P007::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    runAfter(1.0f, [this] {
        introTimeline = playSceneTimeline("intro", false, [this](const std::string& event) { onFrameEvent(event); });
        // This delay starts counting only when the outer one fires, so the story opens 1.0 + 1.0 =
        // 2.0 s after the entrance.
        runAfter(1.0f, [this] { showSotryDialog(); });
    });
}

// --- Set-up, opening and story ------------------------------------------------------------------------

void P007::initOtherThing() { initPairLayer(); }

void P007::initPairLayer() {}

void P007::showSotryDialog() {
    Common::sound.play("Common:sfx_06");
    showGameStory("Admin:intro07");
}

void P007::onFrameEvent(const std::string& event) {
    // Exact match on two names; every other event is dropped silently.
    if (event == "Common:sfx_06" || event == "Common:sfx_05") Common::sound.play(event);
}

void P007::storyCallback() {
    runAfter(0.5f, [this] { playGameCountDown(); });
}

void P007::countDownCallback() { beginGame(); }

// --- Play ------------------------------------------------------------------------------------------------

void P007::nextCallback() {}

void P007::beginGame() {
    addDecoration();
    initCountDown();
}

void P007::addDecoration() {}

void P007::initCountDown() {}
