/*
 * Snapshots the world polygons of the bounding boxes that a skeleton's slots show and answers
 * point queries against them. update() fills three parallel arrays, one entry per shown box in
 * slot order, plus the limits around them; the queries read only that snapshot. Polygon pointers
 * handed out lead into those arrays, so the next update() can invalidate them.
 */
#include "engine/anim/SkeletonBounds.h"

#include <algorithm>
#include <cfloat>

#include "engine/anim/Skeleton.h"

namespace ze {

void SkeletonBounds::update(const Skeleton& skeleton) {
    size_t n = 0;
    minX_ = minY_ = FLT_MAX;
    // -FLT_MAX, not FLT_MIN: that is the smallest positive value and would spoil boxes lying
    // wholly at negative coordinates.
    maxX_ = maxY_ = -FLT_MAX;
    for (const Slot& slot : skeleton.getSlots()) {
        const Attachment* a = slot.getAttachment();
        if (!a || a->getType() != AttachmentType::BoundingBox) continue;
        const auto* box = static_cast<const BoundingBoxAttachment*>(a);
        // Entries of the previous update are overwritten in place, which reuses their vertex
        // buffers.
        if (n >= polygons_.size()) {
            polygons_.emplace_back();
            attachments_.push_back(nullptr);
            slotNames_.emplace_back();
        }
        std::vector<float>& polygon = polygons_[n];
        polygon.resize(static_cast<size_t>(box->worldVerticesLength));
        box->computeWorldVertices(slot, polygon.data());
        attachments_[n] = box;
        slotNames_[n] = slot.getName();
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            minX_ = std::min(minX_, polygon[i]);
            maxX_ = std::max(maxX_, polygon[i]);
            minY_ = std::min(minY_, polygon[i + 1]);
            maxY_ = std::max(maxY_, polygon[i + 1]);
        }
        ++n;
    }
    polygons_.resize(n);
    attachments_.resize(n);
    slotNames_.resize(n);
    // The limits are still inverted when no vertex was read; zeros keep getBox() from giving a
    // huge negative size.
    if (minX_ > maxX_) minX_ = minY_ = maxX_ = maxY_ = 0;
}

const std::vector<float>* SkeletonBounds::getPolygon(const BoundingBoxAttachment* attachment) const {
    for (size_t i = 0; i < attachments_.size(); ++i)
        if (attachments_[i] == attachment) return &polygons_[i];
    return nullptr;
}

const std::vector<float>* SkeletonBounds::getPolygonOfSlot(const std::string& slotName) const {
    for (size_t i = 0; i < slotNames_.size(); ++i)
        if (slotNames_[i] == slotName) return &polygons_[i];
    return nullptr;
}

Rect SkeletonBounds::getBox() const { return Rect(minX_, minY_, maxX_ - minX_, maxY_ - minY_); }

bool SkeletonBounds::boxContainsPoint(float x, float y) const {
    // Without the emptiness test the all-zero box would contain the origin.
    return !polygons_.empty() && x >= minX_ && x <= maxX_ && y >= minY_ && y <= maxY_;
}

// Slot order, not draw order, decides between overlapping polygons.
const BoundingBoxAttachment* SkeletonBounds::containsPoint(float x, float y) const {
    for (size_t i = 0; i < polygons_.size(); ++i)
        if (polygonContainsPoint(polygons_[i], x, y)) return attachments_[i];
    return nullptr;
}

bool SkeletonBounds::containsPoint(const BoundingBoxAttachment* attachment, float x, float y) const {
    const std::vector<float>* polygon = getPolygon(attachment);
    return polygon && polygonContainsPoint(*polygon, x, y);
}

bool SkeletonBounds::polygonContainsPoint(const std::vector<float>& p, float x, float y) {
    size_t n = p.size() / 2;
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = p[i * 2], yi = p[i * 2 + 1], xj = p[j * 2], yj = p[j * 2 + 1];
        // Counts edges crossed by a ray toward +x. Comparing both ends with > counts a shared
        // vertex once and skips horizontal edges, so yj - yi is not zero. In the square (0,0)
        // (2,0) (2,2) (0,2), point (1,1) crosses only the edge at x = 2: one toggle, inside.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

} // namespace ze
