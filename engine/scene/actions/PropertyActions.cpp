/*
 * Changes a node's scale, rotation, opacity, colour, visibility or percentage over time. init
 * stores the goal, startWithTarget reads the value to begin from where one is needed, and update
 * computes each step from those stored values rather than from the node's current one. Because of
 * that, two actions on the same property do not add up: the later write wins. The "to" kinds
 * assign their goal directly at t = 1. Percentage actions also need a target that implements
 * ProgressTarget, and do nothing on others.
 */
#include "engine/scene/actions/PropertyActions.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionSupport.h"
#include "engine/scene/actions/ActionTargets.h"

namespace ze {

namespace {

// t may lie outside 0 to 1, which then extrapolates. At t = 1 rounding in a + (b - a) can miss b
// slightly, which is why callers handle that step separately.
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Rounds to the nearest integer before limiting the range, so 127.5 gives 128. The limits matter
// when a blend overshoots: 260 would otherwise wrap to 4 in the cast, and a slightly negative
// value would become nearly 255.
inline uint8_t toByte(float v) {
    long r = std::lround(v);
    return static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
}

inline void setRotationOf(Node* target, float x, float y) {
    // The exact comparison holds up during a turn: axes with equal starts and equal differences go
    // through the same arithmetic and stay equal, so they keep using setRotation.
    if (x == y) {
        target->setRotation(x);
    } else {
        target->setRotationSkewX(x);
        target->setRotationSkewY(y);
    }
}

// The difference normalised into (-180, 180].
inline float shortestTurn(float from, float to) {
    // fmod leaves a value strictly between -360 and 360, so one correction by a full turn is
    // enough. From 350 to 10 the difference is -340, which becomes 20; from 10 to 350 it is 340,
    // which becomes -20. A half turn comes out as +180 in either direction.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    else if (d <= -180.0f) d += 360.0f;
    return d;
}

} // namespace

// --- ScaleTo / ScaleBy -----------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return detail::createInterval<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    endX_ = scaleX;
    endY_ = scaleY;
    return true;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Read at each start, so a rerun blends from the scale the node has by then.
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) target_->setScale(endX_, endY_);
    else target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }
ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return detail::createInterval<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::initWithDuration(float duration, float factorX, float factorY) {
    // The base stores the factors as end scales for the moment; startWithTarget replaces them with
    // real ones. update is inherited from ScaleTo and knows nothing of factors.
    if (!ScaleTo::initWithDuration(duration, factorX, factorY)) return false;
    factorX_ = factorX;
    factorY_ = factorY;
    return true;
}

void ScaleBy::startWithTarget(Node* target) {
    // The base must read the start scale before it is multiplied. A start of 1.5 with factor 2
    // ends at 3. Since the end is worked out again at each start, repeated runs compound: 1, 2, 4.
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// Copies the factors, because endX_ and endY_ hold absolute scales once the action has started.
ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, factorX_, factorY_); }

ScaleBy* ScaleBy::reverse() const {
    // A zero factor would divide by zero below. The null result has to be checked by the caller;
    // otherwise factor 4 reverses to 0.25.
    if (factorX_ == 0 || factorY_ == 0) {
        ZE_LOG("ScaleBy::reverse: a zero factor has no reverse");
        return nullptr;
    }
    return ScaleBy::create(duration_, 1.0f / factorX_, 1.0f / factorY_);
}

// --- RotateTo / RotateBy ---------------------------------------------------------

RotateTo* RotateTo::create(float duration, float angle) { return create(duration, angle, angle); }
RotateTo* RotateTo::create(float duration, float angleX, float angleY) {
    return detail::createInterval<RotateTo>(duration, angleX, angleY);
}

bool RotateTo::initWithDuration(float duration, float angleX, float angleY) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    dstX_ = angleX;
    dstY_ = angleY;
    return true;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startX_ = target->getRotationSkewX();
    startY_ = target->getRotationSkewY();
    // The turn is fixed here once; update only takes a share of it, so the direction cannot change
    // midway.
    diffX_ = shortestTurn(startX_, dstX_);
    diffY_ = shortestTurn(startY_, dstY_);
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The last step may write a different number for the same orientation. Turning from 350 to 10
    // climbs towards 370, and the end then sets 10, which keeps the stored angle from growing over
    // repeated turns.
    if (t == 1.0f) setRotationOf(target_, dstX_, dstY_);
    else setRotationOf(target_, startX_ + diffX_ * t, startY_ + diffY_ * t);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, dstX_, dstY_); }

RotateBy* RotateBy::create(float duration, float angle) { return create(duration, angle, angle); }
RotateBy* RotateBy::create(float duration, float angleX, float angleY) {
    return detail::createInterval<RotateBy>(duration, angleX, angleY);
}

bool RotateBy::initWithDuration(float duration, float angleX, float angleY) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    deltaX_ = angleX;
    deltaY_ = angleY;
    return true;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Unlike RotateTo, the angle is not normalised: 720 makes two full turns, and the node's
    // rotation value ends 720 higher.
    startX_ = target->getRotationSkewX();
    startY_ = target->getRotationSkewY();
}

void RotateBy::update(float t) {
    if (!target_) return;
    if (t == 1.0f) setRotationOf(target_, startX_ + deltaX_, startY_ + deltaY_);
    else setRotationOf(target_, startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, deltaX_, deltaY_); }
RotateBy* RotateBy::reverse() const { return RotateBy::create(duration_, -deltaX_, -deltaY_); }

// --- FadeTo / FadeIn / FadeOut ---------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return detail::createInterval<FadeTo>(duration, opacity); }

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    to_ = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // The bytes are blended as floats, so fading down works as well: from 200 to 100, t = 0.5
    // gives 150. At t = 1 to_ is used unblended.
    target_->setOpacity(t == 1.0f ? to_ : toByte(lerp(from_, to_, t)));
}

FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

// Only the goal is fixed; the fade begins at the node's present opacity, so a node already at 255
// shows no change.
FadeIn* FadeIn::create(float duration) { return detail::createInterval<FadeIn>(duration, uint8_t(255)); }
FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }
// Fades to 0, not back to the opacity the node had before the fade in.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) { return detail::createInterval<FadeOut>(duration, uint8_t(0)); }
FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// --- TintTo / TintBy -------------------------------------------------------------

TintTo* TintTo::create(float duration, const Color3B& color) { return detail::createInterval<TintTo>(duration, color); }

bool TintTo::initWithDuration(float duration, const Color3B& color) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    to_ = color;
    return true;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setColor(to_);
        return;
    }
    // Each channel is blended, rounded and limited on its own.
    target_->setColor(
        Color3B(toByte(lerp(from_.r, to_.r, t)), toByte(lerp(from_.g, to_.g, t)), toByte(lerp(from_.b, to_.b, t))));
}

TintTo* TintTo::clone() const { return TintTo::create(duration_, to_); }

TintBy* TintBy::create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB) {
    return detail::createInterval<TintBy>(duration, deltaR, deltaG, deltaB);
}

bool TintBy::initWithDuration(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB) {
    // The deltas are signed 16-bit values because a channel may need to drop by as much as 255,
    // which a byte could not express.
    if (!ActionInterval::initWithDuration(duration)) return false;
    deltaR_ = deltaR;
    deltaG_ = deltaG;
    deltaB_ = deltaB;
    return true;
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    // Each step starts from from_, so limiting one step does not affect the next. A channel at 200
    // with delta 100 reaches 250 at t = 0.5 and stays at 255 from about t = 0.55 on.
    target_->setColor(Color3B(toByte(from_.r + deltaR_ * t), toByte(from_.g + deltaG_ * t),
                              toByte(from_.b + deltaB_ * t)));
}

TintBy* TintBy::clone() const { return TintBy::create(duration_, deltaR_, deltaG_, deltaB_); }
// Negation promotes to int, hence the casts back. The reverse restores the colour only if no
// channel hit a limit: 200 + 100 stops at 255, and taking 100 off gives 155.
TintBy* TintBy::reverse() const {
    return TintBy::create(duration_, static_cast<int16_t>(-deltaR_), static_cast<int16_t>(-deltaG_),
                          static_cast<int16_t>(-deltaB_));
}

// --- Blink -----------------------------------------------------------------------

Blink* Blink::create(float duration, int blinks) { return detail::createInterval<Blink>(duration, blinks); }

bool Blink::initWithDuration(float duration, int blinks) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    blinks_ = blinks < 0 ? 0 : blinks;
    return true;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Must be saved before the first update, which may hide the node.
    if (target) originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // An action stopped during a hidden phase would otherwise leave the node invisible. This comes
    // before the base call because it needs target_.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    // Uses >= where other actions test for exactly 1, so a t beyond the end does not begin another
    // hidden phase. With zero blinks the node keeps its original visibility throughout.
    if (t >= 1.0f || blinks_ == 0) {
        target_->setVisible(originalVisible_);
        return;
    }
    // The fractional part is the position within the current blink. With 2 blinks, t = 0.3 gives
    // 0.6 and the node is shown; t = 0.6 gives 0.2 and it is hidden. A node that was hidden at the
    // start is also shown in the second halves.
    float phase = std::fmod(t * static_cast<float>(blinks_), 1.0f);
    target_->setVisible(phase >= 0.5f);
}

Blink* Blink::clone() const { return Blink::create(duration_, blinks_); }

// --- DelayTime -------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return detail::createInterval<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }
// Waiting is the same in both directions, so the reverse is a delay of equal length.
DelayTime* DelayTime::reverse() const { return DelayTime::create(duration_); }

// --- ProgressTo / ProgressFromTo -------------------------------------------------

namespace {

// Casts the node to ProgressTarget and logs under the name in who if it does not implement it. A
// null target returns null without a message.
ProgressTarget* progressTargetOf(Node* target, const char* who) {
    auto* p = dynamic_cast<ProgressTarget*>(target);
    if (target && !p) ZE_LOG("%s: the target has no percentage; nothing happens", who);
    return p;
}

} // namespace

ProgressTo* ProgressTo::create(float duration, float percentage) {
    return detail::createInterval<ProgressTo>(duration, percentage);
}

bool ProgressTo::initWithDuration(float duration, float percentage) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    to_ = percentage;
    return true;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // If the target has no percentage, from_ keeps its earlier value, which does no harm because
    // update skips that target too.
    if (ProgressTarget* p = progressTargetOf(target, "ProgressTo")) from_ = p->getPercentage();
}

void ProgressTo::update(float t) {
    // The cast is repeated at each step instead of keeping a second pointer beside target_. The
    // percentage is passed on without limiting, so an overshooting t can go past to_.
    if (auto* p = dynamic_cast<ProgressTarget*>(target_)) p->setPercentage(t == 1.0f ? to_ : lerp(from_, to_, t));
}

ProgressTo* ProgressTo::clone() const { return ProgressTo::create(duration_, to_); }

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return detail::createInterval<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    from_ = fromPercentage;
    to_ = toPercentage;
    return true;
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Called only for its warning. The start value comes from create, so the first update jumps to
    // a percentage near from_ whatever the node showed before.
    progressTargetOf(target, "ProgressFromTo");
}

void ProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTarget*>(target_)) p->setPercentage(t == 1.0f ? to_ : lerp(from_, to_, t));
}

ProgressFromTo* ProgressFromTo::clone() const { return ProgressFromTo::create(duration_, from_, to_); }
// Both ends are known in advance, so swapping them is enough; ProgressTo learns its start only
// when it runs.
ProgressFromTo* ProgressFromTo::reverse() const { return ProgressFromTo::create(duration_, to_, from_); }

} // namespace ze
