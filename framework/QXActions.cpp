// The framework's instant actions and its random delay.
#include "framework/QXActions.h"

#include <cmath>
#include <limits>

#include "engine/base/Random.h"
#include "engine/scene/Node.h"
#include "framework/QXBase.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"

QXActionShow* QXActionShow::create(ze::Node* node) { return ze::createObject<QXActionShow>(node); }

bool QXActionShow::init(ze::Node* node) {
    node_ = node;
    return true;
}

void QXActionShow::update(float) {
    if (ze::Node* node = node_.get()) node->setVisible(true);
}

QXActionShow* QXActionShow::clone() const { return create(node_.get()); }

QXActionHide* QXActionHide::create(ze::Node* node) { return ze::createObject<QXActionHide>(node); }

bool QXActionHide::init(ze::Node* node) {
    node_ = node;
    return true;
}

void QXActionHide::update(float) {
    if (ze::Node* node = node_.get()) node->setVisible(false);
}

QXActionHide* QXActionHide::clone() const { return create(node_.get()); }

QXActionSetZOrder* QXActionSetZOrder::create(int z) { return ze::createObject<QXActionSetZOrder>(z); }

bool QXActionSetZOrder::init(int z) {
    z_ = z;
    return true;
}

void QXActionSetZOrder::update(float) {
    if (target_) target_->setLocalZOrder(z_);
}

QXActionSetZOrder* QXActionSetZOrder::clone() const { return create(z_); }

QXActionSetEnabled* QXActionSetEnabled::create(bool enabled, bool recursive) {
    return ze::createObject<QXActionSetEnabled>(enabled, recursive);
}

bool QXActionSetEnabled::init(bool enabled, bool recursive) {
    enabled_ = enabled;
    recursive_ = recursive;
    return true;
}

void QXActionSetEnabled::update(float) {
    if (QXBase* base = QXBase::convertToQXBase(target_)) base->setEnabled(enabled_, recursive_);
}

QXActionSetEnabled* QXActionSetEnabled::clone() const { return create(enabled_, recursive_); }

QXActionSetUserTag* QXActionSetUserTag::create(float tag) { return ze::createObject<QXActionSetUserTag>(tag); }

bool QXActionSetUserTag::init(float tag) {
    tag_ = tag;
    return true;
}

void QXActionSetUserTag::update(float) {
    if (QXBase* base = QXBase::convertToQXBase(target_)) base->setUserTag(tag_);
}

QXActionSetUserTag* QXActionSetUserTag::clone() const { return create(tag_); }

QXActionStopEffect* QXActionStopEffect::create(unsigned effectId) {
    return ze::createObject<QXActionStopEffect>(effectId);
}

bool QXActionStopEffect::init(unsigned effectId) {
    effectId_ = effectId;
    return true;
}

void QXActionStopEffect::update(float) { QXUtils::stopEffect(static_cast<int>(effectId_)); }

QXActionStopEffect* QXActionStopEffect::clone() const { return create(effectId_); }

QXActionDelayTimeRandom* QXActionDelayTimeRandom::create(float min, float max) {
    return ze::createObject<QXActionDelayTimeRandom>(min, max);
}

bool QXActionDelayTimeRandom::init(float min, float max) {
    // A bound that is not finite would make the wait, and every sequence that
    // holds it, endless or not a number: such a minimum counts as 0, such a
    // maximum as no span.
    if (!std::isfinite(min)) {
        qxLog("QXActionDelayTimeRandom", "minimum is not finite, 0 taken");
        min = 0;
    }
    if (!std::isfinite(max)) {
        qxLog("QXActionDelayTimeRandom", "maximum is not finite, the minimum taken");
        max = min;
    }
    min_ = min;
    max_ = max;
    return initWithDuration(draw());
}

float QXActionDelayTimeRandom::draw() const {
    const double span = (static_cast<double>(max_) - min_) * 10000.0;
    // Without a span (max <= min) the wait is min.
    if (!(span >= 1.0)) return min_;
    const double steps = std::trunc(span);
    // Spans of more steps than randomInt can count (over about 214,748 s) draw
    // their step from a uniform fraction instead.
    const double step = steps <= std::numeric_limits<int>::max()
                            ? QXUtils::randomInt(static_cast<int>(steps))
                            : std::floor(ze::Random::instance().uniform01() * steps);
    const float wait = static_cast<float>(min_ + step / 10000.0);
    // The float nearest to a wait just below max may be max itself.
    return wait < max_ ? wait : std::nextafter(max_, min_);
}

void QXActionDelayTimeRandom::startWithTarget(ze::Node* target) {
    setDuration(draw());
    ze::DelayTime::startWithTarget(target);
}

QXActionDelayTimeRandom* QXActionDelayTimeRandom::clone() const { return create(min_, max_); }
