// PBase: the game end. The win effect (voice, sound, five end bursts) and the
// loss sounds, the three result popups with their frame events and star
// sequences, and their OK and restart buttons.
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Activity.h"
#include "engine/render/Label.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "helpers/ParticleEffectEx.h"
#include "shell/PBase.h"
#include "shell/core/Common.h"
#include "shell/core/GameManager.h"
#include "shell/core/MessageHelper.h"
#include "ui-kit/KVModalDialogEx.h"
#include "ui-kit/KVToolbar.h"

namespace {

// Five waits of 0.2 s put the bursts at 0.2, 0.4, 0.6, 0.8 and 1.0 s; the popup wait of 1.0 s then
// brings the popup at 2.0 s.
constexpr float kBurstGap = 0.2f;
constexpr float kPopupAfterBursts = 1.0f;
// Used only for wins with a star count; the plain win spaces its stars by 0.3 s.
constexpr float kStarGap = 0.35f;

// ±(r mod 100), negative when a second random number is odd.
float randomOffset() {
    // The size and the sign are separate draws: 37 followed by 1 gives -37, 37 followed by 0 gives
    // 37.
    const int d = QXUtils::randomInt(100);
    return static_cast<float>(QXUtils::randomInt(2) == 1 ? -d : d);
}

// Frame events of a timeline clone go to the handler.
QXTimelineStartCallback forwardEvents(const std::function<void(const std::string&)>& handler) {
    // The handler is copied into both lambdas because it outlives the caller's frame. It is called
    // without a test for emptiness, so it must hold a function.
    return [handler](QXActionTimeline* clone) {
        clone->setFrameEventCallback([handler](ze::EventFrame* frame) {
            if (frame) handler(frame->getEvent());
        });
    };
}

} // namespace

// --- The end ------------------------------------------------------------------------------------

void PBase::completGame(GameNumber number, bool win, bool plain, int starCount, float delay) {
    // Makes the end run once: a second report of a win or a loss while the first is being shown is
    // dropped. leaveGame clears the flag again.
    if (gameCompleted) return;
    gameCompleted = true;
    ze::reportActivity("complete", std::to_string(number) + (win ? " won " : " lost ") + std::to_string(starCount));
    if (backButton) backButton->setEnabled(false, true);
    GameManager::getInstance()->isGameWon = win;
    // Stays paused through the end effects and the popup's entrance; enableResultButtons resumes
    // it.
    QXUtils::pauseBackgroundMusic();
    disableBack();
    disableNext();

    // A loss has no bursts, so its popup is built at once while the sounds are still playing. The
    // id of the first sound is kept to learn its length, and the closing sound follows after that
    // many seconds.
    if (!win) {
        const int id = Common::sound.play("P031:sfx_02");
        Common::sound.play("P031:lose");
        const double seconds = ze::AudioEngine::getInstance()->getDuration(id);
        if (ze::Node* timer = addTimer())
            timer->runAction(ze::Sequence::create(ze::DelayTime::create(static_cast<float>(seconds)),
                                                  ze::CallFunc::create([] { Common::sound.play("Common:sfx_13"); }),
                                                  ze::RemoveSelf::create()));
        showFailPopup(number, false, plain, starCount, delay);
        return;
    }

    // Game 1 goes without the numbered win voice; the sound after it is common to all wins.
    if (number != GAME_P001) palyWinEffect(number);
    Common::sound.play("P031:sfx_01");
    const float cx = winSize.width / 2, cy = winSize.height / 2;
    burstPositions.push_back(ze::Vec2(cx, cy));
    // One offset serves both axes of a corner, so each burst lies on a diagonal through the
    // centre. An offset of -50 puts the first corner 150 right of the centre and 150 above it. A
    // new offset is drawn for each corner.
    float d = randomOffset();
    burstPositions.push_back(ze::Vec2(cx + d + 200, cy + d + 200));
    d = randomOffset();
    burstPositions.push_back(ze::Vec2(cx - d - 200, cy - d - 200));
    d = randomOffset();
    burstPositions.push_back(ze::Vec2(cx - d - 200, cy + d + 200));
    d = randomOffset();
    burstPositions.push_back(ze::Vec2(cx + d + 200, cy - d - 200));

    ze::Node* timer = addTimer();
    if (!timer) return;
    std::vector<ze::FiniteTimeAction*> steps;
    for (int i = 0; i < 5; ++i) {
        steps.push_back(ze::DelayTime::create(kBurstGap));
        // Draws one of the remaining positions and erases it, so the five bursts use five
        // different places in random order. The test for an empty list keeps randomInt and the
        // index away from a range of zero.
        steps.push_back(ze::CallFunc::create([this] {
            if (burstPositions.empty()) return;
            const size_t index = static_cast<size_t>(QXUtils::randomInt(static_cast<int>(burstPositions.size())));
            addEndParticleSystem(burstPositions[index]);
            burstPositions.erase(burstPositions.begin() + static_cast<long>(index));
        }));
    }
    steps.push_back(ze::DelayTime::create(kPopupAfterBursts));
    // Everything is captured by value, since this runs about two seconds after completGame has
    // returned. A plain win ignores the star count passed in and always counts as 2.
    steps.push_back(ze::CallFunc::create([this, number, win, plain, starCount, delay] {
        if (plain)
            showConstPopup(number, win, true, 2, delay);
        else
            showWinPopup(number, win, false, starCount, delay);
    }));
    steps.push_back(ze::RemoveSelf::create());
    timer->runAction(ze::Sequence::create(steps));
}

// The number is padded to two digits, so game 7 plays "P031:end07".
void PBase::palyWinEffect(GameNumber number) { Common::sound.play(QXUtils::stringAddInt("P031:end", number, 2)); }

// The burst removes itself when its particles have finished, so no pointer to it is kept. If the
// effect can't be created, the end sequence simply goes on without it.
void PBase::addEndParticleSystem(const ze::Vec2& point) {
    ParticleEffectEx* burst = ParticleEffectEx::create("particles/end.plist");
    if (!burst) return;
    burst->setAutoRemoveOnFinish(true);
    burst->setPosition(point);
    addChild(burst, 1);
}

// --- The popups ----------------------------------------------------------------------------------

void PBase::showWinPopup(GameNumber number, bool, bool, int starCount, float delay) {
    // The count is stored twice: in the game manager as the hearts won, and in stars for
    // playStarSequence, which starts later from a frame event that carries nothing but its name.
    GameManager::getInstance()->wonHearts = starCount;
    stars = starCount;
    winPopup = buildResultPopup(kStarWinPopupFile, false, number, delay);
    if (!winPopup) return;
    const auto handler = forwardEvents([this](const std::string& event) { onWinFrameEvent(event); });
    // Neither timeline stops the others, so the panel and its background come in together. Both
    // report to the same handler, which can't tell which of them an event came from.
    winPopup->playAnimationOnly("intro", false, false, nullptr, handler);
    winPopup->playAnimationOnly("backIn", false, false, nullptr, handler);
}

void PBase::showConstPopup(GameNumber number, bool, bool, int, float delay) {
    // The fixed 2 matches the two stars that playStarSequence shows for a plain win; change them
    // together.
    GameManager::getInstance()->wonHearts = 2;
    constWinPopup = buildResultPopup(kPlainWinPopupFile, false, number, delay);
    if (!constWinPopup) return;
    const auto handler = forwardEvents([this](const std::string& event) { onConstWinFrameEvent(event); });
    constWinPopup->playAnimationOnly("intro", false, false, nullptr, handler);
    constWinPopup->playAnimationOnly("backIn", false, false, nullptr, handler);
}

void PBase::showFailPopup(GameNumber number, bool, bool, int, float delay) {
    // A loss leaves wonHearts untouched. The popup pointer is stored before the timelines start,
    // because onFailFrameEvent ignores events while it is null.
    failPopup = buildResultPopup(kFailPopupFile, true, number, delay);
    if (!failPopup) return;
    const auto handler = forwardEvents([this](const std::string& event) { onFailFrameEvent(event); });
    failPopup->playAnimationOnly("intro", false, false, nullptr, handler);
    failPopup->playAnimationOnly("textIn", false, false, nullptr, handler);
}

// Shared by the three popups. It returns null only when the document can't be created, and in that
// case the way back to the map has already been started, so callers just return.
QXLayerJson* PBase::buildResultPopup(const char* file, bool fail, GameNumber number, float delay) {
    QXLayerJson* document = QXLayerJson::create(file);
    if (!document) {
        // Without its popup the game leaves as the popup's OK would.
        qxLog("PBase::buildResultPopup", std::string("no result popup ") + file + ": back to the map");
        leaveGame(fail, number, delay, true);
        return nullptr;
    }
    document->setTag(1);
    // With the anchor point respected and set to the middle, half the window size centres the
    // document.
    document->setIgnoreAnchorPointForPosition(false);
    document->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    document->setPosition(winSize.width / 2, winSize.height / 2);
    if (fail) {
        if (ze::Label* text = document->getSubLabel("text")) {
            text->setString(MessageHelper::getMessageText("Admin:lose"));
            // Wraps the message at the width of the panel that holds it, since translated texts
            // differ in length.
            if (text->getParent()) text->setMaxLineWidth(text->getParent()->getContentSize().width);
        }
    } else {
        // The buttons answer once they have come in.
        document->setEnabled(false, true);
    }
    // The first pass wires the OK button, the second the restart button. The flag captured here
    // becomes leaveGame's toMap.
    for (const bool ok : {true, false}) {
        const char* name = ok ? "Button_ok" : "Button_restart";
        const QXTouchHandler onClick = [this, document, fail, number, delay, ok](ze::Node*, QXTouchEvent*) {
            Common::sound.play("Common:button");
            enableSceneJson(false);
            // Shuts both buttons before leaving starts, so a second tap can't start a second
            // departure.
            document->setEnabled(false, true);
            leaveGame(fail, number, delay, ok);
        };
        if (!document->setSubNodeOnClick(name, onClick)) qxLog("PBase::buildResultPopup", std::string("no ") + name);
    }
    // The back key is off while the popup is up; leaveGame turns it on again.
    KVToolbar::setBackKeyEnabled(false);
    KVModalDialogEx* dialog = KVModalDialogEx::create(document, true);
    if (!dialog) return document;
    addChild(dialog);
    Common::sound.play("Common:popup");
    dialog->setLocalZOrder(kZResultPopup);
    dialog->show(DIALOG_ANI_BOUNCE);
    return document;
}

// OK: to the map (a win after the delay + 0.1 s, a loss after 0.4 s + the
// delay); restart: a direct fade to a new instance 0.4 s later.
void PBase::leaveGame(bool fail, GameNumber number, float delay, bool toMap) {
    // With a delay of 2 s, a win reaches the map after 2.0 + 0.1 = 2.1 s and a loss after 0.4 +
    // 2.0 = 2.4 s. A restart takes 0.4 s whatever the delay.
    ze::Node* timer = addTimer();
    if (timer) {
        ze::FiniteTimeAction* wait = ze::DelayTime::create(toMap ? (fail ? 0.4f : delay) : 0.4f);
        ze::CallFunc* then = ze::CallFunc::create([this, fail, number, delay, toMap] {
            // The last part of the wait is scheduled on this layer, not on the timer node, because
            // that node removes itself in the next step.
            if (toMap)
                scheduleOnce(&PBase::gotoMainScene, fail ? delay : 0.1f, "PBase.gotoMainScene");
            else
                restartGame(number);
        });
        timer->runAction(ze::Sequence::create(wait, then, ze::RemoveSelf::create()));
    }
    gameCompleted = false;
    KVToolbar::setBackKeyEnabled(true);
}

// --- Frame events -----------------------------------------------------------------------------

void PBase::onFailFrameEvent(const std::string& event) {
    // "Aniend" starts the skeleton's single run. "Aniend01" brings in the buttons and enables them
    // 0.5 s later. Other events are ignored.
    if (!failPopup) return;
    if (event == "Aniend") {
        if (QXSkeletonAnimation* skeleton = failPopup->getSubSkeleton("failSK"))
            skeleton->playAnimation("aniFail", false, 0);
    } else if (event == "Aniend01") {
        // The actions below capture this copy, so they keep to the popup that sent the event even
        // if the member changes in the meantime.
        QXLayerJson* document = failPopup;
        if (ze::Node* timer = addTimer())
            timer->runAction(ze::Sequence::create(
                ze::CallFunc::create([document] { document->playAnimationOnly("buttonIn", false, false); }),
                ze::DelayTime::create(0.5f), ze::CallFunc::create([this, document] { enableResultButtons(document); }),
                ze::RemoveSelf::create()));
    }
}

void PBase::onWinFrameEvent(const std::string& event) {
    if (winPopup) onWinPopupEvent(winPopup, false, event);
}

void PBase::onConstWinFrameEvent(const std::string& event) {
    if (constWinPopup) onWinPopupEvent(constWinPopup, true, event);
}

// Handles both kinds of win; plain only decides the star sequence. "Aniend01" must come from just
// one of the popup's two timelines, because each arrival would start another star sequence and
// another set of endless actions.
void PBase::onWinPopupEvent(QXLayerJson* document, bool plain, const std::string& event) {
    if (event == "Aniend") {
        if (QXSkeletonAnimation* skeleton = document->getSubSkeleton("winSK"))
            skeleton->playAnimation("aniWin", false, 0);
        return;
    }
    if (event.find(':') != std::string::npos) {
        Common::sound.play(event);
        return;
    }
    if (event != "Aniend01") return;
    // A blink with a period of 2 s.
    if (QXSprite* spot = document->getSubSprite("spot"))
        spot->runAction(ze::RepeatForever::create(
            ze::Sequence::create(ze::FadeOut::create(1.0f), ze::FadeIn::create(1.0f))));
    if (QXLayer* light = document->getSubLayer("lightLayer")) {
        // The light shrinks to 0.7 and grows back every 2 s while turning 30 degrees per half
        // second, a full turn in 6 s. Scale and rotation are separate properties, so the two
        // endless actions don't disturb each other.
        light->runAction(ze::RepeatForever::create(
            ze::Sequence::create(ze::ScaleTo::create(1.0f, 0.7f), ze::ScaleTo::create(1.0f, 1.0f))));
        light->runAction(ze::RepeatForever::create(ze::RotateBy::create(0.5f, 30.0f)));
    }
    playStarSequence(document, plain);
}

// Builds one sequence on a timer node: the stars, then the buttons, then their enabling. Keeping
// all of it in one sequence ensures that the buttons can't answer before the last star has
// started.
void PBase::playStarSequence(QXLayerJson* document, bool plain) {
    ze::Node* timer = addTimer();
    if (!timer) return;
    auto star = [this, document](int k) {
        return ze::CallFunc::create([this, document, k] { playStar(document, k); });
    };
    std::vector<ze::FiniteTimeAction*> steps;
    float last = 0.3f;
    if (plain) {
        // Stars at 0.3 and 0.6 s, buttons coming in at 0.9 s and enabled at 1.4 s.
        steps = {ze::DelayTime::create(0.3f), star(1), ze::DelayTime::create(0.3f), star(2)};
    } else {
        // A gap that would only precede a missing star is dropped for 1 or 2 stars, so the buttons
        // come in at 0.3 + 0.35 + 0.35 = 1.0 s for both. Three stars play at 0.3, 0.65 and 1.0 s,
        // with the buttons at 1.35 s. With 0 stars no gap is dropped and the buttons also wait
        // until 1.35 s.
        const float a = stars == 1 ? 0.0f : kStarGap;
        const float b = stars == 2 ? 0.0f : kStarGap;
        steps.push_back(ze::DelayTime::create(0.3f));
        if (stars >= 1) steps.push_back(star(1));
        steps.push_back(ze::DelayTime::create(a));
        if (stars >= 2) steps.push_back(star(2));
        steps.push_back(ze::DelayTime::create(b));
        if (stars >= 3) steps.push_back(star(3));
        last = kStarGap;
    }
    steps.push_back(ze::DelayTime::create(last));
    steps.push_back(ze::CallFunc::create([document] { document->playAnimationOnly("buttonIn", false, false); }));
    steps.push_back(ze::DelayTime::create(0.5f));
    steps.push_back(ze::CallFunc::create([this, document] { enableResultButtons(document); }));
    steps.push_back(ze::RemoveSelf::create());
    timer->runAction(ze::Sequence::create(steps));
}

void PBase::playStar(QXLayerJson* document, int star) {
    // Star 1 plays the timeline "star01In" and looks up the sprite "getStar01"; the document's
    // names must keep the two digits.
    document->playAnimationOnly(QXUtils::stringAddInt("star", star, 2) + "In", false, false);
    QXSprite* sprite = document->getSubSprite(QXUtils::stringAddInt("getStar", star, 2));
    if (!sprite) return;
    // The delay runs on the sprite itself, so the captured pointer is valid whenever the action
    // fires. The particles start 0.3 s into the star's entrance.
    sprite->runAction(ze::Sequence::create(ze::DelayTime::create(0.3f), ze::CallFunc::create([sprite] {
                                               ParticleEffectEx* effect =
                                                   ParticleEffectEx::create("particles/starEnd.plist");
                                               if (!effect) return;
                                               const ze::Size size = sprite->getContentSize();
                                               // The effect becomes the sprite's child, so half the
                                               // sprite's size, in its own coordinates, is its
                                               // middle.
                                               effect->setPosition(size.width / 2, size.height / 2);
                                               sprite->addChild(effect);
                                           })));
}

void PBase::enableResultButtons(QXLayerJson* document) {
    // The last step of a win's star sequence and of a loss's button entrance alike.
    document->setEnabled(true, true);
    // Sets the full size outright, whatever scale the entrance left; a button the document lacks
    // is skipped.
    for (const char* name : {"Button_ok", "Button_restart"})
        if (ze::Node* button = document->getSubNode(name)) button->setScale(1.0f);
    QXUtils::resumeBackgroundMusic();
}
