/*
 * Builds boxes from points and tests rays against them. Merging and transforming both go through
 * addPoint, a transformed box being rebuilt around its moved corners. Both ray tests end in the
 * oriented one, as an axis-aligned box is first made into an OBB.
 */
#include "engine/render/Geometry3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ze {

void AABB::addPoint(const Vec3& p) {
    min = Vec3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vec3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

void AABB::merge(const AABB& other) {
    // An empty box must not reach addPoint: its corners at 1e30 and -1e30 would stretch this box
    // over everything.
    if (other.isEmpty()) return;
    addPoint(other.min);
    addPoint(other.max);
}

void AABB::getCorners(Vec3 c[8]) const {
    c[0] = Vec3(min.x, max.y, max.z);
    c[1] = Vec3(min.x, min.y, max.z);
    c[2] = Vec3(max.x, min.y, max.z);
    c[3] = Vec3(max.x, max.y, max.z);
    c[4] = Vec3(max.x, max.y, min.z);
    c[5] = Vec3(max.x, min.y, min.z);
    c[6] = Vec3(min.x, min.y, min.z);
    c[7] = Vec3(min.x, max.y, min.z);
}

AABB AABB::transformed(const Mat4& t) const {
    AABB out;
    if (isEmpty()) return out;
    Vec3 corners[8];
    getCorners(corners);
    for (const Vec3& c : corners) out.addPoint(t.transformPoint(c));
    return out;
}

OBB::OBB(const AABB& box, const Mat4& t) {
    if (box.isEmpty()) return;
    empty = false;
    center = t.transformPoint(box.getCenter());
    const Vec3 half = box.getSize() * 0.5f;
    const float h[3] = {half.x, half.y, half.z};
    // Each matrix column gives the direction of a box axis, and its length the scale: a half size
    // of 1 under a scale of 3 gives an extent of 3.
    for (int i = 0; i < 3; ++i) {
        const Vec3 column(t.m[i * 4 + 0], t.m[i * 4 + 1], t.m[i * 4 + 2]);
        const float length = column.length();
        axes[i] = length > 0 ? column * (1.0f / length) : Vec3();
        (i == 0 ? extents.x : i == 1 ? extents.y : extents.z) = h[i] * length;
    }
}

bool Ray::intersects(const OBB& box, float* distance) const {
    if (box.empty) return false;
    // Slabs along the box's own axes.
    float tMin = 0.0f, tMax = std::numeric_limits<float>::max();
    const Vec3 toCenter = box.center - origin;
    const float extents[3] = {box.extents.x, box.extents.y, box.extents.z};
    for (int i = 0; i < 3; ++i) {
        const float e = box.axes[i].dot(toCenter);
        const float f = box.axes[i].dot(direction);
        if (std::fabs(f) > 1e-7f) {
            // The ray is inside this slab from t1 to t2: a centre 10 ahead with a half size of 2
            // gives 12 and 8, swapped to 8 and 12.
            float t1 = (e + extents[i]) / f, t2 = (e - extents[i]) / f;
            if (t1 > t2) std::swap(t1, t2);
            tMin = std::max(tMin, t1);
            tMax = std::min(tMax, t2);
            if (tMin > tMax) return false;
        } else if (-e - extents[i] > 0 || -e + extents[i] < 0) {
            return false;  // parallel to the slab and outside it
        }
    }
    // This is 0 when the origin lies inside the box, since tMin starts there.
    if (distance) *distance = tMin;
    return true;
}

bool Ray::intersects(const AABB& box, float* distance) const { return intersects(OBB(box, Mat4()), distance); }

} // namespace ze
