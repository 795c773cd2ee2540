// KVModalDialogEx: the animation types 3 to 9, the dialog sounds, the button
// pop-in and the close-done callback.
#include "ui-kit/KVModalDialogEx.h"

#include "engine/scene/Director.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSprite.h"
#include "shell/core/Common.h"

namespace {

// The ease-outs and ease-ins of the types 3, 4 and 5.
constexpr float kEaseRate = 1.0f;
// Added to every pop-in delay, so even the first listed button waits 0.2 s at scale 0 before it
// grows.
constexpr float kPopInStart = 0.2f;

ze::ActionInterval* easeOut(ze::ActionInterval* action) { return ze::EaseOut::create(action, kEaseRate); }
ze::ActionInterval* easeIn(ze::ActionInterval* action) { return ze::EaseIn::create(action, kEaseRate); }

} // namespace

KVModalDialogEx::KVModalDialogEx() = default;
KVModalDialogEx::~KVModalDialogEx() = default;

KVModalDialogEx* KVModalDialogEx::create(ze::Node* content, bool autoRemove) {
    return ze::createObject<KVModalDialogEx>(content, autoRemove);
}

bool KVModalDialogEx::init(ze::Node* content, bool autoRemove) {
    // The base set-up has to succeed first; on failure the fields below are left untouched.
    if (!KVModalDialog::init(content, autoRemove)) return false;
    // This drops names listed earlier, so addAniButton belongs after the set-up.
    aniButtons_.clear();
    buttonInterval_ = kDefaultButtonInterval;
    onCloseDone_ = nullptr;
    return true;
}

// The test relies on the types being numbered without a gap from 1 to 9. A new type has to widen
// this range and get a case in both switches below, because their default branches run no
// animation and report no end.
bool KVModalDialogEx::hasAnimationType(int type) const { return type >= DIALOG_ANI_POP && type <= DIALOG_ANI_INSTANT; }

KVModalDialogEx::ContentPlace KVModalDialogEx::stopContentAnimation() {
    ze::Node* content = getContentNode();
    // Only actions under the dialog's tag are stopped. A sequence cut off here never reaches its
    // last step, so its shown or done callback does not run.
    content->stopAllActionsByTag(kTagDialogAnimation);
    const float window = ze::Director::getInstance()->getWinSize().height;
    const float halfHeight = content->getContentSize().height * 0.5f;
    // With a window 1280 high and a content 600 high, the places are 1280 + 300 + 10 = 1590 and
    // -300 - 10 = -310.
    return {content, savedScale(), contentBase()->getSavedPosition(), window + halfHeight + 10, -halfHeight - 10};
}

void KVModalDialogEx::doShowAnimation(int type) {
    Common::sound.play("Common:popup");
    // The base class animates types 1 and 2 itself and reports their end. The early return skips
    // the pop-in call at the bottom, hence the one in this branch.
    if (type == DIALOG_ANI_POP || type == DIALOG_ANI_FADE_SCALE) {
        KVModalDialog::doShowAnimation(type);
        playButtonShowAni();
        return;
    }
    // The cases work from the saved scale and position, not the current ones, because an earlier
    // close may have left the content at scale 0 or outside the window.
    const ContentPlace place = stopContentAnimation();
    ze::Node* content = place.content;
    const float s = place.scale;
    const ze::Vec2 at = place.at;
    const auto shown = [this] { onDialogShown(); };
    switch (type) {
    case DIALOG_ANI_BOUNCE:
        // The dialog keeps this duration. Types 4, 6, 7 and 9 set none here, so their mask fades
        // with the value set last.
        setMaskDuration(0.3f);
        // The fade runs beside the sequence, and its 0.3 s equals the two scale steps of 0.15 s,
        // so both end together.
        contentBase()->runActionFadeInSavedOpacity(0.3f, 0, false, 0, false);
        runContentSequence(
            {ze::Show::create(), easeOut(ze::ScaleTo::create(0.15f, s * 1.1f)), easeOut(ze::ScaleTo::create(0.15f, s))},
            shown);
        break;
    case DIALOG_ANI_GROW:
        // With a saved scale of 0.8 the content grows from 0 to 0.88 and settles at 0.8, 0.25 s
        // for each step.
        content->setScale(0);
        runContentSequence(
            {ze::Show::create(), easeOut(ze::ScaleTo::create(0.25f, s * 1.1f)), easeOut(ze::ScaleTo::create(0.25f, s))},
            shown);
        break;
    case DIALOG_ANI_SHRINK_IN:
        setMaskDuration(0.2f);
        content->setScale(s * 1.5f);
        contentBase()->runActionFadeInSavedOpacity(0.2f, 0, false, 0, false);
        runContentSequence({ze::Show::create(), easeOut(ze::ScaleTo::create(0.2f, s))}, shown);
        break;
    case DIALOG_ANI_DROP:
        content->setScale(s);
        // Moved before the sequence shows it, so the content does not flash at its old place. With
        // a saved y of 640 and a start at 1590, it falls to 590 and then climbs 50 back to 640.
        content->setPosition(at.x, place.aboveWindowY);
        runContentSequence(
            {ze::Show::create(), ze::EaseSineOut::create(ze::MoveTo::create(0.3f, ze::Vec2(at.x, at.y - 50))),
             ze::EaseSineOut::create(ze::MoveBy::create(0.2f, ze::Vec2(0, 50)))},
            shown);
        break;
    case DIALOG_ANI_RISE:
        content->setScale(s);
        // The mirror of the drop: from -310 up to 690, then 50 down to a saved y of 640.
        content->setPosition(at.x, place.belowWindowY);
        runContentSequence(
            {ze::Show::create(), ze::EaseSineOut::create(ze::MoveTo::create(0.3f, ze::Vec2(at.x, at.y + 50))),
             ze::EaseSineOut::create(ze::MoveBy::create(0.2f, ze::Vec2(0, -50)))},
            shown);
        break;
    case DIALOG_ANI_STRETCH:
        setMaskDuration(0.4f);
        // Starts as a thin strip, widens to 0.9 of its width while still flat, then opens to full
        // height. The steps of 0.23 s and 0.17 s add up to the 0.4 s of the fades.
        content->setScale(s * 0.3f, s * 0.05f);
        contentBase()->runActionFadeInSavedOpacity(0.4f, 0, false, 0, false);
        runContentSequence({ze::Show::create(), ze::EaseSineIn::create(ze::ScaleTo::create(0.23f, s * 0.9f, s * 0.2f)),
                            ze::EaseSineOut::create(ze::ScaleTo::create(0.17f, s, s))},
                           shown);
        break;
    case DIALOG_ANI_INSTANT:
        content->setVisible(true);
        // There is no sequence to wait for, so the shown callback runs inside this call and before
        // the button pop-in below is set up.
        onDialogShown();
        break;
    default:
        break;
    }
    // The pop-in timers start together with the content's animation, not after it: with
    // DIALOG_ANI_GROW the first button starts growing at 0.2 s, while the content needs 0.5 s.
    playButtonShowAni();
}

// The sequences here last at most 0.5 s, which keeps them below kHideDelay (0.6 s). A longer one
// would be hidden before its end.
void KVModalDialogEx::doCloseAnimation(int type) {
    Common::sound.play("Common:close");
    const auto done = [this] { onDialogClosedDone(); };
    if (type == DIALOG_ANI_POP || type == DIALOG_ANI_FADE_SCALE) {
        // This helper is called instead of the base doCloseAnimation because it accepts the
        // callback that reports the end.
        runBaseCloseAnimation(type, done);
        return;
    }
    const ContentPlace place = stopContentAnimation();
    ze::Node* content = place.content;
    const float s = place.scale;
    const ze::Vec2 at = place.at;
    switch (type) {
    case DIALOG_ANI_BOUNCE:
        contentBase()->runActionFadeOut(0.3f, 0, false, 0, false);
        // Puts the content back to its saved scale in case the show animation was cut off midway.
        content->setScale(s);
        runContentSequence(
            {easeIn(ze::ScaleTo::create(0.15f, s * 1.1f)), easeIn(ze::ScaleTo::create(0.15f, s)), ze::Hide::create()},
            done);
        break;
    case DIALOG_ANI_GROW:
        contentBase()->runActionFadeOut(0.5f, 0, false, 0, false);
        content->setScale(s);
        runContentSequence(
            {easeIn(ze::ScaleTo::create(0.15f, s * 1.1f)), easeIn(ze::ScaleTo::create(0.15f, 0)), ze::Hide::create()},
            done);
        break;
    case DIALOG_ANI_SHRINK_IN:
        contentBase()->runActionFadeOut(0.2f, 0, false, 0, false);
        content->setScale(s);
        runContentSequence({easeIn(ze::ScaleTo::create(0.2f, s * 1.5f)), ze::Hide::create()}, done);
        break;
    case DIALOG_ANI_DROP:
        // Leaves the content above the window; the dialog hides it 0.6 s after closing.
        content->setScale(s);
        // The first move is relative and dips 50 as a wind-up, the second goes to a fixed place:
        // from 640 to 590, then up to 1590.
        runContentSequence(
            {ze::Show::create(), ze::EaseSineOut::create(ze::MoveBy::create(0.2f, ze::Vec2(0, -50))),
             ze::EaseSineOut::create(ze::MoveTo::create(0.3f, ze::Vec2(at.x, place.aboveWindowY)))},
            done);
        break;
    case DIALOG_ANI_RISE:
        content->setScale(s);
        runContentSequence({ze::Show::create(), ze::EaseSineOut::create(ze::MoveBy::create(0.2f, ze::Vec2(0, 50))),
                            ze::EaseSineOut::create(ze::MoveTo::create(0.3f, ze::Vec2(at.x, place.belowWindowY)))},
                           done);
        break;
    case DIALOG_ANI_STRETCH:
        contentBase()->runActionFadeOut(0.4f, 0, false, 0, false);
        content->setScale(s);
        // The show steps in reverse, with their times swapped too: flatten in 0.17 s, then shrink
        // to the strip in 0.23 s.
        runContentSequence({ze::Show::create(), ze::EaseSineIn::create(ze::ScaleTo::create(0.17f, s * 0.9f, s * 0.2f)),
                            ze::EaseSineOut::create(ze::ScaleTo::create(0.23f, s * 0.3f, s * 0.05f))},
                           done);
        break;
    case DIALOG_ANI_INSTANT:
        content->setVisible(false);
        // Runs the close-done callback before doCloseAnimation returns; the other types call it
        // from a later frame.
        onDialogClosedDone();
        break;
    default:
        break;
    }
}

void KVModalDialogEx::onDialogClosedDone() {
    if (onCloseDone_) {
        // Calling a copy lets the callback set or clear onCloseDone_ without destroying the
        // function that is running.
        const DialogCallback callback = onCloseDone_;
        callback(this);
    }
}

void KVModalDialogEx::playButtonShowAni() {
    auto* document = dynamic_cast<QXLayerJson*>(getContentNode());
    if (!document) return;
    for (size_t i = 0; i < aniButtons_.size(); ++i) {
        QXSprite* sprite = document->getSubSprite(aniButtons_[i]);
        if (!sprite) continue;
        // The saved scale is the target because the current one may be 0 or half-way from an
        // earlier pop-in.
        const float s = sprite->getSavedScale();
        sprite->setScale(0);
        // The delay counts list positions, so a skipped name still uses up its turn: at the
        // default interval the third name starts at 2 x 0.2 + 0.2 = 0.6 s even when the second has
        // no sprite.
        sprite->runAction(ze::Sequence::create(
            ze::DelayTime::create(static_cast<float>(i) * buttonInterval_ + kPopInStart),
            easeOut(ze::ScaleTo::create(0.15f, s * 1.1f)), easeOut(ze::ScaleTo::create(0.15f, s))));
    }
}
