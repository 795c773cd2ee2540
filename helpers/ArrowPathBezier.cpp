/*
 * Moves a target along a quadratic curve that is measured from its start, turning it to face each
 * step, and keeps the curve so that a clone can be rebuilt from it.
 */
#include "helpers/ArrowPathBezier.h"

#include <cmath>

#include "engine/scene/Node.h"

ArrowPathBezier* ArrowPathBezier::create(float duration, const _ccQuadBezierConfig& config) {
    ArrowPathBezier* action = new ArrowPathBezier();
    if (!action->initWithDuration(duration, config)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool ArrowPathBezier::initWithDuration(float duration, const _ccQuadBezierConfig& config) {
    if (!ze::ActionInterval::initWithDuration(duration)) return false;
    quad_ = config;
    return true;
}

void ArrowPathBezier::update(float t) {
    if (!target_) return;
    const float a = 2 * t * (1 - t), b = t * t;
    const ze::Vec2 offset(a * quad_.controlPoint.x + b * quad_.endPosition.x,
                          a * quad_.controlPoint.y + b * quad_.endPosition.y);
    const ze::Vec2 current = target_->getPosition();
    // Whatever moved the target since the last update shifts the whole curve: if another action
    // pushed it by (5, 0), the start moves by (5, 0) too, so both moves add up.
    startPosition_ += current - previousPosition_;
    const ze::Vec2 next = startPosition_ + offset;
    target_->setPosition(next);
    previousPosition_ = next;
    // Without a step there is no direction to point along.
    if (t != 0 && next != current)
        target_->setRotation(-std::atan2(current.y - next.y, current.x - next.x) * 57.29578f);
}

ArrowPathBezier* ArrowPathBezier::clone() const { return create(duration_, quad_); }
