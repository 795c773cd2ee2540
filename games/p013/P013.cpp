// P013: the band's frame and set-up up to the reveal.
#include "games/p013/P013.h"

#include <new>

#include "framework/QXSkeletonAnimation.h"
#include "framework/QXUtils.h"
#include "shell/core/Common.h"
#include "shell/core/GameManager.h"
#include "shell/core/PLoader.h"

namespace {

// Readies the band scene, hides its scale skeletons and records in the GameManager singleton that
// the band game was opened. Those flags are written during init, before the scene enters, and they
// outlive it. After the entrance a sound plays and a timer leads to initBandTriggerAfter.
PLoader s_loader(GAME_P013, &P013::createScene, &P013::asyncLoadSceneResource);

} // namespace

ze::Scene* P013::createScene(void* data) { return createGameScene(new (std::nothrow) P013(), data, "P013"); }

void P013::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P013::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    initSceneJson(kSceneFile);
    initScale();
    initBandTrigger();
    setProgressFlags();
    return true;
}

void P013::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    Common::sound.play("P047:party");
    runAfter(3.0f, [this] { initBandTriggerAfter(); });
}

void P013::onExit() { PBase::onExit(); }

// --- Set-up ------------------------------------------------------------------------------------------

void P013::initScale() {
    // Covers the prefix "scale0" with numbers 1 to 6; a skeleton that is not found is skipped.
    for (int i = 1; i <= 6; ++i)
        if (QXSkeletonAnimation* scale = findSceneSkeleton(QXUtils::stringAddInt("scale0", i, 1)))
            scale->setVisible(false);
}

void P013::initBandTrigger() {}

void P013::setProgressFlags() {
    GameManager* progress = GameManager::getInstance();
    progress->fromBandGame = true;
    progress->showBandNewSign = false;
    // Only ever raised here: when isShowBandGame is false, bandCheckPending keeps its earlier
    // value.
    if (GameManager::isShowBandGame()) progress->bandCheckPending = true;
}

// --- Play ------------------------------------------------------------------------------------------------

void P013::initBandTriggerAfter() {}

void P013::playUnlockEffecf() {}

void P013::addSceneListener() {}
