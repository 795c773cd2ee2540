#pragma once
// A camera for 3D nodes: an orthographic or perspective projection, a position
// and a look-at, and the unprojection of view points for touch rays. Every
// scene's default camera is orthographic over the design space, the same
// projection the 2D passes use, so 3D nodes drawn by the renderer and rays from
// the default camera agree.

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace ze {

class Camera3D : public Ref {
public:
    // Over (0, 0)-(width, height), looking down -z from z = 0.
    static Camera3D* createOrthographic(float width, float height, float zNear, float zFar);
    // fovY in degrees, aspect = width / height; at the origin looking down -z.
    static Camera3D* createPerspective(float fovY, float aspect, float zNear, float zFar);
    // The default camera: orthographic over the window (design) size with the
    // depth range of the 2D passes (-1024 .. 1024). Remade when the size changes.
    static Camera3D* getDefaultCamera();

    void setPosition3D(const Vec3& position);
    const Vec3& getPosition3D() const { return position_; }
    // Turns the camera toward the target.
    void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    const Mat4& getProjectionMatrix() const { return projection_; }
    const Mat4& getViewMatrix() const { return view_; }
    Mat4 getViewProjectionMatrix() const { return projection_ * view_; }

    // The world point of a view point: src x and y in the viewport's units with y
    // down from its top, src z the depth from 0 (near plane) to 1 (far plane).
    Vec3 unproject(const Size& viewport, const Vec3& src) const;

    Camera3D() = default;

private:
    void updateView();

    Mat4 projection_;
    Mat4 view_;
    Vec3 position_;
    Vec3 target_{0, 0, -1};
    Vec3 up_{0, 1, 0};
};

} // namespace ze
