#pragma once
// Motion along a line, in jumps and along cubic Bezier curves.
//
// All of them stack: each update first adds to the start position whatever the
// target moved since the previous update (another action, or code), then sets
// start + offset(t) and remembers it as the previous position. So two motions
// running together add up. The "to" kinds end exactly on their end position
// (shifted by what others moved meanwhile); the "by" kinds end on start + delta.

#include "engine/base/Math.h"
#include "engine/scene/Action.h"

namespace ze {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool initWithDuration(float duration, const Vec2& delta);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

    const Vec2& getDelta() const { return delta_; }
    const Vec2& getStartPosition() const { return startPosition_; }
    const Vec2& getPreviousPosition() const { return previousPosition_; }

protected:
    // Stacks the target's own movement onto the start and sets start + offset.
    void placeAt(const Vec2& offset);

    Vec2 delta_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override;

protected:
    Vec2 endPosition_;
    Vec2 origin_;  // the start position when the action started
};

// jumps arcs of the given height while moving by delta; height 0 moves straight.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& delta, float height, int jumps);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

    const Vec2& getStartPosition() const { return startPosition_; }
    const Vec2& getPreviousPosition() const { return previousPosition_; }

protected:
    Vec2 offsetAt(float t) const;
    void placeAt(const Vec2& offset);

    Vec2 delta_;
    float height_ = 0;
    int jumps_ = 1;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpTo* clone() const override;
    JumpTo* reverse() const override;

protected:
    Vec2 endPosition_;
    Vec2 origin_;
};

// A cubic Bezier curve from the start through two control points to the end.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The curve's points are relative to the start. A subclass may replace update(t)
// alone and use the start and previous positions, both set to the target's
// position at the start.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;
    BezierBy* reverse() const override;

    const BezierConfig& getConfig() const { return config_; }
    const Vec2& getStartPosition() const { return startPosition_; }
    const Vec2& getPreviousPosition() const { return previousPosition_; }

protected:
    void placeAt(const Vec2& offset);

    BezierConfig config_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

// The curve's points are absolute (parent space).
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierTo* clone() const override;
    BezierTo* reverse() const override;

protected:
    BezierConfig absolute_;
    Vec2 origin_;
};

} // namespace ze
