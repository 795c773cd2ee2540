/*
 * Runs an interval action on curved time: each update sends t through the curve and passes the
 * result to the inner action. The wrapper takes the inner action's duration at set-up and reads it
 * again after the start and each update. Starting must come before updating, since started_ gates
 * both update and the inner stop. Clones and reverses first clone or reverse the inner action,
 * then build a new wrapper around it, giving null when either step fails.
 */
#include "engine/scene/actions/EaseActions.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/actions/CompositeActions.h"

namespace ze {

namespace {

// Builds T, runs initWithAction(args...), autoreleases it; null when set-up fails.
template <class T, class... Args>
T* createEase(Args... args) {
    T* object = new (std::nothrow) T();
    // A failed allocation is null and skips set-up; a refused action is deleted before
    // autorelease, so no pool holds a dead object. The arguments must fit the initWithAction that
    // T sees, as the rate and elastic versions hide the one-argument one.
    if (object && object->initWithAction(args...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace

// --- ActionEase ------------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        ZE_LOG("ActionEase: null action");
        return false;
    }
    // A curve needs an end to map t = 1 onto, which an endless action lacks.
    if (dynamic_cast<RepeatForever*>(action)) {
        ZE_LOG("ActionEase: an action repeated forever cannot be eased");
        return false;
    }
    inner_ = action;
    return ActionInterval::initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Set before the inner start, so a stop() called from within that start still reaches the
    // inner action.
    started_ = true;
    inner_->startWithTarget(target);
    // The inner action may draw its duration as it starts, so the value from set-up can be stale
    // by now.
    setDuration(inner_->getDuration());
}

void ActionEase::stop() {
    if (started_) {
        // Cleared first, so a nested or second stop() does not stop the inner action twice.
        started_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (!started_) return;
    inner_->update(easedTime(t));
    // An inner sequence can change length midway, when a child with a random delay begins; copying
    // keeps both durations equal.
    setDuration(inner_->getDuration());
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    if (!ActionEase::initWithAction(action)) return false;
    rate_ = rate;
    return true;
}

// --- Rate curves -----------------------------------------------------------------

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return createEase<EaseIn>(action, rate); }
// The clone takes the current rate_, so a change made through setRate carries over, but it is not
// started.
EaseIn* EaseIn::clone() const {
    ActionInterval* c = inner_->clone();
    return c ? EaseIn::create(c, rate_) : nullptr;
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return createEase<EaseOut>(action, rate); }
EaseOut* EaseOut::clone() const {
    ActionInterval* c = inner_->clone();
    return c ? EaseOut::create(c, rate_) : nullptr;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) { return createEase<EaseInOut>(action, rate); }
EaseInOut* EaseInOut::clone() const {
    ActionInterval* c = inner_->clone();
    return c ? EaseInOut::create(c, rate_) : nullptr;
}
// The curve is its own mirror, so the rate stays: with rate 2, f(0.25) = 0.125 and 1 - f(0.75) = 1
// - 0.875 = 0.125.
EaseInOut* EaseInOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseInOut::create(r, rate_) : nullptr;
}

// --- Fixed curves ----------------------------------------------------------------

#define ZE_DEFINE_EASE_ACTION(Name, Reverse)                      \
    Name* Name::create(ActionInterval* action) { return createEase<Name>(action); } \
    Name* Name::clone() const {                                   \
        ActionInterval* c = inner_->clone();                      \
        return c ? Name::create(c) : nullptr;                     \
    }                                                             \
    ActionEase* Name::reverse() const {                           \
        ActionInterval* r = inner_->reverse();                    \
        return r ? Reverse::create(r) : nullptr;                  \
    }

// The second name is the class reverse() builds, so in and out must name each other and in-out
// itself. Quadratic in gives 0.0625 at 0.25; quadratic out gives 0.9375 at 0.75, which is 1 -
// 0.0625.
ZE_DEFINE_EASE_ACTION(EaseSineIn, EaseSineOut)
ZE_DEFINE_EASE_ACTION(EaseSineOut, EaseSineIn)
ZE_DEFINE_EASE_ACTION(EaseSineInOut, EaseSineInOut)
ZE_DEFINE_EASE_ACTION(EaseQuadraticIn, EaseQuadraticOut)
ZE_DEFINE_EASE_ACTION(EaseQuadraticOut, EaseQuadraticIn)
ZE_DEFINE_EASE_ACTION(EaseQuadraticInOut, EaseQuadraticInOut)
ZE_DEFINE_EASE_ACTION(EaseCubicIn, EaseCubicOut)
ZE_DEFINE_EASE_ACTION(EaseCubicOut, EaseCubicIn)
ZE_DEFINE_EASE_ACTION(EaseCubicInOut, EaseCubicInOut)
ZE_DEFINE_EASE_ACTION(EaseQuarticIn, EaseQuarticOut)
ZE_DEFINE_EASE_ACTION(EaseQuarticOut, EaseQuarticIn)
ZE_DEFINE_EASE_ACTION(EaseQuarticInOut, EaseQuarticInOut)
ZE_DEFINE_EASE_ACTION(EaseQuinticIn, EaseQuinticOut)
ZE_DEFINE_EASE_ACTION(EaseQuinticOut, EaseQuinticIn)
ZE_DEFINE_EASE_ACTION(EaseQuinticInOut, EaseQuinticInOut)
ZE_DEFINE_EASE_ACTION(EaseExponentialIn, EaseExponentialOut)
ZE_DEFINE_EASE_ACTION(EaseExponentialOut, EaseExponentialIn)
ZE_DEFINE_EASE_ACTION(EaseExponentialInOut, EaseExponentialInOut)
ZE_DEFINE_EASE_ACTION(EaseCircleIn, EaseCircleOut)
ZE_DEFINE_EASE_ACTION(EaseCircleOut, EaseCircleIn)
ZE_DEFINE_EASE_ACTION(EaseCircleInOut, EaseCircleInOut)
ZE_DEFINE_EASE_ACTION(EaseBackIn, EaseBackOut)
ZE_DEFINE_EASE_ACTION(EaseBackOut, EaseBackIn)
ZE_DEFINE_EASE_ACTION(EaseBackInOut, EaseBackInOut)
ZE_DEFINE_EASE_ACTION(EaseBounceIn, EaseBounceOut)
ZE_DEFINE_EASE_ACTION(EaseBounceOut, EaseBounceIn)
ZE_DEFINE_EASE_ACTION(EaseBounceInOut, EaseBounceInOut)

#undef ZE_DEFINE_EASE_ACTION

// --- Elastic ---------------------------------------------------------------------

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    if (!ActionEase::initWithAction(action)) return false;
    // Stored as given: a period of zero or less still shows in getPeriod, and the curve functions
    // use the default in its place at each call.
    period_ = period;
    return true;
}

// Both clone and reverse hand on period_, so a period set later with setPeriod survives.
#define ZE_DEFINE_ELASTIC_ACTION(Name, Reverse)                                          \
    Name* Name::create(ActionInterval* action, float period) { return createEase<Name>(action, period); } \
    Name* Name::clone() const {                                                          \
        ActionInterval* c = inner_->clone();                                             \
        return c ? Name::create(c, period_) : nullptr;                                   \
    }                                                                                    \
    EaseElastic* Name::reverse() const {                                                 \
        ActionInterval* r = inner_->reverse();                                           \
        return r ? Reverse::create(r, period_) : nullptr;                                \
    }

ZE_DEFINE_ELASTIC_ACTION(EaseElasticIn, EaseElasticOut)
ZE_DEFINE_ELASTIC_ACTION(EaseElasticOut, EaseElasticIn)
ZE_DEFINE_ELASTIC_ACTION(EaseElasticInOut, EaseElasticInOut)

#undef ZE_DEFINE_ELASTIC_ACTION

// --- Custom Bezier curve ---------------------------------------------------------

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) { return createEase<EaseBezierAction>(action); }

void EaseBezierAction::setBezierParameters(float p0, float p1, float p2, float p3) {
    p0_ = p0;
    p1_ = p1;
    p2_ = p2;
    p3_ = p3;
}

// Unlike the curves of Ease.h, the ends are not pinned: t = 0 gives p0_ and t = 1 gives p3_, so
// p3_ = 0.5 leaves the inner action half way.
float EaseBezierAction::easedTime(float t) const { return bezierCubic(p0_, p1_, p2_, p3_, t); }

EaseBezierAction* EaseBezierAction::clone() const {
    ActionInterval* c = inner_->clone();
    EaseBezierAction* e = c ? EaseBezierAction::create(c) : nullptr;
    // create leaves the straight-line defaults, so the values are copied afterwards.
    if (e) e->setBezierParameters(p0_, p1_, p2_, p3_);
    return e;
}

EaseBezierAction* EaseBezierAction::reverse() const {
    // Played backwards, the curve becomes 1 - f(1 - t).
    ActionInterval* r = inner_->reverse();
    EaseBezierAction* e = r ? EaseBezierAction::create(r) : nullptr;
    // The values swap ends and are taken from 1: (0, 0.1, 0.5, 1) becomes (0, 0.5, 0.9, 1).
    if (e) e->setBezierParameters(1 - p3_, 1 - p2_, 1 - p1_, 1 - p0_);
    return e;
}

} // namespace ze
