/*
 * Moves a node over time by turning the progress t into an offset from a start position and
 * writing the sum through two shared helpers. startWithTarget must run before update, because it
 * records the start and previous positions that the helpers compare with the node's current one.
 * The "by" kinds keep a relative path that can be negated or mirrored for reverse. The "to" kinds
 * keep the absolute goal and derive the relative path from it at each start.
 */
#include "engine/scene/actions/MoveActions.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionSupport.h"

namespace ze {

namespace {

// Adds the target's movement since the previous update to start, sets
// start + offset and remembers it.
inline void stackAndPlace(Node* target, Vec2& start, Vec2& previous, const Vec2& offset) {
    // With start 0, previous 10 and the node now at 13, something else moved it by 3. The start
    // becomes 3, and an offset of 20 places the node at 23 instead of 20.
    Vec2 current = target->getPosition();
    start += current - previous;
    Vec2 p = start + offset;
    target->setPosition(p);
    // Remembering the position just set makes the next difference contain only foreign movement;
    // otherwise this action's own step would be added to the start again.
    previous = p;
}

// The exact end position, shifted by what other movers added since the start.
inline void stackAndPlaceEnd(Node* target, Vec2& start, Vec2& previous, const Vec2& origin, const Vec2& end) {
    Vec2 current = target->getPosition();
    start += current - previous;
    // start - origin is the sum of foreign movement: origin 0, start 5 and end 100 give 105. If
    // nothing else moved the node, that term is zero and the end is hit without the rounding of
    // origin + (end - origin).
    Vec2 p = end + (start - origin);
    target->setPosition(p);
    previous = p;
}

} // namespace

// --- MoveBy / MoveTo -------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return detail::createInterval<MoveBy>(duration, delta); }

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    delta_ = delta;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both positions begin equal to the node's own, so the first update finds no foreign movement
    // unless something moves the node in between.
    if (target) startPosition_ = previousPosition_ = target->getPosition();
}

void MoveBy::placeAt(const Vec2& offset) { stackAndPlace(target_, startPosition_, previousPosition_, offset); }

void MoveBy::update(float t) {
    if (!target_) return;
    // t is not clamped: 1.2 places the node a fifth of delta_ beyond the end, and a negative t
    // places it behind the start.
    placeAt(t == 1.0f ? delta_ : delta_ * t);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }

MoveTo* MoveTo::create(float duration, const Vec2& position) { return detail::createInterval<MoveTo>(duration, position); }

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    endPosition_ = position;
    return true;
}

void MoveTo::startWithTarget(Node* target) {
    // The base call comes first because it reads the start position from which origin_ and delta_
    // are derived. Both are worked out again at each start, so a rerun from another place still
    // heads for endPosition_.
    MoveBy::startWithTarget(target);
    origin_ = startPosition_;
    delta_ = endPosition_ - origin_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) stackAndPlaceEnd(target_, startPosition_, previousPosition_, origin_, endPosition_);
    else placeAt(delta_ * t);
}

// The copy gets the absolute end, not delta_, and so finds its own path from wherever its target
// stands.
MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, endPosition_); }

// Returns null, so a caller must check the result before using it.
MoveTo* MoveTo::reverse() const {
    ZE_LOG("MoveTo::reverse: an absolute move has no reverse");
    return nullptr;
}

// --- JumpBy / JumpTo -------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return detail::createInterval<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::initWithDuration(float duration, const Vec2& delta, float height, int jumps) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    delta_ = delta;
    height_ = height;
    // A negative count becomes 0, which leaves the arc term at zero and gives a straight move.
    jumps_ = jumps < 0 ? 0 : jumps;
    return true;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) startPosition_ = previousPosition_ = target->getPosition();
}

Vec2 JumpBy::offsetAt(float t) const {
    if (t == 1.0f) return delta_;
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // fmod keeps the sign of its first argument. For t = -0.1 and 2 jumps it gives -0.2, which
    // would turn the arc downwards; adding 1 makes it 0.8.
    if (frac < 0) frac += 1.0f;
    float y = height_ * 4.0f * frac * (1.0f - frac) + delta_.y * t;
    return Vec2(delta_.x * t, y);
}

void JumpBy::placeAt(const Vec2& offset) { stackAndPlace(target_, startPosition_, previousPosition_, offset); }

void JumpBy::update(float t) {
    if (target_) placeAt(offsetAt(t));
}

JumpBy* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }
// Only the travel is negated; the height keeps its sign, so the way back arcs to the same side.
JumpBy* JumpBy::reverse() const { return JumpBy::create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return detail::createInterval<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    // The zero delta is a placeholder that startWithTarget replaces once the start position is
    // known.
    if (!JumpBy::initWithDuration(duration, Vec2(), height, jumps)) return false;
    endPosition_ = position;
    return true;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    origin_ = startPosition_;
    delta_ = endPosition_ - origin_;
}

void JumpTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) stackAndPlaceEnd(target_, startPosition_, previousPosition_, origin_, endPosition_);
    else placeAt(offsetAt(t));
}

JumpTo* JumpTo::clone() const { return JumpTo::create(duration_, endPosition_, height_, jumps_); }

JumpTo* JumpTo::reverse() const {
    ZE_LOG("JumpTo::reverse: an absolute jump has no reverse");
    return nullptr;
}

// --- BezierBy / BezierTo ---------------------------------------------------------

namespace {

// The curve begins at the zero vector because the points are offsets from the start. At t = 1 the
// end point is returned as stored, without rounding from the polynomial.
Vec2 curveOffset(const BezierConfig& c, float t) {
    if (t == 1.0f) return c.endPosition;
    return bezierCubic(Vec2(), c.controlPoint1, c.controlPoint2, c.endPosition, t);
}

} // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return detail::createInterval<BezierBy>(duration, config);
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    config_ = config;
    return true;
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) startPosition_ = previousPosition_ = target->getPosition();
}

void BezierBy::placeAt(const Vec2& offset) { stackAndPlace(target_, startPosition_, previousPosition_, offset); }

void BezierBy::update(float t) {
    if (target_) placeAt(curveOffset(config_, t));
}

BezierBy* BezierBy::clone() const { return BezierBy::create(duration_, config_); }

BezierBy* BezierBy::reverse() const {
    // The same curve walked from its end: start and end swap, and so do the controls.
    BezierConfig r;
    // Subtracting the old end makes the points relative to the new start. Controls (20, 50) and
    // (80, 50) with end (100, 0) become (-20, 50) and (-80, 50) with end (-100, 0).
    r.controlPoint1 = config_.controlPoint2 - config_.endPosition;
    r.controlPoint2 = config_.controlPoint1 - config_.endPosition;
    r.endPosition = -config_.endPosition;
    return BezierBy::create(duration_, r);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return detail::createInterval<BezierTo>(duration, config);
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config) {
    if (!BezierBy::initWithDuration(duration, config)) return false;
    // The absolute points are kept apart from config_, which startWithTarget overwrites with
    // relative ones.
    absolute_ = config;
    return true;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    origin_ = startPosition_;
    // Computed from absolute_, never from config_ itself; otherwise a second start would subtract
    // an origin twice.
    config_.controlPoint1 = absolute_.controlPoint1 - origin_;
    config_.controlPoint2 = absolute_.controlPoint2 - origin_;
    config_.endPosition = absolute_.endPosition - origin_;
}

void BezierTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) stackAndPlaceEnd(target_, startPosition_, previousPosition_, origin_, absolute_.endPosition);
    else placeAt(curveOffset(config_, t));
}

// config_ may already be relative to an earlier start, so the copy is built from absolute_.
BezierTo* BezierTo::clone() const { return BezierTo::create(duration_, absolute_); }

BezierTo* BezierTo::reverse() const {
    ZE_LOG("BezierTo::reverse: an absolute curve has no reverse");
    return nullptr;
}

} // namespace ze
