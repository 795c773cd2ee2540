#pragma once
// Actions made of actions: sequence, spawn, repeat, repeat forever and the
// action run on another target.
//
// Composites drive their children through update(t) in seconds of their own
// timeline. A long step never skips anything: every child (or pass) whose end
// the step reaches gets its final update(1) and is stopped, in order, before
// the next one starts; a child of zero duration acts at its turn, so zero-length
// children at the head of a sequence act on its first step. A child whose
// duration is drawn when it starts (a random delay) lengthens or shortens the
// composite from then on. Time only moves forward through the children: an eased
// time that overshoots a child's end completes it for good.
//
// Repeat-forever cannot stand inside a sequence, spawn, repeat or ease (it has no
// end); creating one so logs and answers null.

#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Action.h"

namespace ze {

class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    // Starts the first child at once (so a duration it draws at its start counts).
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    // The children reversed, in reverse order.
    Sequence* reverse() const override;

    size_t getActionCount() const { return actions_.size(); }
    FiniteTimeAction* getActionAt(size_t index) const {
        return index < actions_.size() ? actions_[index].get() : nullptr;
    }

protected:
    bool stillRunning(unsigned run) const { return target_ && run_ == run; }
    void startCurrent();
    void syncDuration();

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t current_ = 0;
    bool currentStarted_ = false;
    double currentStart_ = 0;  // seconds at which the current child began
    unsigned run_ = 0;
};

// All children together; the duration is the longest child's.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    // Each child reversed; a shorter child waits first so that it ends with the rest.
    Spawn* reverse() const override;

    size_t getActionCount() const { return actions_.size(); }
    FiniteTimeAction* getActionAt(size_t index) const {
        return index < actions_.size() ? actions_[index].get() : nullptr;
    }

protected:
    bool stillRunning(unsigned run) const { return target_ && run_ == run; }
    void syncDuration();

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<bool> finished_;
    bool started_ = false;
    unsigned run_ = 0;
};

// The inner action `times` times; every pass restarts it.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

    FiniteTimeAction* getInnerAction() const { return inner_.get(); }
    unsigned getTimes() const { return times_; }

protected:
    bool stillRunning(unsigned run) const { return target_ && run_ == run; }
    void syncDuration();

    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned pass_ = 0;
    bool innerStarted_ = false;
    double passStart_ = 0;
    unsigned run_ = 0;
};

// The inner action over and over; never done. It is stepped, not updated: each
// step completes at most one pass, and the time beyond a pass's end carries
// over into the next pass.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override {}
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    bool stillRunning(unsigned run) const { return target_ && run_ == run; }

    RefPtr<ActionInterval> inner_;
    double passElapsed_ = 0;
    unsigned run_ = 0;
};

// Runs the inner action on the given node (retained) instead of the target.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool init(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;

    Node* getForcedTarget() const { return forced_.get(); }
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    RefPtr<Node> forced_;
    RefPtr<FiniteTimeAction> inner_;
    bool started_ = false;
};

} // namespace ze
