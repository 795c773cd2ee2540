// KVModalDialog: mask, content, show and close of types 1 and 2, back key and
// outside click.
#include "ui-kit/KVModalDialog.h"

#include "engine/render/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"
#include "ui-kit/KVTags.h"
#include "ui-kit/KVToolbar.h"

KVModalDialog::KVModalDialog() = default;
KVModalDialog::~KVModalDialog() = default;

KVModalDialog* KVModalDialog::create(ze::Node* content, bool autoRemove) {
    return ze::createObject<KVModalDialog>(content, autoRemove);
}

// Prepares a hidden, disabled dialog: the mask at z-order 1, the content above it at 100. The
// content's current scale and enabled state are recorded here as its resting state, so they have
// to be set before the dialog is created.
bool KVModalDialog::init(ze::Node* content, bool autoRemove) {
    if (!QXLayer::init()) return false;
    autoRemove_ = autoRemove;
    // Visibility doubles as the open state: show() does nothing while the dialog is visible.
    setVisible(false);
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);

    mask_ = ze::LayerColor::create(ze::Color4B(0, 0, 0, 255));
    if (!mask_) return false;
    // The first fade of the mask has to start from clear.
    mask_->setOpacity(0);
    addChild(mask_, 1);

    QXBase* base = QXBase::convertToQXBase(content);
    // An empty layer stands in for missing or unsuitable content, so content_ and contentBase_ are
    // never null after a successful init and the other methods use them unchecked.
    if (!base) {
        qxLog("KVModalDialog::create", content ? "the content is not a framework node: the dialog shows no content"
                                               : "no content: the dialog shows no content");
        QXLayer* empty = QXLayer::create();
        if (!empty) return false;
        content = empty;
        base = empty;
    }
    content_ = content;
    contentBase_ = base;
    base->saveCurrentScale();
    base->saveCurrentPosition();
    base->saveCurrentRotation();
    base->setClickAble(true);
    base->noClickMoveEffect();
    base->setTouchSwallowsTouches(true);
    // The enabled state is saved before it is switched off. In the other order show() would
    // restore a disabled content.
    base->saveCurrentEnabled(true);
    base->setEnabled(false, true);
    addChild(content, 100);

    setKeyEscapeClose(true);
    return true;
}

// --- Settings -----------------------------------------------------------------------------

void KVModalDialog::setKeyEscapeClose(bool on) {
    if (on) {
        // Switching on twice keeps the existing key node, so one press is not handled twice.
        if (backKey_) return;
        backKey_ = KVToolbar::createBackKey([this] { invokeOrClose(); });
        if (backKey_) addChild(backKey_, -1);
    } else if (backKey_) {
        backKey_->removeFromParent();
        // Cleared so that a later switch-on creates a new node.
        backKey_ = nullptr;
    }
}

void KVModalDialog::setClickOutsideClose(bool on) {
    if (on)
        setOnClickOutside([this](ze::Node*, QXTouchEvent*) { invokeOrClose(); });
    else
        setOnClickOutside(nullptr);
}

void KVModalDialog::setOnClickOutside(const QXTouchHandler& handler) {
    setOnClick(handler);
    // Without a handler the dialog still takes the touches outside its content.
    setClickAble(true);
}

// --- Showing ------------------------------------------------------------------------------

bool KVModalDialog::hasAnimationType(int type) const { return type == DIALOG_ANI_POP || type == DIALOG_ANI_FADE_SCALE; }

float KVModalDialog::savedScale() const { return contentBase_->getSavedScale(); }

void KVModalDialog::show(KVModalDialogAnimationType type) { show(static_cast<int>(type)); }

void KVModalDialog::show(int type) {
    // This also ignores a show during the closing animation, because the dialog stays visible
    // until the delayed hide.
    if (isVisible()) return;
    if (!hasAnimationType(type)) {
        qxLog("KVModalDialog::show", "no show animation of the type, shown as type 1:", type);
        type = DIALOG_ANI_POP;
    }
    animationType_ = type;
    shown_ = false;
    // Hidden until the Show step of the animation, which runs after the starting scale has been
    // set.
    content_->setVisible(false);
    // The fade-out of an earlier close must not leave the content transparent
    // for a type that does not fade it in again.
    contentBase_->setOpacityAndChildren(contentBase_->getSavedOpacity());
    // close() accepts a call only while the content is enabled, so this also makes the dialog
    // closable again.
    contentBase_->restoreSavedEnabled(true);
    setVisible(true);
    placeMask();
    // A fade left from an earlier close would compete with the new one.
    mask_->stopAllActions();
    mask_->runAction(ze::FadeTo::create(maskDuration_, maskOpacity_));
    doShowAnimation(type);
}

// The window rectangle in the mask's parent's space.
void KVModalDialog::placeMask() {
    const ze::Size window = ze::Director::getInstance()->getWinSize();
    // Undoes the dialog's own transform so that the mask covers the window wherever the dialog
    // stands. If its origin lies at (100, 50) unscaled, the mask goes to (-100, -50) at window
    // size; at scale 2 its size is halved.
    const ze::Rect inDialog =
        ze::rectApplyTransform(ze::Rect(0, 0, window.width, window.height), getWorldToNodeTransform());
    mask_->setPosition(inDialog.origin);
    mask_->setContentSize(inDialog.size);
}

// Runs the steps one after another on the content, with `done` as the last. The tag lets show and
// close stop just this sequence and leave other actions of the content running.
void KVModalDialog::runContentSequence(std::vector<ze::FiniteTimeAction*> steps, const std::function<void()>& done) {
    if (done) steps.push_back(ze::CallFunc::create(done));
    ze::Action* sequence = ze::Sequence::create(steps);
    sequence->setTag(kTagDialogAnimation);
    content_->runAction(sequence);
}

void KVModalDialog::doShowAnimation(int type) {
    // An animation still under way (a show closed early) must not finish later.
    content_->stopAllActionsByTag(kTagDialogAnimation);
    const float s = savedScale();
    const auto shown = [this] { onDialogShown(); };
    switch (type) {
    case DIALOG_ANI_POP:
        contentBase_->runActionFadeInSavedOpacity(0.3f, 0, false, 0, false);
        // For a saved scale of 0.8 the content goes from 0.4 to 0.96, 0.64 and back to 0.8 within
        // 0.4 seconds.
        content_->setScale(s * 0.5f);
        runContentSequence({ze::Show::create(), ze::ScaleTo::create(0.2f, s * 1.2f),
                            ze::ScaleTo::create(0.1f, s * 0.8f), ze::ScaleTo::create(0.1f, s)},
                           shown);
        break;
    case DIALOG_ANI_FADE_SCALE:
        contentBase_->runActionFadeInSavedOpacity(0.3f, 0, false, 0, false);
        content_->setScale(s * 0.5f);
        // The easing shoots past the saved scale before settling on it.
        runContentSequence({ze::Show::create(), ze::EaseBackOut::create(ze::ScaleTo::create(0.5f, s))}, shown);
        break;
    // A type accepted by hasAnimationType() needs a case here: show() has hidden the content, and
    // only the sequences above bring it back.
    default:
        break;
    }
}

void KVModalDialog::onDialogShown() {
    shown_ = true;
    if (onShown_) {
        // Called through a copy, as the callback may replace onShown_ or remove the dialog;
        // nothing is read from the dialog afterwards.
        const DialogCallback callback = onShown_;
        callback(this);
    }
}

// --- Closing ------------------------------------------------------------------------------

void KVModalDialog::close(int type) {
    // The content's enabled flag marks an open dialog, so closing before the first show or a
    // second time does nothing.
    if (!contentBase_->isEnabled()) return;
    ze::RefPtr<KVModalDialog> keep(this);  // the close callback may remove the dialog
    // Comes before the callback, so that a close() called from within it returns at once.
    contentBase_->setEnabled(false, true);
    // Has to precede doCloseHide(), which schedules the hide and removal as actions on this same
    // node.
    stopAllActions();
    mask_->stopAllActions();
    mask_->runAction(ze::FadeTo::create(maskDuration_, 0));
    if (onClose_) {
        const DialogCallback callback = onClose_;
        callback(this);
    }
    doCloseHide();
    // -1 stands for the type the dialog was last shown with.
    if (type == -1) type = animationType_;
    if (!hasAnimationType(type)) {
        qxLog("KVModalDialog::close", "no close animation of the type, closed as type 1:", type);
        type = DIALOG_ANI_POP;
    }
    doCloseAnimation(type);
}

void KVModalDialog::doCloseHide() {
    // Both sequences start now and run side by side, so kRemoveDelay counts from the close and not
    // from the hide. Without autoRemove_ the dialog remains a child and can be shown again.
    runAction(ze::Sequence::create(ze::DelayTime::create(kHideDelay), ze::Hide::create()));
    if (autoRemove_) runAction(ze::Sequence::create(ze::DelayTime::create(kRemoveDelay), ze::RemoveSelf::create()));
}

void KVModalDialog::doCloseAnimation(int type) { runBaseCloseAnimation(type, nullptr); }

void KVModalDialog::runBaseCloseAnimation(int type, const std::function<void()>& done) {
    // When a dialog is closed while still appearing, this also drops the pending onDialogShown()
    // call.
    content_->stopAllActionsByTag(kTagDialogAnimation);
    const float s = savedScale();
    switch (type) {
    case DIALOG_ANI_POP:
        // At a saved scale of 1 the content swells to 1.3, shrinks to 0.1 and is hidden after 0.4
        // seconds.
        contentBase_->runActionFadeOut(0.2f, 0.2f, false, 0, false);
        runContentSequence(
            {ze::ScaleTo::create(0.2f, s * 1.3f), ze::ScaleTo::create(0.2f, s * 0.1f), ze::Hide::create()}, done);
        break;
    case DIALOG_ANI_FADE_SCALE:
        contentBase_->runActionFadeOut(0.2f, 0.3f, false, 0, false);
        // The scale goes to 0.5 itself, not to s x 0.5.
        runContentSequence(
            {ze::Spawn::create(ze::FadeOut::create(0.5f), ze::EaseBackIn::create(ze::ScaleTo::create(0.5f, 0.5f))),
             ze::Hide::create()},
            done);
        break;
    default:
        break;
    }
}

// --- Back key, outside click and touches --------------------------------------------------

void KVModalDialog::invokeOrClose() {
    // The back key and an outside click act as a press on the content's own button, so its handler
    // decides what happens. TAG_BACK takes precedence over TAG_CLOSE.
    ze::Node* button = QXUtils::findChildByTag(content_, TAG_BACK);
    if (!button) button = QXUtils::findChildByTag(content_, TAG_CLOSE);
    QXBase* base = QXBase::convertToQXBase(button);
    if (!base || !base->getOnClick()) {
        close(-1);
        return;
    }
    // A disabled or hidden button blocks the request; there is no fallback to close() here.
    if (!base->isEnabled() || !QXUtils::isVisibleInParent(button)) return;
    // The handler may remove the dialog along with the button, so the button is held and the
    // handler copied for the length of the call.
    ze::RefPtr<ze::Node> keep(button);
    const QXTouchHandler handler = base->getOnClick();
    // No touch lies behind this call, so handlers of back and close buttons must cope with a null
    // event.
    handler(button, nullptr);
}

bool KVModalDialog::touchBegan(ze::Touch* touch, ze::Event* event) {
    if (!isVisible() || !isEnabled()) return false;
    // Touches on the content are declined here, so they never count as clicks outside; those
    // beside it go on to the layer and its click handler.
    if (contentBase_->containsTouchLocation(touch)) return false;
    return QXLayer::touchBegan(touch, event);
}
