// P001: the bird choice's frame, set-up and opening up to the story.
#include "games/p001/P001.h"

#include <new>

#include "framework/QXLayerJson.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

PLoader s_loader(GAME_P001, &P001::createScene, &P001::asyncLoadSceneResource);

} // namespace

ze::Scene* P001::createScene(void* data) { return createGameScene(new (std::nothrow) P001(), data, "P001"); }

void P001::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P001::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    initSceneJson(kSceneFile);
    initHead();
    enbaleBird(false);
    return true;
}

void P001::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    runAfter(0.5f, [this] { playHandInAni(); });
}

// --- Set-up, opening and story -------------------------------------------------------------------

void P001::initHead() {}

void P001::enbaleBird(bool enabled) {
    for (int i = 1; i <= 3; ++i)
        if (QXSprite* head = findSceneSprite(QXUtils::stringAddInt("head_00", i, 1))) head->setEnabled(enabled, true);
    enableSceneJson(enabled);
}

void P001::playHandInAni() {
    playSceneTimeline("headIn", true, [this](const std::string& event) { onFrameEvent(event); });
    Common::sound.play("Common:sfx_01");
}

void P001::onFrameEvent(const std::string& event) {
    if (event == "Aniend") showStoryDialog();
}

void P001::showStoryDialog() { showGameStory("Admin:intro01"); }

void P001::storyCallback() { enbaleBird(true); }

// --- Play ----------------------------------------------------------------------------------------------

void P001::onBridClick(ze::Node*, QXTouchEvent*) {}

void P001::birdOutScene(ze::Node*, QXTouchEvent*) {}
