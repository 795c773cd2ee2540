#include "helpers/stepsBase.h"

bool stepsBase::init() { return ze::Node::init(); }

void stepsBase::stepsIn() { finished_ = false; }

void stepsBase::stepsOut() {
    finished_ = true;
    // A copy: the callback may replace itself or let the step go.
    StepsOutCallBack callback = stepsOutCallBack_;
    if (callback) callback(this, true);
}

void stepsBase::setStepsOutCallBack(const StepsOutCallBack& callback) { stepsOutCallBack_ = callback; }

bool stepsBase::isStepFinish() const { return finished_; }
