// P001_recorder: the DJ phase and the end of the bird rap. The other birds
// land on the perch, the DJ desk comes in, the chosen bird raps over its beat
// while the child's recording plays back in a loop; the disc scratches, the
// speaker switches the beat, the other birds rap on a tap; the next button
// that the first finished playback brings ends the game.
#include "games/p001/P001_recorder.h"

#include "engine/render/Label.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXButton.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "helpers/ParticleEffectEx.h"
#include "helpers/YHUtil.h"
#include "shell/core/Common.h"

namespace {

// The other birds' landing slots by chosen bird: the lower-numbered bird to
// its left marker, the higher-numbered one to its right marker.
struct Slots {
    // Bird numbers from 1 to 3, not array indices.
    int left, right;
    const char* leftMarker;
    const char* rightMarker;
};
// Indexed by the chosen bird minus 1. With bird 2 chosen, bird 1 goes to "left_pos01" and bird 3
// to "right_pos03", so each marker carries the number of the bird that lands there.
const Slots kSlots[] = {
    {2, 3, "left_pos02", "right_pos03"},
    {1, 3, "left_pos01", "right_pos03"},
    {1, 2, "left_pos01", "right_pos02"},
};

// 20 degrees every 0.3 s make a full turn in 5.4 s.
constexpr float kDiscStep = 20.0f;
constexpr float kDiscStepSeconds = 0.3f;

// Builds a new action for each start, because a touch on the disc stops the running one and the
// release needs another.
ze::Action* discSpin() {
    return ze::RepeatForever::create(ze::RotateBy::create(kDiscStepSeconds, kDiscStep));
}

} // namespace

ze::Node* P001_recorder::perchMarker(const std::string& name) const {
    // Null covers a missing perch as well as a missing marker; the landing then ends where the
    // bird already is.
    if (!perch) return nullptr;
    ze::Node* marker = perch->getChildByName(name);
    if (!marker) qxLog("P001_recorder::perchMarker", "the perch has no " + name);
    return marker;
}

// --- The other birds and the DJ desk ---------------------------------------------------------------

void P001_recorder::palyOtherBirdAni() {
    Common::sound.play("Common:sfx_07");
    const int chosen = chosenBird();
    // Has to come before the table is read, since 0 would give the index -1.
    if (!chosen) return;
    const Slots& slots = kSlots[chosen - 1];
    const int numbers[2] = {slots.left, slots.right};
    const char* markers[2] = {slots.leftMarker, slots.rightMarker};
    bool djDeskQueued = false;
    for (int i = 0; i < 2; ++i) {
        QXSkeletonAnimation* bird = birds[numbers[i] - 1];
        if (!bird) continue;
        ze::Node* marker = perchMarker(markers[i]);
        if (perch) {
            // Leaving the old parent gives up that parent's hold on the bird. The extra reference
            // keeps it alive until the perch has taken it over, and is then given back.
            bird->retain();
            bird->removeFromParentAndCleanup(false);
            perch->addChild(bird, 50);
            bird->release();
        }
        bird->playAnimation("aniLand", false);
        // The marker is a child of the perch, so its position fits the bird only after the bird
        // has become a child of the perch too.
        ze::FiniteTimeAction* landing =
            ze::EaseQuadraticOut::create(ze::MoveTo::create(1.0f, marker ? marker->getPosition() : bird->getPosition()));
        if (djDeskQueued) {
            // The second bird only lands; if it carried the sequence below as well, the DJ desk
            // would come in twice.
            bird->runAction(landing);
            continue;
        }
        // The first bird that lands carries the rest of the phase.
        djDeskQueued = true;
        // The landing ends at 1 s, when both birds turn to idling, and the desk follows at 2 s.
        bird->runAction(ze::Sequence::create(landing, ze::CallFunc::create([this] { updatePlayOtherBirdEffect(0); }),
                                             ze::DelayTime::create(1.0f),
                                             ze::CallFunc::create([this] { playDJAni(); })));
    }
    // With neither bird there, a plain timer brings the desk after the same 2 s.
    if (!djDeskQueued) runAfter(2.0f, [this] { playDJAni(); });
}

void P001_recorder::updatePlayOtherBirdEffect(float) {
    const int chosen = chosenBird();
    for (int i = 0; i < 3; ++i) {
        if (i + 1 == chosen || !birds[i]) continue;
        birds[i]->stopAllAnimation();
        birds[i]->playAnimation("aniIdle", true);
    }
}

void P001_recorder::playDJAni() {
    Common::sound.play("Common:sfx_01");
    // The end event of this timeline, "DJInAniend", comes back through onFrameEvent and leads to
    // onDJInEnd.
    playSceneTimeline("DJIn", false, [this](const std::string& event) { onFrameEvent(event); });
}

void P001_recorder::onDJInEnd() {
    runAfter(0.5f, [] { Common::sound.play("P001:sfx_04"); });
    runAfter(0.5f, [this] {
        // Nested in the wait of 0.5 s, so the disc and the stage start 2.5 s after the desk has
        // arrived.
        runAfter(2.0f, [this] {
            initCD();
            playBlendEffect();
        });
    });
}

// --- The disc ---------------------------------------------------------------------------------------------

void P001_recorder::initCD() {
    if (!disc) return;
    disc->runAction(discSpin());
    // Dragging is switched off in both directions, so that the finger turns the disc instead of
    // carrying it away.
    disc->setHorizontalMove(false);
    disc->setVerticalMove(false);
    disc->noClickMoveEffect();
    disc->setOnTouchAble([this](ze::Node* node, QXTouchEvent* event) { return cdTouchAble(node, event); });
    disc->setOnMoving([this](ze::Node* node, QXTouchEvent* event) { cdMoving(node, event); });
    disc->setOnTouchEnded([this](ze::Node* node, QXTouchEvent* event) { cdTouchEnd(node, event); });
}

bool P001_recorder::cdTouchAble(ze::Node*, QXTouchEvent* event) {
    if (!disc || !event) return false;
    // The spin would otherwise go on turning the disc against the rotation that cdMoving sets.
    disc->stopAllActions();
    // The finger's angle around the disc's centre at the grab is the zero point for the turning in
    // cdMoving.
    fingerGrabAngle = YHUtil::getDegreesOfTwoPoint(disc->getPosition(), event->position);
    Common::sound.pause(secondBeatKey);
    if (djTimer) djTimer->stopAllActions();
    return true;
}

void P001_recorder::cdMoving(ze::Node*, QXTouchEvent* event) {
    if (!disc || !event) return;
    const float angle = YHUtil::getDegreesOfTwoPoint(disc->getPosition(), event->position);
    // Adds the angle the finger has travelled since the grab to the rotation stored at the last
    // release: stored 40, grabbed at 10, finger now at 55 gives 85.
    disc->setRotation(discReleaseRotation + angle - fingerGrabAngle);
    playCDEffect(0);
}

void P001_recorder::cdTouchEnd(ze::Node*, QXTouchEvent*) {
    if (!disc) return;
    disc->runAction(discSpin());
    // Keeps the angle at which the finger let go as the base for the next drag.
    discReleaseRotation = disc->getRotation();
    Common::sound.resume(secondBeatKey);
}

void P001_recorder::playCDEffect(float) {
    // cdMoving calls this on every move, so the limit is what keeps the scratch from sounding
    // continuously: of moves at 0 s, 1 s and 2.6 s, the first and the last sound.
    if (!QXUtils::canClick("cd", 2500)) return;
    Common::sound.play("P001:sfx_01");
    qxLog("P001_recorder::playCDEffect", "scratch");
}

// --- The DJ stage -------------------------------------------------------------------------------------------

void P001_recorder::playBlendEffect() {
    // Comes first because it sets beatKey, which a tap on the speaker needs to pause and resume
    // the beat.
    playBgMusic();
    if (speaker) {
        speaker->playAnimation("aniRun", true);
        speaker->setTag(0);
        speaker->setOnClick([this](ze::Node* node, QXTouchEvent* event) { soundSpClick(node, event); });
    }
    updatePlayBirdNoEffect(0);
    addTotherBird();
    playTalking();
    djTimer = addTimer();
}

void P001_recorder::playBgMusic() {
    const int chosen = chosenBird();
    if (!chosen) return;
    // Bird 2 gives "P001:bgm02". The key is kept so that soundSpClick can reach the same sound.
    beatKey = QXUtils::stringAddInt("P001:bgm0", chosen, 1);
    Common::sound.play(beatKey);
}

void P001_recorder::updatePlayBirdNoEffect(float) {
    QXSkeletonAnimation* bird = chosenSkeleton();
    if (!bird) return;
    bird->stopAllAnimation();
    playRandomRap(bird);
    // Each finished rap starts the next one through this listener. nextCallback sets finished
    // before it plays "aniHappy"; otherwise the end of that animation would start another rap.
    bird->setCompleteListener([this](int, int) {
        if (!finished) updatePlayBirdNoEffect(0);
    });
}

void P001_recorder::addTotherBird() {
    const int chosen = chosenBird();
    for (int i = 0; i < 3; ++i) {
        if (!birds[i]) continue;
        birds[i]->noClickMoveEffect();
        // The bird's number travels with the node, so onOtherClick can name the sound without
        // searching the array.
        birds[i]->setUserTag(static_cast<float>(i + 1));
        // The chosen bird gets no tap handler, as its raps already follow one another by
        // themselves.
        if (i + 1 != chosen)
            birds[i]->setOnClick([this](ze::Node* node, QXTouchEvent* event) { onOtherClick(node, event); });
    }
}

void P001_recorder::onOtherClick(ze::Node* node, QXTouchEvent*) {
    auto* bird = dynamic_cast<QXSkeletonAnimation*>(node);
    if (!bird) return;
    bird->stopAllAnimation();
    playRandomRap(bird);
    bird->setCompleteListener([bird](int, int) {
        bird->setCompleteListener(nullptr);
        bird->playAnimation("aniIdle", true);
    });
    // The number is padded to two places here: bird 2 gives "P001:rap_bird02".
    const std::string key = QXUtils::stringAddInt("P001:rap_bird", static_cast<int>(bird->getUserTag()), 2);
    // A tap while the bird's line is still sounding starts it afresh instead of laying it over
    // itself.
    if (Common::sound.findConParam(key)) Common::sound.stop(key);
    Common::sound.play(key);
}

void P001_recorder::soundSpClick(ze::Node*, QXTouchEvent*) {
    if (!speaker) return;
    if (speaker->getTag() == 0) {
        speaker->playAnimation("aniIdle", false);
        // Paused and not stopped, so that the next tap resumes the beat where it was.
        Common::sound.pause(beatKey);
        speaker->setTag(1);
    } else {
        Common::sound.resume(beatKey);
        speaker->playAnimation("aniRun", true);
        speaker->setTag(0);
    }
}

// --- The playback -------------------------------------------------------------------------------------------

void P001_recorder::playTalking() {
    // talkEnd has faded this label out, so without the fade-in "playing..." would be set but stay
    // invisible.
    if (statusLabel) statusLabel->runAction(ze::FadeIn::create(0.3f));
    // The scene is passed along with the callback; onExit and nextCallback use the same pointer to
    // drop the answers still to come.
    QXUtils::talkingStartPlayLast(
        3, 0, [this](int code, const std::string& text) { onTalkingCallback(code, text); }, this);
}

void P001_recorder::onTalkingCallback(int, const std::string& text) {
    if (text == "started") {
        if (statusLabel) statusLabel->setString("playing...");
    } else if (text == "stoped") {
        QXUtils::resumeBackgroundMusic();
        QXUtils::talkingStopPlaying(true);
        QXUtils::talkingStartPlayLast(
            3, 0, [this](int code, const std::string& answer) { onTalkingCallback(code, answer); }, this);
        // The playback restarts itself above, so this is reached at the end of every round and not
        // only the first.
        addNext();
    }
}

// --- The end --------------------------------------------------------------------------------------------------

void P001_recorder::nextCallback() {
    QXUtils::talkingStopPlaying(false);
    // An answer to that stop would start the playback again after the game's end.
    QXUtils::clearActionCallback(this);
    enableSceneJson(false);
    disableNext();
    if (backButton) backButton->setEnabled(false, true);
    if (ownBackButton) ownBackButton->setEnabled(false, true);
    if (sceneJson) sceneJson->stopAllActions();
    unschedule("startTalking");
    // Set before the birds play "aniHappy" below, because the chosen bird's listener reads it when
    // that animation completes.
    finished = true;
    if (tickNode_) tickNode_->stopAllActions();
    remainingSeconds = 0;
    QXUtils::stopBackgroundMusic();
    // Silences the beat, the raps and the effects. It has to come before "Common:sfx_12" below,
    // which it would cut off as well.
    Common::sound.stopAll();
    QXUtils::stopAllEffect();
    if (speaker) speaker->playAnimation("aniIdle", false);
    if (djTimer) djTimer->stopAllActions();
    if (statusLabel) {
        ze::Label* label = statusLabel;
        statusLabel->stopAllActions();
        statusLabel->runAction(
            ze::Sequence::create(ze::FadeOut::create(0.3f), ze::CallFunc::create([label] { label->setString(""); })));
    }
    // The rest of the ending hangs on this timeline: its sound events lead through
    // onDJoutFrameEvent to gameOver.
    playSceneTimeline("DJOut", false, [this](const std::string& event) { onDJoutFrameEvent(event); });
    for (QXSkeletonAnimation* bird : birds)
        if (bird) bird->playAnimation("aniHappy", false);
    Common::sound.play("Common:sfx_12");
    if (ParticleEffectEx* effect = ParticleEffectEx::create("particles/correct01.plist")) {
        effect->setAutoRemoveOnFinish(true);
        effect->setPosition(winSize.width / 2, winSize.height / 2);
        // Drawn 20 levels above the document, or above the document's usual level when there is
        // none.
        addChild(effect, (sceneJson ? sceneJson->getLocalZOrder() : kZSceneJson) + 20);
    }
}

void P001_recorder::onDJoutFrameEvent(const std::string& event) {
    // An event that names no sound returns here and does not bring the end closer.
    if (!playEventSound(event)) return;
    runAfter(3.0f, [this] { gameOver(0); });
}

void P001_recorder::gameOver(float) {
    // The birds stand still for a second before they begin to idle, while the end voice already
    // speaks.
    for (QXSkeletonAnimation* bird : birds)
        if (bird) bird->stopAllAnimation();
    runAfter(1.0f, [this] {
        for (QXSkeletonAnimation* bird : birds)
            if (bird) bird->playAnimation("aniIdle", true);
    });
    if (disc) disc->stopAllActions();
    if (const int chosen = chosenBird()) Common::sound.play(QXUtils::stringAddInt("P031:end01_", chosen, 1));
    if (ownBackButton) ownBackButton->setVisible(false);
    // Reports the number of the bird choice scene and not this scene's own, since the two scenes
    // count as one game.
    completGame(GAME_P001, true, true, 1, 0);
}
