/*
 * Carries an action through its life: startWithTarget binds it to a node and rewinds it, step
 * moves its time on and calls update with the progress, and stop clears the target. Instant
 * actions finish in their first step, interval actions add up seconds, and Speed drives an inner
 * interval action with a scaled dt.
 */
#include "engine/scene/Action.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/Node.h"

namespace ze {

Action* Action::reverse() const {
    ZE_LOG("Action::reverse: this action has no reverse");
    return nullptr;
}

void Action::startWithTarget(Node* target) {
    originalTarget_ = target_ = target;
}

// originalTarget_ stays set, because ActionManager::removeAction finds the action's entry through
// it.
void Action::stop() { target_ = nullptr; }

FiniteTimeAction* FiniteTimeAction::reverse() const {
    ZE_LOG("FiniteTimeAction::reverse: this action has no reverse");
    return nullptr;
}

ActionInstant* ActionInstant::reverse() const {
    ZE_LOG("ActionInstant::reverse: this action has no reverse");
    return nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    // Set before update, so the action already counts as done while its effect runs.
    done_ = true;
    update(1.0f);
}

ActionInterval* ActionInterval::reverse() const {
    ZE_LOG("ActionInterval::reverse: this action has no reverse");
    return nullptr;
}

bool ActionInterval::initWithDuration(float duration) {
    setDuration(duration);
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

bool ActionInterval::isDone() const { return elapsed_ + kTimeEpsilon >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

float ActionInterval::getProgress() const {
    if (duration_ <= 0) return 1.0f;
    double t = elapsed_ / duration_;
    // The same test as in isDone, so an action that reports done has been given exactly 1 despite
    // rounding in the sum.
    if (elapsed_ + kTimeEpsilon >= duration_) t = 1.0;
    return static_cast<float>(std::max(0.0, std::min(1.0, t)));
}

void ActionInterval::step(float dt) {
    // The first dt is dropped. With duration 0.5 and dt 0.25, three steps give progress 0, 0.5 and
    // 1.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    update(getProgress());
}

Speed* Speed::create(ActionInterval* inner, float speed) { return createObject<Speed>(inner, speed); }

bool Speed::init(ActionInterval* inner, float speed) {
    // Refusing null here lets isDone, startWithTarget, stop and step use inner_ unchecked.
    if (!inner) return false;
    inner_ = inner;
    speed_ = speed;
    return true;
}

Speed* Speed::clone() const {
    return inner_ ? Speed::create(inner_->clone(), speed_) : nullptr;
}

Speed* Speed::reverse() const {
    ActionInterval* r = inner_ ? inner_->reverse() : nullptr;
    return r ? Speed::create(r, speed_) : nullptr;
}

bool Speed::isDone() const { return inner_->isDone(); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

// At speed 2 an inner action of 1 second ends after half a second; at speed 0 it stays where it
// is.
void Speed::step(float dt) { inner_->step(dt * speed_); }

} // namespace ze
