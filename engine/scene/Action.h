#pragma once
// Action bases. An action is started on a target (startWithTarget), stepped once
// per action pass, and removed when done. Interval actions take a zero first
// step: the first step after the start counts elapsed time 0, later steps add
// dt; update(t) receives t = min(1, elapsed / duration), a zero duration giving
// 1 at once. Instant actions act at their first step.

#include <string>

#include "engine/base/Ref.h"

namespace ze {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A deep copy (function objects are copied). Every kind implements it.
    virtual Action* clone() const = 0;
    // The reverse action, or null (with a log line) for kinds that have none.
    virtual Action* reverse() const;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called when the action is removed from its target (done or stopped).
    virtual void stop();
    virtual void step(float dt) {}
    // t in [0, 1].
    virtual void update(float t) {}

    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setOriginalTarget(Node* target) { originalTarget_ = target; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration < 0 ? 0 : duration; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override;

protected:
    float duration_ = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override;
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    bool done_ = false;
};

class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;
    bool initWithDuration(float duration);
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float getElapsed() const { return static_cast<float>(elapsed_); }
    // Progress in [0, 1] of the last step.
    float getProgress() const;

protected:
    double elapsed_ = 0;
    bool firstTick_ = true;
};

// Wraps another action and changes its pace (speed); stepped by the manager.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* inner, float speed);
    bool init(ActionInterval* inner, float speed);
    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    float getSpeed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    ActionInterval* getInnerAction() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
    float speed_ = 1;
};

} // namespace ze
