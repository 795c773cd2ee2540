// The framework's instant actions and its random delay.
#include "framework/QXActions.h"

#include <cmath>

#include "engine/scene/Node.h"
#include "framework/QXBase.h"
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
    min_ = min;
    max_ = max;
    return initWithDuration(draw());
}

float QXActionDelayTimeRandom::draw() const {
    const double span = (static_cast<double>(max_) - min_) * 10000.0;
    // Without a span (max <= min) the wait is min.
    const int steps = span >= 1.0 ? static_cast<int>(std::trunc(span)) : 0;
    return static_cast<float>(min_ + QXUtils::randomInt(steps) / 10000.0);
}

void QXActionDelayTimeRandom::startWithTarget(ze::Node* target) {
    setDuration(draw());
    ze::DelayTime::startWithTarget(target);
}

QXActionDelayTimeRandom* QXActionDelayTimeRandom::clone() const { return create(min_, max_); }
