#pragma once
// A finger on the screen. Locations are in world space (design points, y up),
// the view locations in frame-buffer pixels with y down.

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace ze {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& viewPoint, const Vec2& worldPoint);

    int getId() const { return id_; }
    Vec2 getLocation() const { return point_; }
    Vec2 getPreviousLocation() const { return previousPoint_; }
    Vec2 getStartLocation() const { return startPoint_; }
    Vec2 getDelta() const { return point_ - previousPoint_; }
    Vec2 getLocationInView() const { return viewPoint_; }
    Vec2 getPreviousLocationInView() const { return previousViewPoint_; }
    Vec2 getStartLocationInView() const { return startViewPoint_; }

    // Moves the touch; the current location becomes the previous one.
    void moveTo(const Vec2& viewPoint, const Vec2& worldPoint);

private:
    Touch() = default;
    int id_ = 0;
    Vec2 point_, previousPoint_, startPoint_;
    Vec2 viewPoint_, previousViewPoint_, startViewPoint_;
};

} // namespace ze
