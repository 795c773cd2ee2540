#pragma once
// ArrowPathBezier: a move along a quadratic Bezier curve relative to where the
// action starts, turning the target along its path like an arrow in flight (the
// squirrel of the cannon game). The target's picture points left at rotation 0,
// like the hint arrow. The engine's relative Bezier move supplies the start and
// the stacking with other moves of the same target; only the per-frame update
// is replaced. A copy keeps the curve; the reverse is the base action's (a
// cubic move without the turning).

#include "engine/base/Math.h"
#include "engine/scene/actions/MoveActions.h"

// A quadratic curve relative to its start (the cannon game keeps its curve
// points in it too).
struct _ccQuadBezierConfig {
    ze::Vec2 endPosition;
    ze::Vec2 controlPoint;
};

class ArrowPathBezier : public ze::BezierBy {
public:
    // Autoreleased.
    static ArrowPathBezier* create(float duration, const _ccQuadBezierConfig& config);
    bool initWithDuration(float duration, const _ccQuadBezierConfig& config);
    using ze::BezierBy::initWithDuration;

    // The point at t, then the rotation that points the picture from the last
    // position to the new one (unchanged at t = 0 and when the target did not move).
    void update(float t) override;
    ArrowPathBezier* clone() const override;

    const _ccQuadBezierConfig& getQuadConfig() const { return quad_; }

private:
    _ccQuadBezierConfig quad_;
};
