#pragma once
// Hit polygons of a posed skeleton: the world polygons of the bounding-box
// attachments that slots show now, in skeleton space (the skeleton node's own
// space), their common box, and even-odd point containment.

#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/base/Math.h"

namespace ze {

class Skeleton;

class SkeletonBounds {
public:
    // Takes the polygons of the current pose (world transforms must be up to date).
    void update(const Skeleton& skeleton);

    int getCount() const { return static_cast<int>(attachments_.size()); }
    const BoundingBoxAttachment* getAttachment(int i) const { return attachments_[i]; }
    // x, y pairs.
    const std::vector<float>& getPolygon(int i) const { return polygons_[i]; }
    // The polygon of an attachment shown now, or null.
    const std::vector<float>* getPolygon(const BoundingBoxAttachment* attachment) const;
    // The polygon of the bounding box a slot shows now, or null.
    const std::vector<float>* getPolygonOfSlot(const std::string& slotName) const;

    // Box around every polygon; zero when there are none.
    Rect getBox() const;
    bool boxContainsPoint(float x, float y) const;
    // The first attachment whose polygon contains the point, or null.
    const BoundingBoxAttachment* containsPoint(float x, float y) const;
    bool containsPoint(const BoundingBoxAttachment* attachment, float x, float y) const;

    // Even-odd rule over a polygon of x, y pairs.
    static bool polygonContainsPoint(const std::vector<float>& polygon, float x, float y);

private:
    std::vector<const BoundingBoxAttachment*> attachments_;
    std::vector<std::string> slotNames_;
    std::vector<std::vector<float>> polygons_;
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

} // namespace ze
