// P001_recorder: the bird rap's frame, set-up, its own back button and leave
// popup, the chosen bird's arrival and the recording phase up to the
// microphone's exit. The DJ phase and the end are in P001_recorderDJ.cpp.
#include "games/p001/P001_recorder.h"

#include <new>

#include "engine/audio/AudioEngine.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "helpers/PUtil.h"
#include "helpers/ParticleEffectEx.h"
#include "shell/core/GameManager.h"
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

// The constructor of this file-level object runs during the program's static initialisation and
// hands over the scene number together with the factory and the preload function.
PLoader s_loader(GAME_P001_RECORDER, &P001_recorder::createScene, &P001_recorder::asyncLoadSceneResource);

} // namespace

ze::Scene* P001_recorder::createScene(void* data) {
    // A failed allocation reaches createGameScene as a null pointer instead of an exception.
    return createGameScene(new (std::nothrow) P001_recorder(), data, "P001_recorder");
}

void P001_recorder::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

// The order matters: initLayer looks its nodes up in the document, so initSceneJson has to come
// first. When the base fails, nothing of the scene is built.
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

// Starts the chain that carries the scene. Landing, microphone timeline, intro line, recording and
// DJ stage are each started by the end of the step before, so a step that never reports its end
// holds up all that follow.
void P001_recorder::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    palyBirdAni();
}

void P001_recorder::onExit() {
    // The director's pause is global and outlasts the scene; left in place it would freeze
    // whatever scene comes next.
    if (pausedByPopup_) {
        pausedByPopup_ = false;
        ze::Director::getInstance()->resume();
    }
    // The looped playback's answers would otherwise reach a scene that is gone.
    QXUtils::clearActionCallback(this);
    PBase::onExit();
}

// --- Set-up ----------------------------------------------------------------------------------------

void P001_recorder::initLayer() {
    minuteLabel = findSceneLabel("minute");
    secondsLabel = findSceneLabel("second");
    statusLabel = findSceneLabel("text");
    // Shows the full 20 before the countdown starts, since remainingSeconds still has its initial
    // value here.
    if (secondsLabel) secondsLabel->setString(twoDigits(remainingSeconds));
    if (statusLabel) statusLabel->setString("");
    for (int i = 0; i < 3; ++i) {
        // The numbers in the document start at 1 and the arrays at 0: birds[0] holds "bird_001"
        // and frontMarkers[0] holds "front_pos01".
        birds[i] = findSceneSkeleton(QXUtils::stringAddInt("bird_00", i + 1, 1));
        frontMarkers[i] = findSceneNode(QXUtils::stringAddInt("front_pos0", i + 1, 1));
        // A marker only lends its position to the landing in palyBirdAni, so it is not meant to be
        // seen.
        if (frontMarkers[i]) frontMarkers[i]->setVisible(false);
    }
    waveSkeleton = findSceneSkeleton("MC_Wave_SP");
    speaker = findSceneSkeleton("soundSP");
    if (speaker) speaker->setVisible(true);
    microphoneLayer = findSceneLayer("MCLayer");
    perch = findSceneLayer("stick");
    disc = findSceneSprite("cd");
    // The seconds tick and the phase's tag live on the seconds label; without
    // it on a hidden timer of their own.
    tickNode_ = secondsLabel;
    if (!tickNode_) tickNode_ = addTimer();
}

void P001_recorder::addback() {
    if (!toolLayer) return;
    KVToolbar* toolbar = KVToolbar::create([this](ze::Node* node, QXTouchEvent* event) { backClick(node, event); });
    if (!toolbar) return;
    ownBackButton = toolbar->addButton("game/common/back.png", visibleOrigin.x + 15, visibleTop() - 2, TAG_BACK, 1);
    if (ownBackButton) {
        // With the anchor at the top left, the position given above is that corner of the picture:
        // 15 from the left edge and 2 below the top.
        ownBackButton->setAnchorPoint(ze::Vec2(0, 1));
        ownBackButton->setTag(0);
    }
    toolLayer->addChild(toolbar, 50);
}

// --- Hooks -----------------------------------------------------------------------------------------

void P001_recorder::backCallback() {
    // closePopup calls this before it leaves for the main scene. The popup can be opened in any
    // phase, so the recording may be still to come, running or long over.
    QXUtils::pauseBackgroundMusic();
    // Has to be cancelled, because startTalking would otherwise switch the microphone on after
    // this clean-up.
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

void P001_recorder::countDownCallback() { playShengBo(); }

// --- The leave popup ---------------------------------------------------------------------------------

void P001_recorder::backClick(ze::Node*, QXTouchEvent*) {
    // popup_ stays set from the opening until closePopup, so a second tap cannot stack another
    // popup.
    if (popup_) return;
    showBackPopupp();
}

void P001_recorder::showBackPopupp() {
    // Switched on again by the failure branch below or by "close" in closePopup.
    KVToolbar::setBackKeyEnabled(false);
    if (ownBackButton) ownBackButton->setEnabled(false, true);
    QXLayerJson* document = QXLayerJson::create(kLeavePopupFile);
    // A missing document leaves the dialog null too, so the one check below covers both failures.
    KVModalDialogEx* dialog = document ? KVModalDialogEx::create(document, true) : nullptr;
    if (!dialog) {
        // Without its popup the game goes on as after "close".
        qxLog("P001_recorder::showBackPopupp", "no leave popup: the game goes on");
        KVToolbar::setBackKeyEnabled(true);
        if (ownBackButton) ownBackButton->setEnabled(true, true);
        return;
    }
    // Once the anchor point counts and lies in the middle, half the window size as the position
    // centres the popup.
    document->setIgnoreAnchorPointForPosition(false);
    document->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    document->setPosition(winSize.width / 2, winSize.height / 2);
    if (ze::Label* text = document->getSubLabel("text")) {
        text->setString(MessageHelper::getMessageText("Admin:return"));
        // Wraps the message at the width of the box that holds it.
        if (text->getParent()) text->setMaxLineWidth(text->getParent()->getContentSize().width);
    }
    // Both buttons share this handler; closePopup tells them apart by the node's name.
    const QXTouchHandler onClick = [this](ze::Node* node, QXTouchEvent*) { onPopupClick(node); };
    if (!document->setSubNodeOnClick("close", onClick))
        qxLog("P001_recorder::showBackPopupp", "the popup has no close");
    if (!document->setSubNodeOnClick("correct", onClick))
        qxLog("P001_recorder::showBackPopupp", "the popup has no correct");
    addChild(dialog, kZDialog);
    dialog->show(DIALOG_ANI_BOUNCE);
    popup_ = dialog;
    popupPauseTimer_ = runAfter(kPopupPauseDelay, [this] {
        // Cleared as soon as the wait is over, so that closePopup does not treat this timer as
        // still pending.
        popupPauseTimer_ = nullptr;
        pausedByPopup_ = true;
        ze::Director::getInstance()->pause();
    });
}

void P001_recorder::onPopupClick(ze::Node* node) {
    // closePopup empties popup_, so further taps while the dialog is closing do nothing.
    if (!node || !popup_) return;
    Common::sound.play("Common:close");
    closePopup(node);
}

void P001_recorder::closePopup(ze::Node* clicked) {
    // Copied before the dialog closes, because the clicked node belongs to the dialog and the name
    // is still needed afterwards.
    const std::string name = clicked->getName();
    // A popup closed before the pause came cancels it: the game would stay frozen.
    if (popupPauseTimer_) {
        popupPauseTimer_->stopAllActions();
        popupPauseTimer_->removeFromParent();
        popupPauseTimer_ = nullptr;
    }
    // The resume comes before the dialog's close and the scene change, so that neither is asked of
    // a paused game.
    if (pausedByPopup_) {
        pausedByPopup_ = false;
        ze::Director::getInstance()->resume();
    }
    KVModalDialog* dialog = popup_;
    popup_ = nullptr;
    dialog->close(-1);
    // Any name other than "close" leaves the game; "correct" is the only other button wired to the
    // handler.
    if (name == "close") {
        KVToolbar::setBackKeyEnabled(true);
        if (ownBackButton) ownBackButton->setEnabled(true, true);
        return;
    }
    Common::sound.play("Common:close");
    backCallback();
    Loading::gotoScene(GAME_MAIN_SCENE, nullptr, false);
}

// --- Arrival -------------------------------------------------------------------------------------------

int P001_recorder::chosenBird() {
    const int bird = GameManager::getInstance()->getBirdTag();
    // Callers use the result minus 1 as an array index, so anything outside 1 to 3 has to become
    // 0: a tag of 2 stays 2, a tag of 4 gives 0.
    return bird >= 1 && bird <= 3 ? bird : 0;
}

float P001_recorder::pitchFactorOf(int bird) {
    // Entry 0 only fills the place before bird 1, so that the bird's number is the index; without
    // a bird the factor is 1.
    static const float kFactors[] = {1.0f, 1.15f, 0.8f, 1.3f};
    return bird >= 1 && bird <= 3 ? kFactors[bird] : 1.0f;
}

// Padded to two places and never below zero: 7 gives "07", -1 gives "00".
std::string P001_recorder::twoDigits(int n) { return QXUtils::stringAddInt("", n < 0 ? 0 : n, 2); }

// Null stands for both cases, no bird chosen and a chosen bird whose skeleton is missing, so
// callers need to test only the pointer.
QXSkeletonAnimation* P001_recorder::chosenSkeleton() const {
    const int bird = chosenBird();
    return bird ? birds[bird - 1] : nullptr;
}

void P001_recorder::playRandomRap(QXSkeletonAnimation* bird) {
    if (bird) bird->playAnimation(QXUtils::stringAddInt("aniRap0", 1 + QXUtils::randomInt(3), 1), false);
}

void P001_recorder::palyBirdAni() {
    Common::sound.play("Common:sfx_07");
    const int chosen = chosenBird();
    QXSkeletonAnimation* bird = chosenSkeleton();
    // Past this check the choice is 1 to 3, so the index chosen - 1 below stays within 0 to 2.
    if (!bird) {
        qxLog("P001_recorder::palyBirdAni", "no chosen bird to land: the scene offers only its back button");
        return;
    }
    ze::Node* marker = frontMarkers[chosen - 1];
    // Without a marker the bird moves to where it already is; the move still takes its second, so
    // the later steps keep their timing.
    const ze::Vec2 target = marker ? marker->getPosition() : bird->getPosition();
    bird->playAnimation("aniLand", false);
    // The sequence runs on the bird itself, so stopping the bird's actions before it ends would
    // also cancel the entrance of the microphone.
    bird->runAction(ze::Sequence::create(ze::EaseQuadraticOut::create(ze::MoveTo::create(1.0f, target)),
                                         ze::DelayTime::create(1.0f), ze::CallFunc::create([this] { playMCAni(); }),
                                         ze::DelayTime::create(0.5f),
                                         ze::CallFunc::create([bird] { playRandomRap(bird); })));
}

void P001_recorder::playMCAni() {
    Common::sound.play("P001:sfx_007");
    // "DJIn" later uses the same handler; the two timelines are told apart by the names of their
    // end events.
    playSceneTimeline("MCIn", false, [this](const std::string& event) { onFrameEvent(event); });
    filter = PUtil::addFilter("game/common/filter.png");
    if (filter && sceneJson) {
        filter->setPosition(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + visibleSize.height / 2);
        // One level below the microphone layer, so the filter covers what lies lower and leaves
        // the microphone in front: a layer at 10 puts it at 9.
        sceneJson->addChild(filter, microphoneLayer ? microphoneLayer->getLocalZOrder() - 1 : 0);
    }
}

void P001_recorder::onFrameEvent(const std::string& event) {
    if (event == "MCInAniend") {
        // Tag 1 marks a recording phase under way. It is set at the end of this branch and cleared
        // in resetAllState, so a repeated event cannot start a second intro line and a second
        // countdown.
        if (!tickNode_ || tickNode_->getTag() == 1) return;
        if (ParticleEffectEx* effect = ParticleEffectEx::create("particles/change01.plist")) {
            effect->setAutoRemoveOnFinish(true);
            if (microphoneLayer) effect->setPosition(microphoneLayer->getPosition());
            if (sceneJson) sceneJson->addChild(effect, 150);
        }
        const int chosen = chosenBird();
        // Held in a variable because it runs either after the 0.8 s zoom or at once when the layer
        // is missing.
        auto introThenRecording = [this, chosen] {
            runAfter(0.5f, [this, chosen] {
                specialVoiceId = chosen ? Common::sound.play(QXUtils::stringAddInt("Bird:special0", chosen, 1)) : -1;
                runAfter(0.1f, [this] {
                    // The intro line's own length; a sound that did not start gives none.
                    const double length =
                        specialVoiceId >= 0 ? ze::AudioEngine::getInstance()->getDuration(specialVoiceId) : 0.0;
                    // An intro line of 2.4 s starts the recording phase 3.0 s after the zoom,
                    // counting the waits of 0.5 s and 0.1 s; with no sound it starts after 0.6 s.
                    runAfter(static_cast<float>(length), [this] { countDownCallback(); });
                });
            });
        };
        if (microphoneLayer)
            microphoneLayer->runAction(ze::Sequence::create(ze::ScaleTo::create(0.8f, 1.5f),
                                                            ze::CallFunc::create(introThenRecording)));
        else
            introThenRecording();
        tickNode_->setTag(1);
    } else if (event == "DJInAniend") {
        onDJInEnd();
    }
    playEventSound(event);
}

// --- Recording ------------------------------------------------------------------------------------------

void P001_recorder::playShengBo() {
    if (QXSkeletonAnimation* bird = chosenSkeleton()) {
        // Ends what is left of the rap from the landing before the idle loop starts.
        bird->stopAllAnimation();
        bird->playAnimation("aniIdle", true);
    }
    if (waveSkeleton) waveSkeleton->playAnimation("aniRun", true);
    // Scheduled under a name, so that backCallback, resetAllState and nextCallback can cancel it
    // before it fires.
    scheduleOnce([this](float dt) { startTalking(dt); }, 0.5f, "startTalking");
    // The wait comes before the tick, so 20 stays up for a full second and the count reaches 0
    // after 20 s. The recording starts 0.5 s into that and thus gets about 19.5 s.
    if (tickNode_)
        tickNode_->runAction(ze::RepeatForever::create(
            ze::Sequence::create(ze::DelayTime::create(1.0f), ze::CallFunc::create([this] { beginTimer(); }))));
    runAfter(5.0f, [this] { showNext(); });
}

void P001_recorder::startTalking(float) {
    // The flag blocks a second start within a phase and also tells backCallback that there is a
    // recording to stop.
    if (recordingStarted) return;
    recordingStarted = true;
    QXUtils::talkingStartRecord(1, 1, pitchFactorOf(chosenBird()), false, 2, 0, QXUtils::ActionCallback());
    if (!statusLabel) return;
    statusLabel->setString("recording...");
    ze::Label* label = statusLabel;
    // One blink takes 2.5 s: from 204 down to 76 in 1 s, back to 204 in 1 s, then 0.5 s at full
    // opacity. It repeats until talkEnd stops the label's actions.
    statusLabel->runAction(ze::RepeatForever::create(ze::Sequence::create(
        ze::CallFunc::create([label] { label->setOpacity(255); }),
        ze::CallFunc::create([label] { label->setOpacity(204); }), ze::FadeTo::create(1.0f, 76),
        ze::FadeTo::create(1.0f, 204), ze::CallFunc::create([label] { label->setOpacity(255); }),
        ze::DelayTime::create(0.5f))));
}

void P001_recorder::beginTimer() {
    --remainingSeconds;
    if (secondsLabel) secondsLabel->setString(twoDigits(remainingSeconds));
    if (remainingSeconds > 0) return;
    // Stops the very tick that is calling and sets the field back to 20. The label is not
    // rewritten, so it goes on showing "00".
    resetAllState();
    runAfter(1.0f, [this] { talkEnd(); });
}

void P001_recorder::showNext() {
    // The button is created once and kept; a later call only makes it touchable and fades it in
    // again.
    if (!recordingNextButton) {
        recordingNextButton = QXButton::create("game/common/next.png");
        if (!recordingNextButton) {
            qxLog("P001_recorder::showNext", "the recording goes on without its next button");
            return;
        }
        addChild(recordingNextButton, 50);
        recordingNextButton->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        const ze::Size size = recordingNextButton->getContentSize();
        // The position is the button's centre. A button 100 wide and 80 high sits 65 left of the
        // right edge and 42 below the top, which leaves margins of 15 and 2.
        recordingNextButton->setPosition(visibleRight() - (size.width - 35), visibleTop() - (size.height * 0.5f + 2));
        recordingNextButton->setTouchSwallowsTouches(true);
        recordingNextButton->setOnClick([this](ze::Node* node, QXTouchEvent* event) { nextpClick(node, event); });
    }
    // A fade-out from resetAllState that is still running would work against the new fade-in.
    recordingNextButton->stopAllActions();
    recordingNextButton->setOpacity(0);
    recordingNextButton->setEnabled(true, true);
    recordingNextButton->runAction(ze::FadeIn::create(0.3f));
}

void P001_recorder::nextpClick(ze::Node*, QXTouchEvent*) {
    Common::sound.play("Common:button");
    // Ends the phase just as the countdown does. It stops the tick and disables the button, so
    // neither the timeout nor a second tap can bring another talkEnd.
    resetAllState();
    runAfter(1.0f, [this] { talkEnd(); });
}

void P001_recorder::resetAllState() {
    QXUtils::talkingStopRecord();
    unschedule("startTalking");
    if (tickNode_) {
        tickNode_->stopAllActions();
        tickNode_->setTag(0);
    }
    remainingSeconds = 20;
    recordingStarted = false;
    if (waveSkeleton) {
        waveSkeleton->stopAllActions();
        waveSkeleton->stopAllAnimation();
    }
    if (recordingNextButton) {
        // Disabled at once and not after the fade, because the button can still be seen for 0.3 s.
        recordingNextButton->setEnabled(false, true);
        recordingNextButton->runAction(ze::FadeOut::create(0.3f));
    }
}

void P001_recorder::talkEnd() {
    if (ParticleEffectEx* effect = ParticleEffectEx::create("particles/correct01.plist")) {
        effect->setAutoRemoveOnFinish(true);
        if (secondsLabel && secondsLabel->getParent()) effect->setPosition(secondsLabel->getParent()->getPosition());
        if (sceneJson) sceneJson->addChild(effect, 150);
    }
    if (filter) {
        filter->stopAllActions();
        filter->runAction(ze::Sequence::create(ze::DelayTime::create(0.1f), ze::TintTo::create(0.5f, 255, 255, 255)));
    }
    playSceneTimeline("MCOut", false, [this](const std::string& event) { onMcFrameEvent(event); });
    if (statusLabel) {
        ze::Label* label = statusLabel;
        // The blink repeats forever and would keep changing the opacity during the fade-out. The
        // text is emptied only once it has faded, and playTalking fades the same label in again.
        statusLabel->stopAllActions();
        statusLabel->runAction(
            ze::Sequence::create(ze::FadeOut::create(0.3f), ze::CallFunc::create([label] { label->setString(""); })));
    }
}

void P001_recorder::onMcFrameEvent(const std::string& event) {
    if (event == "MCOutAniend") runAfter(1.0f, [this] { palyOtherBirdAni(); });
    playEventSound(event);
}
