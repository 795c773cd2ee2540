#pragma once
// Boxes and rays for 3D touch tests: axis-aligned boxes, oriented boxes made
// from a box and a transform, and rays against oriented boxes.

#include "engine/base/Math.h"

namespace ze {

// An axis-aligned box; empty until a point is added (min above max).
struct AABB {
    Vec3 min{1e30f, 1e30f, 1e30f};
    Vec3 max{-1e30f, -1e30f, -1e30f};

    AABB() = default;
    AABB(const Vec3& lo, const Vec3& hi) : min(lo), max(hi) {}

    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void reset() { *this = AABB(); }
    void addPoint(const Vec3& p);
    void merge(const AABB& other);
    Vec3 getCenter() const { return (min + max) * 0.5f; }
    Vec3 getSize() const { return isEmpty() ? Vec3() : max - min; }
    // The eight corners: the front face (z = max) left top, left bottom, right
    // bottom, right top, then the back face (z = min) right top, right bottom,
    // left bottom, left top; so corner i of the front face lies opposite corner
    // 7 - i of the back face.
    void getCorners(Vec3 corners[8]) const;
    // The box around the eight corners through the transform.
    AABB transformed(const Mat4& transform) const;
};

// A box with its own axes: centre, three unit axes and the half sizes along them.
struct OBB {
    Vec3 center;
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 extents;
    bool empty = true;

    OBB() = default;
    // The box through the transform (which may rotate and scale it).
    OBB(const AABB& box, const Mat4& transform);
};

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, -1};  // unit length

    Ray() = default;
    Ray(const Vec3& from, const Vec3& towards) : origin(from), direction((towards - from).normalized()) {}

    // Whether the ray meets the box (a box behind the origin does not count);
    // distance gets the distance to the first contact when not null.
    bool intersects(const OBB& box, float* distance = nullptr) const;
    bool intersects(const AABB& box, float* distance = nullptr) const;
};

} // namespace ze
