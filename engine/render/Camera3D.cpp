/*
 * Keeps a projection and a view matrix and turns viewport points back into world points. Creation
 * sets the projection only; moving or turning the camera updates the stored vectors and then
 * rebuilds the view from them.
 */
#include "engine/render/Camera3D.h"

#include "engine/scene/Director.h"

namespace ze {

Camera3D* Camera3D::createOrthographic(float width, float height, float zNear, float zFar) {
    auto* camera = new Camera3D();
    camera->projection_ = Mat4::orthographic(0, width, 0, height, zNear, zFar);
    camera->autorelease();
    return camera;
}

Camera3D* Camera3D::createPerspective(float fovY, float aspect, float zNear, float zFar) {
    auto* camera = new Camera3D();
    camera->projection_ = Mat4::perspective(fovY, aspect, zNear, zFar);
    camera->autorelease();
    return camera;
}

Camera3D* Camera3D::getDefaultCamera() {
    static RefPtr<Camera3D> camera;
    static Size size;
    const Size win = Director::getInstance()->getWinSize();
    if (!camera || size != win) {
        // The static reference keeps the shared camera between calls; a new window size replaces
        // it, dropping any move a caller made.
        camera = RefPtr<Camera3D>::adopt(new Camera3D());
        camera->projection_ = Mat4::orthographic(0, win.width, 0, win.height, -1024, 1024);
        size = win;
    }
    return camera.get();
}

void Camera3D::setPosition3D(const Vec3& position) {
    // The target moves along, so the direction stays: from (0, 0, 0) looking at (0, 0, -1), a move
    // to (5, 0, 10) looks at (5, 0, 9).
    const Vec3 offset = target_ - position_;
    position_ = position;
    target_ = position + offset;
    updateView();
}

void Camera3D::lookAt(const Vec3& target, const Vec3& up) {
    target_ = target;
    up_ = up;
    updateView();
}

void Camera3D::updateView() { view_ = Mat4::lookAt(position_, target_, up_); }

Vec3 Camera3D::unproject(const Size& viewport, const Vec3& src) const {
    if (viewport.width <= 0 || viewport.height <= 0) return Vec3();
    // Maps to the range -1 to 1 with y flipped: in a 960 by 640 viewport, (480, 160, 0) becomes
    // (0, 0.5, -1).
    const Vec4 ndc(2.0f * src.x / viewport.width - 1.0f, 1.0f - 2.0f * src.y / viewport.height, 2.0f * src.z - 1.0f,
                   1.0f);
    const Vec4 world = getViewProjectionMatrix().inverse().transform(ndc);
    // A perspective inverse can leave w other than 1, so the point is divided by it, except at w
    // 0.
    if (world.w == 0) return Vec3(world.x, world.y, world.z);
    return Vec3(world.x / world.w, world.y / world.w, world.z / world.w);
}

} // namespace ze
