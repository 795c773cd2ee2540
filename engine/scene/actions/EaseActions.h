#pragma once
// Ease actions: an interval action played with its time bent by an easing
// curve (Ease.h). The eased time may leave [0, 1] (elastic, back); the inner
// action receives it as it is. Reverses are the exact time-reversal: an in
// curve reverses to the matching out curve, in-out to itself; the plain rate
// in and out curves have no exact reverse and answer null.

#include "engine/base/Ref.h"
#include "engine/scene/Action.h"
#include "engine/scene/actions/Ease.h"

namespace ze {

class ActionEase : public ActionInterval {
public:
    bool initWithAction(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionEase* clone() const override = 0;
    ActionInterval* getInnerAction() const { return inner_.get(); }

    // The curve applied to t.
    virtual float easedTime(float t) const = 0;

protected:
    RefPtr<ActionInterval> inner_;
    bool started_ = false;
};

// Curves with a rate: in t^rate, out t^(1/rate), in-out both halves.
class EaseRateAction : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float rate);
    float getRate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }

protected:
    float rate_ = 2;
};

class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    float easedTime(float t) const override { return ease::rateIn(t, rate_); }
};

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    float easedTime(float t) const override { return ease::rateOut(t, rate_); }
};

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    EaseInOut* reverse() const override;
    float easedTime(float t) const override { return ease::rateInOut(t, rate_); }
};

// One class per fixed curve: create(action), clone, reverse.
#define ZE_DECLARE_EASE_ACTION(Name, function)                                  \
    class Name : public ActionEase {                                            \
    public:                                                                     \
        static Name* create(ActionInterval* action);                            \
        Name* clone() const override;                                           \
        ActionEase* reverse() const override;                                   \
        float easedTime(float t) const override { return ease::function(t); }  \
    };

ZE_DECLARE_EASE_ACTION(EaseSineIn, sineIn)
ZE_DECLARE_EASE_ACTION(EaseSineOut, sineOut)
ZE_DECLARE_EASE_ACTION(EaseSineInOut, sineInOut)
ZE_DECLARE_EASE_ACTION(EaseQuadraticIn, quadIn)
ZE_DECLARE_EASE_ACTION(EaseQuadraticOut, quadOut)
ZE_DECLARE_EASE_ACTION(EaseQuadraticInOut, quadInOut)
ZE_DECLARE_EASE_ACTION(EaseCubicIn, cubicIn)
ZE_DECLARE_EASE_ACTION(EaseCubicOut, cubicOut)
ZE_DECLARE_EASE_ACTION(EaseCubicInOut, cubicInOut)
ZE_DECLARE_EASE_ACTION(EaseQuarticIn, quartIn)
ZE_DECLARE_EASE_ACTION(EaseQuarticOut, quartOut)
ZE_DECLARE_EASE_ACTION(EaseQuarticInOut, quartInOut)
ZE_DECLARE_EASE_ACTION(EaseQuinticIn, quintIn)
ZE_DECLARE_EASE_ACTION(EaseQuinticOut, quintOut)
ZE_DECLARE_EASE_ACTION(EaseQuinticInOut, quintInOut)
ZE_DECLARE_EASE_ACTION(EaseExponentialIn, expoIn)
ZE_DECLARE_EASE_ACTION(EaseExponentialOut, expoOut)
ZE_DECLARE_EASE_ACTION(EaseExponentialInOut, expoInOut)
ZE_DECLARE_EASE_ACTION(EaseCircleIn, circleIn)
ZE_DECLARE_EASE_ACTION(EaseCircleOut, circleOut)
ZE_DECLARE_EASE_ACTION(EaseCircleInOut, circleInOut)
ZE_DECLARE_EASE_ACTION(EaseBackIn, backIn)
ZE_DECLARE_EASE_ACTION(EaseBackOut, backOut)
ZE_DECLARE_EASE_ACTION(EaseBackInOut, backInOut)
ZE_DECLARE_EASE_ACTION(EaseBounceIn, bounceIn)
ZE_DECLARE_EASE_ACTION(EaseBounceOut, bounceOut)
ZE_DECLARE_EASE_ACTION(EaseBounceInOut, bounceInOut)

#undef ZE_DECLARE_EASE_ACTION

// Elastic curves with a period (default 0.3).
class EaseElastic : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period);
    float getPeriod() const { return period_; }
    void setPeriod(float period) { period_ = period; }

protected:
    float period_ = ease::kDefaultElasticPeriod;
};

class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = ease::kDefaultElasticPeriod);
    EaseElasticIn* clone() const override;
    EaseElastic* reverse() const override;
    float easedTime(float t) const override { return ease::elasticIn(t, period_); }
};

class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = ease::kDefaultElasticPeriod);
    EaseElasticOut* clone() const override;
    EaseElastic* reverse() const override;
    float easedTime(float t) const override { return ease::elasticOut(t, period_); }
};

class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = ease::kDefaultElasticPeriod);
    EaseElasticInOut* clone() const override;
    EaseElastic* reverse() const override;
    float easedTime(float t) const override { return ease::elasticInOut(t, period_); }
};

// A custom curve: the eased time is the cubic Bezier of the four values p0..p3
// at t. The default values (0, 1/3, 2/3, 1) give the straight line.
class EaseBezierAction : public ActionEase {
public:
    static EaseBezierAction* create(ActionInterval* action);
    void setBezierParameters(float p0, float p1, float p2, float p3);
    EaseBezierAction* clone() const override;
    EaseBezierAction* reverse() const override;
    float easedTime(float t) const override;

protected:
    float p0_ = 0, p1_ = 1.0f / 3.0f, p2_ = 2.0f / 3.0f, p3_ = 1;
};

} // namespace ze
