// QXButton: idle, click, press-in and jump animations, the click sound and the title.
#include "framework/QXButton.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXUtils.h"

// Gives an image button its animations, click sound and centred title. Each animation runs as an
// action under its own tag, so starting one can stop another that would change the same scale. The
// scale saved when the entrance transition finishes is the base of the scaling steps, so it has to
// be stored before any of them starts. A click passes through the optional bounce, then the sound,
// then the base class, while press-in handling follows touch begin, move and end through pressed_.
// The title setters share one label.
QXButton::ClickAniType QXButton::s_defaultClickAniType = QXButton::ClickAniType::None;
QXButton::NormalAniType QXButton::s_defaultNormalAniType = QXButton::NormalAniType::None;
std::string QXButton::s_defaultClickSoundName;

namespace {

ze::FiniteTimeAction* scaleTo(float duration, float s) { return ze::ScaleTo::create(duration, s); }
ze::FiniteTimeAction* scaleTo(float duration, float sx, float sy) { return ze::ScaleTo::create(duration, sx, sy); }

// s x 1.2, s, s x 1.15, s, s x 1.1, s: each 0.1 s.
std::vector<ze::FiniteTimeAction*> bounceSteps(float s) {
    // With s = 2 the button goes 2.4, 2, 2.3, 2, 2.2, 2 in 0.6 s. The last step lands on s
    // exactly, so repeated bounces do not drift.
    return {scaleTo(0.1f, s * 1.2f), scaleTo(0.1f, s), scaleTo(0.1f, s * 1.15f),
            scaleTo(0.1f, s),        scaleTo(0.1f, s * 1.1f), scaleTo(0.1f, s)};
}

ze::Action* tagged(ze::Action* action, int tag) {
    action->setTag(tag);
    return action;
}

} // namespace

QXButton::QXButton()
    : clickAniType_(s_defaultClickAniType),
      normalAniType_(s_defaultNormalAniType),
      clickSoundName_(s_defaultClickSoundName) {
    keepContentSize(true);
}

QXButton::~QXButton() = default;

QXButton* QXButton::create() { return ze::createObject<QXButton>(); }

QXButton* QXButton::create(const std::string& file) {
    // Until autorelease() the object belongs to this function, so a failed load has to delete it
    // here.
    auto* button = new (std::nothrow) QXButton();
    if (!button) return nullptr;
    if (!button->initWithFile(file, true)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

void QXButton::setClickAniType(ClickAniType type) {
    clickAniType_ = type;
    // A press-in button is made movable although it stays put: doEventWillMoveTo tracks the finger
    // and then refuses the move. Off the stage this is left to onEnterTransitionDidFinish.
    if (type == ClickAniType::Press && isRunning()) setMoveAble(true);
}

void QXButton::setNormalAniType(NormalAniType type) {
    normalAniType_ = type;
    // Before the button runs there may be no saved scale yet; onEnterTransitionDidFinish starts
    // the chosen animation then.
    if (isRunning()) playNormalAni();
}

void QXButton::onEnterTransitionDidFinish() {
    QXSpriteImageView::onEnterTransitionDidFinish();
    // Must come before playNormalAni, which reads the saved scale.
    saveCurrentScale();
    playNormalAni();
    if (clickAniType_ == ClickAniType::Press) setMoveAble(true);
}

// --- Animations -------------------------------------------------------------------------

void QXButton::playNormalAni() {
    // Stopping first keeps two idle loops from running together, and lets None end the current
    // one.
    stopActionByTag(kTagIdle);
    const float s = getSavedScaleX();
    ze::ActionInterval* pass = nullptr;
    switch (normalAniType_) {
    case NormalAniType::Bounce: {
        // One pass is a 5 s wait plus the 0.6 s bounce, so the button bounces every 5.6 s.
        std::vector<ze::FiniteTimeAction*> steps{ze::DelayTime::create(5.0f)};
        for (ze::FiniteTimeAction* a : bounceSteps(s)) steps.push_back(a);
        pass = ze::Sequence::create(steps);
        break;
    }
    case NormalAniType::Breath:
        pass = ze::Sequence::create(scaleTo(1.0f, s * 0.8f), scaleTo(1.0f, s));
        break;
    case NormalAniType::Squash:
        // The axes take turns: for s = 1 the targets are (0.95, 1), then (1, 0.95).
        pass = ze::Sequence::create(scaleTo(1.0f, s * 0.95f, s), scaleTo(1.0f, s, s * 0.95f));
        break;
    default:
        return;
    }
    runAction(tagged(ze::RepeatForever::create(pass), kTagIdle));
}

bool QXButton::playClickAniScale() {
    // The running action itself is the busy flag: the tag is found until the sequence finishes.
    if (getActionByTag(kTagClickBounce)) return false;
    stopActionByTag(kTagIdle);
    stopActionByTag(kTagJump);
    std::vector<ze::FiniteTimeAction*> steps = bounceSteps(getSavedScaleX());
    // Idle was stopped above because it drives the same scale, so the last step starts it again. A
    // stopped jump is not resumed.
    steps.push_back(ze::CallFunc::create([this] { playNormalAni(); }));
    runAction(tagged(ze::Sequence::create(steps), kTagClickBounce));
    return true;
}

void QXButton::playJumpAni() {
    stopActionByTag(kTagIdle);
    // The offsets run 5, 0, -5, 0, so a hop ends where it began; any remainder would add up under
    // RepeatForever. Three hops of 1.2 s and the 3 s rest make a 6.6 s pass.
    auto* hop = ze::Sequence::create(ze::MoveBy::create(0.3f, ze::Vec2(0, 5)), ze::MoveBy::create(0.3f, ze::Vec2(0, -5)),
                                     ze::MoveBy::create(0.3f, ze::Vec2(0, -5)), ze::MoveBy::create(0.3f, ze::Vec2(0, 5)));
    auto* pass = ze::Sequence::create(ze::Repeat::create(hop, 3), ze::DelayTime::create(3.0f));
    runAction(tagged(ze::RepeatForever::create(pass), kTagJump));
}

void QXButton::runPressIn() {
    const float s = getSavedScaleX();
    stopActionByTag(kTagPressIn);
    // A single step with no way back: the button stays wider and flatter, (1.1, 0.8) for s = 1,
    // until a release animation runs.
    runAction(tagged(scaleTo(0.1f, s * 1.1f, s * 0.8f), kTagPressIn));
}

// --- Touch ------------------------------------------------------------------------------

void QXButton::doEventClick(ze::Node* node, QXTouchEvent* event) {
    // The bounce starts only for the Scale type. If one is already running, the click ends here,
    // with neither sound nor callback.
    if (clickAniType_ == ClickAniType::Scale && !playClickAniScale()) return;
    if (!clickSoundName_.empty()) QXUtils::playEffect(clickSoundName_, false, 1.0f);
    QXSpriteImageView::doEventClick(node, event);
}

bool QXButton::doEventTouchAble(ze::Node* node, QXTouchEvent* event) {
    if (clickAniType_ == ClickAniType::Press) {
        // Idle and release also drive the scale and would pull against the squash.
        stopActionByTag(kTagIdle);
        stopActionByTag(kTagRelease);
        pressed_ = true;
        runPressIn();
    }
    return QXSpriteImageView::doEventTouchAble(node, event);
}

bool QXButton::doEventWillMoveTo(ze::Node* node, QXTouchEvent* event) {
    if (clickAniType_ != ClickAniType::Press) return QXSpriteImageView::doEventWillMoveTo(node, event);
    // pressed_ holds the look last started, so an animation begins only when the finger crosses
    // the edge and not on each move.
    const bool inside = containsTouchLocation(event->touch);
    if (inside && !pressed_) {
        pressed_ = true;
        stopActionByTag(kTagRelease);
        runPressIn();
    } else if (!inside && pressed_) {
        pressed_ = false;
        stopActionByTag(kTagRelease);
        const float s = getSavedScaleX();
        // A fading bounce of 0.6 s: for s = 1 it goes 1.2, 1, 1.12, 1, 1.05, 1.
        runAction(tagged(ze::Sequence::create(scaleTo(0.1f, s * 1.2f), scaleTo(0.1f, s, s), scaleTo(0.1f, s * 1.12f),
                                              scaleTo(0.1f, s), scaleTo(0.1f, s * 1.05f), scaleTo(0.1f, s)),
                         kTagRelease));
    }
    QXSpriteImageView::doEventWillMoveTo(node, event);
    return false;  // a press-in button never follows the finger
}

void QXButton::doEventTouchEnded(ze::Node* node, QXTouchEvent* event) {
    // A finger that slid out has already had its bounce, so only a button still pressed in springs
    // back here.
    if (clickAniType_ == ClickAniType::Press && pressed_) {
        pressed_ = false;
        stopActionByTag(kTagRelease);
        const float s = getSavedScaleX();
        // The steps add up to 0.54 s, after which the callback starts the idle animation again.
        runAction(tagged(ze::Sequence::create(scaleTo(0.07f, s * 1.2f), scaleTo(0.1f, s, s), scaleTo(0.08f, s * 1.1f),
                                              scaleTo(0.1f, s), scaleTo(0.09f, s * 1.05f), scaleTo(0.1f, s),
                                              ze::CallFunc::create([this] { playNormalAni(); })),
                         kTagRelease));
    }
    QXSpriteImageView::doEventTouchEnded(node, event);
}

// --- Title ------------------------------------------------------------------------------

void QXButton::placeLabel(ze::Label* label) {
    label->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    // The centre is worked out once, from the content size at this moment.
    label->setPosition(ze::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    getProtectedNode()->addChild(label, 1);
    titleControl_ = label;
}

void QXButton::checkLabelControl() {
    if (titleControl_) return;
    // This empty label gives the font, colour and size setters something to act on before there is
    // any text.
    ze::Label* label = ze::Label::createWithSystemFont("", "", 12);
    if (!label) return;
    label->setVisible(false);
    placeLabel(label);
}

void QXButton::setTitle(const char* text) {
    checkLabelControl();
    if (!titleControl_) return;
    // A null text counts as empty, which hides the label but keeps it and its style.
    const std::string s = text ? text : "";
    titleControl_->setString(s);
    titleControl_->setVisible(!s.empty());
}

void QXButton::setTitle(const std::string& text, const std::string& fontFile, float size, const ze::Color3B& color) {
    // This overload only creates the label. Once there is one, text is changed through
    // setTitle(const char*).
    if (titleControl_) return;
    ze::Label* label = ze::Label::createWithTTF(text, fontFile, size, ze::Size(), ze::TextHAlignment::LEFT,
                                                ze::TextVAlignment::TOP);
    // titleControl_ stays null after a failed load, so a later call can try another font.
    if (!label) {
        ze::logWrite(ze::LogLevel::Debug, "QXUtils", "%s: %s", "setTitle", ("cannot load font " + fontFile).c_str());
        return;
    }
    label->setTextColor(ze::Color4B(color, 255));
    placeLabel(label);
}

void QXButton::setTitleSystemFont(const std::string& text, const std::string& fontName, float size,
                                  const ze::Color3B& color) {
    if (titleControl_) return;
    ze::Label* label = ze::Label::createWithSystemFont(text, fontName, size, ze::Size(), ze::TextHAlignment::LEFT,
                                                       ze::TextVAlignment::TOP);
    if (!label) return;
    label->setTextColor(ze::Color4B(color, 255));
    placeLabel(label);
}

void QXButton::setTitleFont(const std::string& fontFile) {
    checkLabelControl();
    // checkLabelControl can fail to make a label, hence the second test.
    if (titleControl_) titleControl_->setTTFFontFile(fontFile);
}

void QXButton::setTitleColor(const ze::Color3B& color) {
    checkLabelControl();
    if (titleControl_) titleControl_->setTextColor(ze::Color4B(color, 255));
}

void QXButton::setTitleFontSize(float size) {
    checkLabelControl();
    if (titleControl_) titleControl_->setFontSize(size);
}
