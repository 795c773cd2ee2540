// ZK: random numbers, sides and rectangles, spaces, placement and numbering.
// Poses, parents and node making live in ZKNodes.cpp.
#include "helpers/ZK.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "framework/QXBase.h"
#include "framework/QXUtils.h"

namespace {

// A value in 0 .. span - 1 for spans wider than one draw of QXUtils::randomInt.
int64_t drawBelow(int64_t span) {
    // The span must be at least 1. Up to INT_MAX a single draw covers it.
    if (span <= INT_MAX) return QXUtils::randomInt(static_cast<int>(span));
    const int64_t high = QXUtils::randomInt(INT_MAX);
    const int64_t low = QXUtils::randomInt(INT_MAX);
    // The two draws act as the digits of a two-digit number in base INT_MAX. Its largest value
    // stays below 2^62, so the sum fits into 64 bits, and it is so much larger than an int span
    // that the remainder is close to even.
    return (high * INT_MAX + low) % span;
}

// The absolute value of INT_MIN does not fit into an int, so it is answered with INT_MAX.
int magnitude(int v) { return v == INT_MIN ? INT_MAX : std::abs(v); }

float divideByTen(float value, int times) {
    // After a few dozen divisions the value is 0 however large it began.
    times = std::min(times, 64);
    // A count of 0 or less leaves the value as it is; 7 divided twice gives 0.07.
    for (int i = 0; i < times; ++i) value /= 10.0f;
    return value;
}

// Null for a null or parentless node. The space conversions then treat the node's coordinates as
// world coordinates.
ze::Node* parentOf(ze::Node* node) { return node ? node->getParentOrOwner() : nullptr; }

// The visible rectangle's origin in the node's parent space, and its size.
void visibleInParent(ze::Node* node, ze::Vec2& origin, ze::Size& size) {
    ze::Director* director = ze::Director::getInstance();
    origin = director->getVisibleOrigin();
    size = director->getVisibleSize();
    // The origin is converted but the size is not, so the far edges computed from the two hold for
    // parents that are neither scaled nor rotated.
    if (ze::Node* parent = parentOf(node)) origin = parent->convertToNodeSpace(origin);
}

// Content size, anchor and scale of a node. The size is unscaled, so users multiply w by sx and h
// by sy; a negative scale gives a negative extent.
struct Extent {
    float w, h, ax, ay, sx, sy;
};

Extent extentOf(const ze::Node* node) {
    // The values are listed in the order of the fields of Extent and must follow it when that
    // changes.
    return {node->getContentSize().width, node->getContentSize().height, node->getAnchorPoint().x,
            node->getAnchorPoint().y, node->getScaleX(), node->getScaleY()};
}

} // namespace

// --- Random numbers ----------------------------------------------------------------------

int ZK::random_range_0_to(int a, int b) {
    a = std::max(a, 0);
    b = std::max(b, 0);
    const int lo = std::min(a, b), hi = std::max(a, b);
    // Equal bounds return here because the span for the draw would be 0. Otherwise (3, 7) gives 3
    // to 6, and (-5, 4) gives 0 to 3 once the negative bound is raised.
    if (lo == hi) return lo;
    return lo + QXUtils::randomInt(hi - lo);
}

int ZK::random_range_int(int a, int b) {
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (lo == hi) return lo;
    // The difference is taken in 64 bits since hi - lo can exceed the int range. The draw stays
    // below it, so the sum is less than hi and fits again: (-2, 3) gives -2 to 2.
    return static_cast<int>(lo + drawBelow(static_cast<int64_t>(hi) - lo));
}

float ZK::random_single_float_number(int a, int n) {
    // With a = 5 the draw is 1 to 4, so n = 2 gives 0.01 to 0.04. With a = 1 both bounds meet and
    // k is 1; with a of 0 or less the range is turned round and k is 0.
    const int k = random_range_0_to(1, std::min(a, 10));
    return divideByTen(static_cast<float>(k), std::min(n, 8));
}

float ZK::random_single_float_number_A_to_B(int a, int b, int n) {
    a = std::clamp(a, 0, 10);
    b = std::clamp(b, 0, 10);
    // The larger bound is left out here too: 0 and 10 with n = 1 give 0.0 to 0.9 in steps of 0.1.
    const int k = random_range_0_to(std::min(a, b), std::max(a, b));
    return divideByTen(static_cast<float>(k), n);
}

bool ZK::random_probability(int k, int n) {
    // These two exits leave 1 <= k < n for the rest, so the list has at least two entries and
    // holds both kinds.
    if (k < 1 || n < 1) return false;
    if (k >= n) return true;
    // Beyond a million entries the shuffled list is not built: one draw of a
    // position gives the same chance without the memory.
    if (n > (1 << 20)) return QXUtils::randomInt(n) < k;
    std::vector<unsigned char> entries(static_cast<size_t>(n), 0);
    // Exactly k of the n entries are 1, so an even pick from the list hits one with the chance k
    // in n, whatever order the shuffle leaves.
    std::fill(entries.begin(), entries.begin() + k, 1);
    // The number of swaps grows in steps and stops at 200, which bounds the shuffling work for
    // long lists.
    const int swaps = n <= 10 ? 10 : n <= 100 ? 100 : 200;
    upsetVector(entries, swaps);
    return entries[static_cast<size_t>(QXUtils::randomInt(n))] == 1;
}

int ZK::random_sign_A_to_B(int a, int b) {
    // The signs of the bounds are dropped before the draw: (-5, 3) draws 3 or 4, and the coin toss
    // below may negate it. The draw is never negative, so negating it cannot overflow.
    const int m = random_range_0_to(magnitude(a), magnitude(b));
    return random_probability(1, 2) ? -m : m;
}

void ZK::correct_0_to_1(float& value) { value = std::clamp(value, 0.0f, 1.0f); }

void ZK::correct_0_to_1(ze::Vec2& point) {
    correct_0_to_1(point.x);
    correct_0_to_1(point.y);
}

// --- Sizes, sides and rectangles ---------------------------------------------------------------

ze::Vec2 ZK::node_half_size_vec(ze::Node* node) { return node_half_size_vec(node->getContentSize()); }

ze::Vec2 ZK::node_half_size_vec(const ze::Size& size) { return ze::Vec2(size.width / 2, size.height / 2); }

float ZK::node_side(ze::Node* node, _nodeSide::eSide side) {
    const ze::Vec2& p = node->getPosition();
    const Extent e = extentOf(node);
    // At x = 100 with width 50, anchor 0.5 and scale 2, the left side is 50 and the right side
    // 150. With a negative scale LEFT gives the larger x.
    const float left = p.x - e.sx * e.w * e.ax;
    const float bottom = p.y - e.sy * e.h * e.ay;
    switch (side) {
    case _nodeSide::LEFT: return left;
    case _nodeSide::RIGHT: return p.x + e.sx * e.w * (1 - e.ax);
    case _nodeSide::TOP: return p.y + e.sy * e.h * (1 - e.ay);
    case _nodeSide::BOTTOM: return bottom;
    case _nodeSide::CENTER_X: return left + e.sx * e.w / 2;
    case _nodeSide::CENTER_Y: return bottom + e.sy * e.h / 2;
    }
    // Reached for a value that is none of the six sides.
    return p.x;
}

ze::Vec2 ZK::node_side_vec(ze::Node* node, _nodeSizeVec::eSideVec point) {
    const int v = static_cast<int>(point);
    if (v < 0 || v > 8) return ze::Vec2(node_side(node, _nodeSide::CENTER_X), node_side(node, _nodeSide::CENTER_Y));
    static const _nodeSide::eSide columns[3] = {_nodeSide::LEFT, _nodeSide::CENTER_X, _nodeSide::RIGHT};
    static const _nodeSide::eSide rows[3] = {_nodeSide::TOP, _nodeSide::CENTER_Y, _nodeSide::BOTTOM};
    // The tables depend on the numbering of the grid: RIGHT_CENTER is 7, so 7 / 3 = 2 picks RIGHT
    // and 7 % 3 = 1 picks CENTER_Y. Renumbering the enum means changing these tables with it.
    return ze::Vec2(node_side(node, columns[v / 3]), node_side(node, rows[v % 3]));
}

float ZK::node_side_most_length(ze::Node* node) {
    float most = 0;
    // All four corners are tried because the farthest one depends on which side of the parent's
    // origin the node lies.
    for (_nodeSide::eSide x : {_nodeSide::LEFT, _nodeSide::RIGHT})
        for (_nodeSide::eSide y : {_nodeSide::TOP, _nodeSide::BOTTOM})
            most = std::max(most, ze::Vec2(node_side(node, x), node_side(node, y)).length());
    return most;
}

ze::Rect ZK::vec_range_rect(const ze::Vec2& point, float w, float h) {
    // Keeps the rectangle from having an empty or negative side; the centre stays on the point.
    if (w <= 0) w = 0.0001f;
    if (h <= 0) h = 0.0001f;
    return ze::Rect(point.x - w / 2, point.y - h / 2, w, h);
}

ze::Rect ZK::vec_range_rect(const ze::Vec2& point, const ze::Vec2& anchor, float w, float h) {
    ze::Vec2 a = anchor;
    correct_0_to_1(a);
    // Sides are used as given, without the minimum of the other overload. The point (100, 100) at
    // anchor (0, 1) with 40 x 20 gives a rectangle from (100, 80).
    return ze::Rect(point.x - w * a.x, point.y - h * a.y, w, h);
}

ze::Rect ZK::world_range_rect_by_node_vec(ze::Node* node, float w, float h) {
    // The node gives only the centre; w and h count in world units and are not scaled by it.
    return vec_range_rect(node_world_vec(node), w, h);
}

bool ZK::in_node_range(ze::Node* node, const ze::Vec2& world, float w, float h) {
    // Converted to the parent's space, where the node's position is given, so that both rectangles
    // below compare in one space.
    const ze::Vec2 p = world_to_node(node, world, false);
    if (w <= 0 && h <= 0) return node->getBoundingBox().containsPoint(p);
    // One missing side is filled from the unscaled content size. The rectangle is then centred on
    // the position whatever the anchor, which differs from the bounding box of a node anchored
    // elsewhere.
    if (w <= 0) w = node->getContentSize().width;
    if (h <= 0) h = node->getContentSize().height;
    const ze::Vec2& at = node->getPosition();
    return ze::Rect(at.x - w / 2, at.y - h / 2, w, h).containsPoint(p);
}

float ZK::node_and_node_distance(ze::Node* a, ze::Node* b) { return node_world_vec(a).distance(node_world_vec(b)); }

bool ZK::node_in_node(ze::Node* a, ze::Node* b) {
    if (!a || !b) return false;
    // The position is taken as the centre whatever the anchor. An empty content side becomes
    // 0.0001, so such a node acts nearly as a point.
    const ze::Rect ra = vec_range_rect(node_world_vec(a), a->getContentSize().width, a->getContentSize().height);
    const ze::Rect rb = vec_range_rect(node_world_vec(b), b->getContentSize().width, b->getContentSize().height);
    return ra.intersectsRect(rb);
}

// --- Spaces --------------------------------------------------------------------------------------

ze::Vec2 ZK::node_world_vec(ze::Node* node) { return node_to_world(node, node->getPosition(), false); }

ze::Vec2 ZK::world_to_node(ze::Node* node, const ze::Vec2& world, bool own) {
    if (own) return node->convertToNodeSpace(world);
    ze::Node* parent = parentOf(node);
    // Without a parent the world point is returned unchanged; node_to_world does the same, so the
    // two undo each other in either mode.
    return parent ? parent->convertToNodeSpace(world) : world;
}

ze::Vec2 ZK::node_to_world(ze::Node* node, const ze::Vec2& point, bool own) {
    if (own) return node->convertToWorldSpace(point);
    ze::Node* parent = parentOf(node);
    return parent ? parent->convertToWorldSpace(point) : point;
}

ze::Vec2 ZK::node_self_to_node(ze::Node* node, ze::Node* other, bool own) {
    // The flag chooses the target space alone: the other node's own space, or that of its parent,
    // which suits setting the other node's position.
    return world_to_node(other, node_world_vec(node), own);
}

ze::Vec2 ZK::node_to_node(ze::Node* node, ze::Node* other, const ze::Vec2& point, bool ownFrom, bool ownTo) {
    // The route goes through world space, so the two nodes need no common parent.
    return world_to_node(other, node_to_world(node, point, ownFrom), ownTo);
}

ze::Vec2 ZK::node_save_world_vec(QXBase* base) {
    // The saved position is read in the space of the present parent, so it gives the old place
    // only while the node has the parent it was saved under.
    return node_to_world(base->nodeInstance(), base->getSavedPosition(), false);
}

// --- Placement -------------------------------------------------------------------------------------

namespace {

// Puts the node against one edge of the visible part of its parent, wholly outside it or wholly
// inside; LEFT stands for any side that is not RIGHT, TOP or BOTTOM. Answers the coordinate set.
float placeAtVisibleEdge(ze::Node* node, _nodeSide::eSide side, bool apply, bool outside) {
    ze::Vec2 o;
    ze::Size s;
    visibleInParent(node, o, s);
    const Extent e = extentOf(node);
    // TOP and BOTTOM work on y and every other side on x; RIGHT and TOP are the edges at origin
    // plus size.
    const bool vertical = side == _nodeSide::TOP || side == _nodeSide::BOTTOM;
    const bool farEdge = side == _nodeSide::RIGHT || side == _nodeSide::TOP;
    const float start = vertical ? o.y : o.x;
    const float edge = farEdge ? start + (vertical ? s.height : s.width) : start;
    // The scaled size, so the drawn extent clears the edge. For a visible width of 960 from 0 and
    // a node 100 wide with anchor 0.5, RIGHT gives 1010 outside and 910 inside; LEFT gives -50 and
    // 50.
    const float size = vertical ? e.sy * e.h : e.sx * e.w;
    const float anchor = vertical ? e.ay : e.ax;
    // Outside the far edge and inside the near one the node lies beyond the edge's coordinate.
    const float value = farEdge == outside ? edge + size * anchor : edge - size * (1 - anchor);
    if (apply) {
        // Works on a copy of the position, so the other coordinate goes back unchanged.
        ze::Vec2 p = node->getPosition();
        (vertical ? p.y : p.x) = value;
        node->setPosition(p);
    }
    return value;
}

} // namespace

float ZK::out_screen(ze::Node* node, _nodeSide::eSide side, bool apply) {
    return placeAtVisibleEdge(node, side, apply, true);
}

float ZK::in_screen(ze::Node* node, _nodeSide::eSide side, bool apply) {
    return placeAtVisibleEdge(node, side, apply, false);
}

void ZK::in_screen_percentage_x(ze::Node* node, float fraction) {
    correct_0_to_1(fraction);
    ze::Vec2 o;
    ze::Size s;
    visibleInParent(node, o, s);
    // The fraction places the node's position, not its edge: 0.25 of a visible width of 960 is 240
    // from the left, and at 0 or 1 part of the node may lie beyond the edge.
    node->setPositionX(o.x + fraction * s.width);
}

void ZK::in_screen_percentage_y(ze::Node* node, float fraction) {
    correct_0_to_1(fraction);
    ze::Vec2 o;
    ze::Size s;
    visibleInParent(node, o, s);
    node->setPositionY(o.y + fraction * s.height);
}

ze::Vec2 ZK::in_parent_side(ze::Node* node, _nodeSizeVec::eSideVec point, bool inside) {
    ze::Node* parent = parentOf(node);
    // Without a parent the area is an empty size, so the points are worked out against no extent.
    const ze::Size area = parent ? parent->getContentSize() : ze::Size();
    const float W = area.width, H = area.height;
    int v = static_cast<int>(point);
    if (v < 0 || v > 8) {
        // An unknown point is replaced before the split into column and row, which would otherwise
        // pick a wrong cell, and the caller's choice of inside is overridden.
        v = _nodeSizeVec::LEFT_TOP;
        inside = true;
    }
    const int column = v / 3, row = v % 3;
    // The bare grid point does not depend on the node's size, anchor or scale: in a 200 x 100
    // parent RIGHT_TOP is (200, 100).
    if (!inside) return ze::Vec2(column == 0 ? 0 : column == 1 ? W / 2 : W, row == 0 ? H : row == 1 ? H / 2 : 0);
    const Extent e = extentOf(node);
    // In a parent 200 wide, a node 40 wide with anchor 0.5 and scale 1 gets x = 20 in the left
    // column and 180 in the right one, touching the edge from inside.
    const float x = column == 0   ? e.sx * e.w * e.ax
                    : column == 1 ? W / 2 + (0.5f - e.ax) * e.w * e.sx
                                  : W - e.sx * e.w * (1 - e.ax);
    // Row 0 is the top, where y is largest, so it counts down from H while the bottom row counts
    // up from 0.
    const float y = row == 0   ? H - e.sy * e.h * (1 - e.ay)
                    : row == 1 ? H / 2 + (0.5f - e.ay) * e.h * e.sy
                               : e.sy * e.h * e.ay;
    return ze::Vec2(x, y);
}

void ZK::node_offset_x(ze::Node* node, float dx) { node->setPositionX(node->getPositionX() + dx); }

void ZK::node_offset_y(ze::Node* node, float dy) { node->setPositionY(node->getPositionY() + dy); }

void ZK::node_offset(ze::Node* node, float dx, float dy) { node->setPosition(node->getPosition() + ze::Vec2(dx, dy)); }

void ZK::node_offset_vec2(ze::Node* node, const ze::Vec2& offset) { node_offset(node, offset.x, offset.y); }

void ZK::move_by_world_vec(ze::Node* node, const ze::Vec2& world) {
    node->setPosition(world_to_node(node, world, false));
}

void ZK::move_by_other_with_save_vec(QXBase* a, QXBase* b) {
    if (!a || !b) return;
    const ze::Vec2 aWorld = node_world_vec(a->nodeInstance());
    // This equals b's saved world position plus the way a has gone: a saved at x = 100 and now at
    // 130 takes b, saved at 200, to 230. The present position of b plays no part, so repeated
    // calls do not add up.
    const ze::Vec2 world = aWorld - (node_save_world_vec(a) - node_save_world_vec(b));
    move_by_world_vec(b->nodeInstance(), world);
}

// --- Text ----------------------------------------------------------------------------------------------

std::string ZK::num_to_string(int n, int digits) {
    if (digits < 0) return std::to_string(n);
    const std::string text = std::to_string(n);
    const bool negative = n < 0;
    // The sign is cut from the text instead of negating n, which would overflow for INT_MIN.
    const std::string number = negative ? text.substr(1) : text;
    const size_t want = static_cast<size_t>(std::min(digits, 254));
    // Pads at the front or keeps the tail: 7 in three digits is "007", 1234 in two is "34", and -5
    // in three is "-005", since the sign does not count as a digit.
    std::string out =
        want >= number.size() ? std::string(want - number.size(), '0') + number : number.substr(number.size() - want);
    // A count of 0 leaves no digits, and the test then prevents a lone minus sign.
    return negative && !out.empty() ? "-" + out : out;
}
