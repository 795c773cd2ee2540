#pragma once
// The framework's instant actions and its random delay, for use inside the
// engine's action sequences.

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/scene/Action.h"
#include "engine/scene/actions/PropertyActions.h"

namespace ze {
class Node;
}

// Shows the given node (not the action's target). The node is held weakly:
// when it is gone by then, nothing happens.
class QXActionShow : public ze::ActionInstant {
public:
    static QXActionShow* create(ze::Node* node);
    bool init(ze::Node* node);
    void update(float t) override;
    QXActionShow* clone() const override;

private:
    ze::WeakPtr<ze::Node> node_;
};

// Hides the given node (not the action's target), held weakly like QXActionShow.
class QXActionHide : public ze::ActionInstant {
public:
    static QXActionHide* create(ze::Node* node);
    bool init(ze::Node* node);
    void update(float t) override;
    QXActionHide* clone() const override;

private:
    ze::WeakPtr<ze::Node> node_;
};

// The target's local z-order.
class QXActionSetZOrder : public ze::ActionInstant {
public:
    static QXActionSetZOrder* create(int z);
    bool init(int z);
    void update(float t) override;
    QXActionSetZOrder* clone() const override;

private:
    int z_ = 0;
};

// QXBase::setEnabled on the target; nothing for a target without QXBase.
class QXActionSetEnabled : public ze::ActionInstant {
public:
    static QXActionSetEnabled* create(bool enabled, bool recursive);
    bool init(bool enabled, bool recursive);
    void update(float t) override;
    QXActionSetEnabled* clone() const override;

private:
    bool enabled_ = true;
    bool recursive_ = false;
};

// QXBase::setUserTag on the target; nothing for a target without QXBase.
class QXActionSetUserTag : public ze::ActionInstant {
public:
    static QXActionSetUserTag* create(float tag);
    bool init(float tag);
    void update(float t) override;
    QXActionSetUserTag* clone() const override;

private:
    float tag_ = -1.0f;
};

// Stops a sound effect (QXUtils::stopEffect).
class QXActionStopEffect : public ze::ActionInstant {
public:
    static QXActionStopEffect* create(unsigned effectId);
    bool init(unsigned effectId);
    void update(float t) override;
    QXActionStopEffect* clone() const override;

private:
    unsigned effectId_ = 0;
};

// Waits a random time in [min, max) in steps of 0.0001 s (min when max <= min),
// drawn by create and again every time the action starts, so a repeated
// sequence waits differently on every pass. A minimum that is not finite counts
// as 0, a maximum that is not finite as the minimum (each with a log line).
class QXActionDelayTimeRandom : public ze::DelayTime {
public:
    static QXActionDelayTimeRandom* create(float min, float max);
    bool init(float min, float max);
    void startWithTarget(ze::Node* target) override;
    QXActionDelayTimeRandom* clone() const override;
    float getMin() const { return min_; }
    float getMax() const { return max_; }

private:
    float draw() const;
    float min_ = 0, max_ = 0;
};
