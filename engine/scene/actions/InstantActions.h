#pragma once
// Instant actions: they act once, at their first step (or when a composite
// reaches them).

#include <functional>

#include "engine/base/Math.h"
#include "engine/scene/Action.h"

namespace ze {

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
};

// Sets the position (parent space).
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;

protected:
    Vec2 position_;
};

// Calls a function object; an empty one does nothing, so a sequence keeps its
// shape when a callback is absent.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    bool init(const std::function<void()>& func);
    void update(float t) override;
    CallFunc* clone() const override;

protected:
    std::function<void()> func_;
};

// Removes the target from its parent, with clean-up unless asked otherwise.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);
    void update(float t) override;
    RemoveSelf* clone() const override;

protected:
    bool cleanup_ = true;
};

// Flips a Flippable target (ActionTargets.h).
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    bool init(bool flipped);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FlipX* clone() const override;
    FlipX* reverse() const override;

protected:
    bool flipped_ = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    bool init(bool flipped);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FlipY* clone() const override;
    FlipY* reverse() const override;

protected:
    bool flipped_ = false;
};

} // namespace ze
