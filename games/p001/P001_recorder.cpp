// P001_recorder: the bird rap's frame, set-up, its own back button and leave popup.
#include "games/p001/P001_recorder.h"

#include <new>

#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"
#include "shell/Loading.h"
#include "shell/core/Common.h"
#include "shell/core/MessageHelper.h"
#include "shell/core/PLoader.h"
#include "ui-kit/KVModalDialogEx.h"
#include "ui-kit/KVTags.h"
#include "ui-kit/KVToolbar.h"

namespace {

PLoader s_loader(GAME_P001_RECORDER, &P001_recorder::createScene, &P001_recorder::asyncLoadSceneResource);

} // namespace

ze::Scene* P001_recorder::createScene(void* data) {
    return createGameScene(new (std::nothrow) P001_recorder(), data, "P001_recorder");
}

void P001_recorder::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P001_recorder::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    if (backButton) {
        backButton->setEnabled(false, true);
        backButton->setVisible(false);
    }
    initSceneJson(kSceneFile);
    initLayer();
    addback();
    return true;
}

void P001_recorder::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    palyBirdAni();
}

void P001_recorder::onExit() {
    if (pausedByPopup_) {
        pausedByPopup_ = false;
        ze::Director::getInstance()->resume();
    }
    PBase::onExit();
}

// --- Set-up ----------------------------------------------------------------------------------------

void P001_recorder::initLayer() {
    minuteLabel = findSceneLabel("minute");
    secondsLabel = findSceneLabel("second");
    statusLabel = findSceneLabel("text");
}

void P001_recorder::addback() {
    if (!toolLayer) return;
    KVToolbar* toolbar = KVToolbar::create([this](ze::Node* node, QXTouchEvent* event) { backClick(node, event); });
    if (!toolbar) return;
    ownBackButton = toolbar->addButton("game/common/back.png", visibleOrigin.x + 15, visibleTop() - 2, TAG_BACK, 1);
    if (ownBackButton) {
        ownBackButton->setAnchorPoint(ze::Vec2(0, 1));
        ownBackButton->setTag(0);
    }
    toolLayer->addChild(toolbar, 50);
}

// --- Hooks -----------------------------------------------------------------------------------------

void P001_recorder::backCallback() {
    QXUtils::pauseBackgroundMusic();
    unschedule("startTalking");
    QXUtils::talkingStopPlaying(false);
    if (recordingStarted) {
        // A microphone left on after the child left the game: stopped here.
        QXUtils::talkingStopRecord();
        recordingStarted = false;
    }
    if (secondsLabel) secondsLabel->stopAllActions();
    remainingSeconds = 0;
}

void P001_recorder::nextCallback() {}

void P001_recorder::countDownCallback() { playShengBo(); }

// --- The leave popup ---------------------------------------------------------------------------------

void P001_recorder::backClick(ze::Node*, QXTouchEvent*) {
    if (popup_) return;
    showBackPopupp();
}

void P001_recorder::showBackPopupp() {
    KVToolbar::setBackKeyEnabled(false);
    if (ownBackButton) ownBackButton->setEnabled(false, true);
    QXLayerJson* document = QXLayerJson::create(kLeavePopupFile);
    KVModalDialogEx* dialog = document ? KVModalDialogEx::create(document, true) : nullptr;
    if (!dialog) {
        // Without its popup the game goes on as after "close".
        qxLog("P001_recorder::showBackPopupp", "no leave popup: the game goes on");
        KVToolbar::setBackKeyEnabled(true);
        if (ownBackButton) ownBackButton->setEnabled(true, true);
        return;
    }
    document->setIgnoreAnchorPointForPosition(false);
    document->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    document->setPosition(winSize.width / 2, winSize.height / 2);
    if (ze::Label* text = document->getSubLabel("text")) {
        text->setString(MessageHelper::getMessageText("Admin:return"));
        if (text->getParent()) text->setMaxLineWidth(text->getParent()->getContentSize().width);
    }
    const QXTouchHandler onClick = [this](ze::Node* node, QXTouchEvent*) { onPopupClick(node); };
    if (!document->setSubNodeOnClick("close", onClick))
        qxLog("P001_recorder::showBackPopupp", "the popup has no close");
    if (!document->setSubNodeOnClick("correct", onClick))
        qxLog("P001_recorder::showBackPopupp", "the popup has no correct");
    addChild(dialog, kZDialog);
    dialog->show(DIALOG_ANI_BOUNCE);
    popup_ = dialog;
    popupPauseTimer_ = runAfter(kPopupPauseDelay, [this] {
        popupPauseTimer_ = nullptr;
        pausedByPopup_ = true;
        ze::Director::getInstance()->pause();
    });
}

void P001_recorder::onPopupClick(ze::Node* node) {
    if (!node || !popup_) return;
    Common::sound.play("Common:close");
    closePopup(node);
}

void P001_recorder::closePopup(ze::Node* clicked) {
    const std::string name = clicked->getName();
    // A popup closed before the pause came cancels it: the game would stay frozen.
    if (popupPauseTimer_) {
        popupPauseTimer_->stopAllActions();
        popupPauseTimer_->removeFromParent();
        popupPauseTimer_ = nullptr;
    }
    if (pausedByPopup_) {
        pausedByPopup_ = false;
        ze::Director::getInstance()->resume();
    }
    KVModalDialog* dialog = popup_;
    popup_ = nullptr;
    dialog->close(-1);
    if (name == "close") {
        KVToolbar::setBackKeyEnabled(true);
        if (ownBackButton) ownBackButton->setEnabled(true, true);
        return;
    }
    Common::sound.play("Common:close");
    backCallback();
    Loading::gotoScene(GAME_MAIN_SCENE, nullptr, false);
}

// --- Play ----------------------------------------------------------------------------------------------

void P001_recorder::palyBirdAni() {}

void P001_recorder::playShengBo() {}
