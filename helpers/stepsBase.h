#pragma once
// stepsBase: the contract of one step of a multi-step mini-game (the lion hair
// salon and the zoo repair derive their step bases from it). The game adds the
// step to its scene and starts it with stepsIn; the step reports that it is
// done through its steps-out callback, with itself and true, and the game picks
// the next step. What a step shows and does belongs to the derived classes,
// whose stepsIn and stepsOut call these.

#include <functional>

#include "engine/scene/Node.h"

class stepsBase : public ze::Node {
public:
    using StepsOutCallBack = std::function<void(stepsBase*, bool)>;

    // Each step looks up and prepares what it needs; false when it cannot, and
    // the game then goes without the step.
    virtual bool loadSceneResource() = 0;
    // Clears the finished flag.
    virtual void stepsIn();
    // Sets the finished flag, then calls the callback (when set) with (this, true),
    // so the callback already sees the step finished.
    virtual void stepsOut();
    // A copy replaces the previous callback; an empty one removes it.
    virtual void setStepsOutCallBack(const StepsOutCallBack& callback);
    virtual bool isStepFinish() const;

    bool init() override;

    stepsBase() = default;
    ~stepsBase() override = default;

private:
    bool finished_ = false;
    StepsOutCallBack stepsOutCallBack_;
};
