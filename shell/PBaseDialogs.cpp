// PBase: the story dialog with its voice and timed close, the countdown and
// the info dialog of the popup menu.
#include <string>

#include "engine/render/Label.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "helpers/PUtil.h"
#include "shell/PBase.h"
#include "shell/core/Common.h"
#include "ui-kit/KVModalDialog.h"
#include "ui-kit/KVTags.h"

namespace {

// Runs the dialogs and the countdown that stand between a scene's entrance and its play, and the
// menu's info dialog. A story is driven by storyTimer, which shows the document, starts the voice
// and closes by time; a click on close cancels that timer, and both ways meet in closeStory. There
// storyCallback runs while the closing animation still plays, and the dialog itself goes only
// after that animation's "AniEndOut" event. The countdown is a separate timed sequence that lowers
// countDown step by step and holds the scene document disabled until its end.
constexpr const char* kRatingPrompt = "If you like this game please rate it to keep free updates coming. Thanks!";

// The line width is taken from the label's parent, so the text wraps inside the box that holds it
// in the document. A missing label is logged and the dialog goes on without the text.
void setWrappedText(QXLayerJson* document, const char* name, const std::string& text) {
    ze::Label* label = document->getSubLabel(name);
    if (!label) {
        qxLog("PBase", std::string("the dialog has no label ") + name);
        return;
    }
    label->setString(text);
    if (label->getParent()) label->setMaxLineWidth(label->getParent()->getContentSize().width);
}

} // namespace

// --- Story ------------------------------------------------------------------------------------

void PBase::showStory(const std::string& text, const std::string& upperImage, const std::string& backImage,
                      float seconds) {
    // One story at a time; once its dialog has gone, the next may come.
    if (storyDialog_) return;
    storyClosing_ = false;
    storyJson = QXLayerJson::create(kStoryFile);
    if (!storyJson) {
        // Without its dialog the story is over at once: the game starts.
        qxLog("PBase::showStory", std::string("no story dialog ") + kStoryFile + ": the game starts");
        // A scene that waits for storyCallback to begin its play would otherwise never start.
        storyCallback();
        return;
    }
    storyTimer = PUtil::createNullSprite();
    if (storyTimer) addChild(storyTimer);
    storyJson->setTag(1);
    storyJson->setIgnoreAnchorPointForPosition(false);
    storyJson->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    // In game 4 the story sits 60 units below the centre.
    storyJson->setPosition(winSize.width / 2, winSize.height / 2 - (getGameNumber() == GAME_P004 ? 60 : 0));
    if (QXSpriteImageView* back = storyJson->getSubImageView("back")) back->loadSpriteTexture(backImage, false, true);
    if (QXSpriteImageView* up = storyJson->getSubImageView("up")) up->loadSpriteTexture(upperImage, false, true);
    setWrappedText(storyJson, "text", text);
    QXBase* close = storyJson->setSubNodeOnClick("close", [this](ze::Node*, QXTouchEvent*) {
        Common::sound.play("Common:button");
        if (storyTimer) {
            // Stopping the timer cancels the steps still to come. A click between 0.3 and 0.5 s
            // after opening therefore also keeps the voice from starting, and the timed close
            // cannot sound its button later. The null pointer makes a second click skip this
            // block.
            storyTimer->stopAllActions();
            storyTimer->removeFromParent();
            storyTimer = nullptr;
        }
        closeStory(false);
    });
    if (close)
        close->nodeInstance()->setTag(TAG_BACK);
    else
        qxLog("PBase::showStory", "the story has no close");

    KVModalDialog* dialog = KVModalDialog::create(storyJson, true);
    if (!dialog) return;
    storyDialog_ = dialog;
    dialog->setUserObject(storyJson);
    addChild(dialog, kZDialog);
    // The document stays hidden until the timer starts "introIn" at 0.3 s; otherwise it would be
    // seen in its resting state before its entrance.
    storyJson->setVisible(false);
    dialog->show(DIALOG_ANI_POP);
    Common::sound.play("Common:popup");
    if (!storyTimer) return;
    QXLayerJson* document = storyJson;
    // The delays add up: the document appears at 0.3 s, the voice starts at 0.5 s and the close
    // comes at seconds + 1.5 s. The 10 s of a game's story thus close it 11.5 s after it opened.
    storyTimer->runAction(ze::Sequence::create(
        ze::DelayTime::create(0.3f), ze::CallFunc::create([document] {
            document->setVisible(true);
            document->playAnimation("introIn", true, false);
        }),
        ze::DelayTime::create(0.2f), ze::CallFunc::create([this] { palyStoryEffect(); }),
        ze::DelayTime::create(seconds + 1.0f), ze::CallFunc::create([this] {
            // A timed close sounds like a click followed by the closing sound that closeStory
            // adds. The check keeps it silent when the dialog is already gone.
            if (storyDialog_ && storyDialog_.get()->isShowing()) Common::sound.play("Common:button");
            closeStory(true);
        })));
}

// The key is kept because closeStory needs it to stop a voice that is still speaking.
void PBase::palyStoryEffect() {
    storySoundKey = QXUtils::stringAddInt("P032:story", getGameNumber(), 2);
    Common::sound.play(storySoundKey);
}

// The closing steps; only while the dialog shows, once per story.
void PBase::closeStory(bool byTime) {
    // The flag is set before anything else happens, so a click and the timer cannot both run the
    // steps below, and storyCallback comes once per story. showStory clears it for the next one.
    if (storyClosing_ || !storyDialog_ || !storyDialog_.get()->isShowing() || !storyJson) return;
    storyClosing_ = true;
    if (QXBase* close = storyJson->getSubBase("close")) close->setEnabled(false, true);
    if (byTime) Common::sound.play("Common:close");
    storyJson->setTag(0);
    // The event callback is set on the timeline clone that plays, and it leads to onFrameEvent,
    // where "AniEndOut" ends the dialog.
    storyJson->playAnimation("introOut", true, false, nullptr, [this](QXActionTimeline* clone) {
        clone->setFrameEventCallback([this](ze::EventFrame* frame) {
            if (frame) onFrameEvent(frame->getEvent());
        });
    });
    // Runs as "introOut" begins, so the dialog is still on screen. An override must not count on
    // it being gone.
    storyCallback();
    Common::sound.stop(storySoundKey);
    // A game may have a closing line of its own, such as "P032:story04_end" for game 4. It is
    // played only if the key exists, and after the story's voice has been stopped.
    const std::string endKey = QXUtils::stringAddInt("P032:story", getGameNumber(), 2) + "_end";
    if (isSoundKeyExist(endKey)) Common::sound.play(endKey);
}

void PBase::onFrameEvent(const std::string& event) {
    if (event != "AniEndOut" || !storyJson) return;
    storyJson->setVisible(false);
    // The document vanishes at once, but the dialog closes 0.1 s later, outside the frame event of
    // the document's own timeline. The weak copy turns the late step into nothing if the dialog
    // has gone by then. A new timer is needed because a click on close has removed storyTimer.
    ze::WeakPtr<KVModalDialog> dialog = storyDialog_;
    if (ze::Node* timer = addTimer())
        timer->runAction(ze::Sequence::create(ze::DelayTime::create(0.1f), ze::CallFunc::create([dialog] {
                                                  if (KVModalDialog* d = dialog.get()) d->close(-1);
                                              }),
                                              ze::RemoveSelf::create()));
}

// --- Countdown ----------------------------------------------------------------------------------

void PBase::playCountDown(const std::string& image3, const std::string& image2, const std::string& image1,
                          const std::string& imageGo) {
    countDownImages[0] = image3;
    countDownImages[1] = image2;
    countDownImages[2] = image1;
    countDownImages[3] = imageGo;
    enableSceneJson(false);
    ze::Node* timer = addTimer();
    if (!timer) return;
    // Builds a new action for each of the four places, as one action object cannot stand in a
    // sequence several times.
    auto refresh = [this] { return ze::CallFunc::create([this] { refreshView(); }); };
    timer->runAction(ze::Sequence::create(refresh(), ze::DelayTime::create(1.0f), refresh(),
                                          ze::DelayTime::create(1.0f), refresh(), ze::DelayTime::create(1.0f),
                                          refresh(), ze::DelayTime::create(1.0f), ze::CallFunc::create([this] {
                                              // The scene document is enabled before the callback,
                                              // so an override may disable parts of it again and
                                              // have that last.
                                              enableSceneJson(true);
                                              countDownCallback();
                                          }),
                                          ze::RemoveSelf::create()));
}

// One step of the countdown: 3 gives index 0, and 0 gives index 3, the go picture, after which
// countDown is -1. A value above 3 is only lowered, without sound or picture, and a negative one
// is set to 0.
void PBase::refreshView() {
    const int v = countDown;
    if (v < 0) {
        countDown = 0;
        return;
    }
    if (v <= 3) {
        // 3, 2, 1 and go.
        const int index = 3 - v;
        static const char* const kSounds[] = {"Common:countdown_3", "Common:countdown_2", "Common:countdown_1",
                                              "Common:countdown_go"};
        // The sound comes before the picture is loaded, so a missing picture leaves the count
        // audible and in time.
        Common::sound.play(kSounds[index]);
        if (QXSprite* picture = QXSprite::create(countDownImages[index])) {
            picture->setPosition(winSize.width / 2, winSize.height / 2);
            addChild(picture, kZCountDown);
            const float saved = picture->getSavedScale();
            // The picture starts invisible at one and a half times its size, shrinks and fades in
            // for 0.2 s, stays 0.8 s and removes itself. That makes 1 s, the spacing of the steps,
            // so each picture leaves as the next one comes. With a saved scale of 0.8 it starts at
            // 1.2.
            picture->runAction(ze::Sequence::create(
                ze::ScaleTo::create(0, saved * 1.5f), ze::FadeOut::create(0), ze::Show::create(),
                ze::Spawn::create(ze::EaseIn::create(ze::ScaleTo::create(0.2f, saved), 1.0f), ze::FadeIn::create(0.2f)),
                ze::DelayTime::create(0.8f), ze::RemoveSelf::create()));
        } else {
            qxLog("PBase::refreshView", "no countdown picture " + countDownImages[index]);
        }
    }
    countDown = v - 1;
}

// --- Info dialog ----------------------------------------------------------------------------------

void PBase::showInfoDialog() {
    Common::sound.play("Common:popup");
    QXLayerJson* document = QXLayerJson::create(kInfoDialogFile);
    if (!document) {
        qxLog("PBase::showInfoDialog", std::string("no info dialog ") + kInfoDialogFile);
        return;
    }
    document->setIgnoreAnchorPointForPosition(false);
    document->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    document->setPosition(winSize.width / 2, winSize.height / 2);
    // The dialog is made before the close handler is set, because the handler captures its
    // pointer.
    KVModalDialog* dialog = KVModalDialog::create(document, true);
    if (!dialog) return;
    QXBase* close = document->setSubNodeOnClick("close", [dialog](ze::Node*, QXTouchEvent*) {
        Common::sound.play("Common:close");
        dialog->close(-1);
    });
    if (close) close->nodeInstance()->setTag(TAG_BACK);
    document->setSubNodeOnClick("likeUs", [](ze::Node*, QXTouchEvent*) {
        Common::sound.play("Common:button");
        QXUtils::openURL(Common::kMakerSocialPage);
    });
    document->setSubNodeOnClick("contactUs", [](ze::Node*, QXTouchEvent*) {
        Common::sound.play("Common:button");
        // The app version is asked for at the click and appended to the configured feedback text,
        // so the mail names the version in use.
        QXUtils::callaction_void(QXUtils::ACTION_SEND_EMAIL,
                                 Common::getConfigValue("EMAIL_FEEDBACK") +
                                     QXUtils::callaction_retstr(QXUtils::ACTION_GET_APP_VERSION, ""));
    });
    document->setSubNodeOnClick("rateUs", [](ze::Node*, QXTouchEvent*) {
        Common::sound.play("Common:button");
        QXUtils::promptForRating(nullptr, kRatingPrompt, Common::getConfigValue("THIS_APP_STORE_URL"), false);
    });
    addChild(dialog, kZDialog);
    dialog->show(DIALOG_ANI_POP);
}
