/*
 * Follows the mouse button and a mirrored second point and sends their changes to the sink as
 * touch events. Moves and releases count only after a press, and second_ tells whether touch 1 is
 * down. Positions are kept and mirrored in view pixels and converted to design space last.
 */
#include "app/host/WindowInput.h"

#include <cstdio>

#include "engine/scene/Director.h"

namespace zoo::host {

WindowInput::WindowInput(int width, int height, Sink sink, ToDesign toDesign)
    : width_(width), height_(height), sink_(std::move(sink)), toDesign_(std::move(toDesign)) {
    if (!toDesign_) toDesign_ = [](const ze::Vec2& v) { return ze::Director::getInstance()->convertToGL(v); };
}

ze::Vec2 WindowInput::mirrored(const ze::Vec2& view) const {
    // In an 800 by 600 view, (100, 50) becomes (700, 550).
    return ze::Vec2(static_cast<float>(width_) - view.x, static_cast<float>(height_) - view.y);
}

void WindowInput::touch(ze::TouchPhase phase, int id, const ze::Vec2& view) {
    ze::Vec2 p = toDesign_(view);
    emit(makeTouchEvent(phase, id, p.x, p.y));
}

void WindowInput::mouseDown(float x, float y, bool modifier) {
    if (down_) return;
    down_ = true;
    last_ = ze::Vec2(x, y);
    touch(ze::TouchPhase::Began, 0, last_);
    if (modifier) {
        second_ = true;
        touch(ze::TouchPhase::Began, 1, mirrored(last_));
    }
}

void WindowInput::mouseMove(float x, float y, bool modifier) {
    if (!down_) return;
    last_ = ze::Vec2(x, y);
    touch(ze::TouchPhase::Moved, 0, last_);
    if (second_) touch(ze::TouchPhase::Moved, 1, mirrored(last_));
    // Comes after the moves, so touch 1 begins or ends at the new position.
    modifierChanged(modifier);
}

void WindowInput::mouseUp(float x, float y) {
    if (!down_) return;
    ze::Vec2 at(x, y);
    // A release elsewhere first sends a move, so touches end where they last moved.
    if (at != last_) {
        last_ = at;
        touch(ze::TouchPhase::Moved, 0, last_);
        if (second_) touch(ze::TouchPhase::Moved, 1, mirrored(last_));
    }
    if (second_) touch(ze::TouchPhase::Ended, 1, mirrored(last_));
    touch(ze::TouchPhase::Ended, 0, last_);
    down_ = false;
    second_ = false;
}

void WindowInput::modifierChanged(bool modifier) {
    // Acts only on a change, so a repeated call cannot begin touch 1 twice.
    if (!down_ || modifier == second_) return;
    second_ = modifier;
    touch(modifier ? ze::TouchPhase::Began : ze::TouchPhase::Ended, 1, mirrored(last_));
}

void WindowInput::shotKey() {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%06lld", static_cast<long long>(frame_));
    emit(makeEvent("shot", {name}));
}

} // namespace zoo::host
