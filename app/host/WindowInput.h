#pragma once
// Turns what happens in the window into script events, so that live play goes
// through the same path as a script and can be recorded:
//   - mouse button 1 is touch 0 (view pixels converted to design space);
//   - a held modifier (Shift or Ctrl) while the button is down adds touch 1,
//     mirrored about the window centre (pinch and rotate);
//   - the back and menu keys, the screenshot key;
//   - minimise and restore are going to the background and coming back;
//   - closing the window ends the run.
// No window system here: the window feeds it, tests feed it directly.

#include <cstdint>
#include <functional>

#include "app/host/Script.h"
#include "engine/base/Math.h"

namespace zoo::host {

class WindowInput {
public:
    using Sink = std::function<void(const ScriptEvent&)>;
    // View pixels (y down) to design space; the director's conversion by default.
    using ToDesign = std::function<ze::Vec2(const ze::Vec2&)>;

    WindowInput(int width, int height, Sink sink, ToDesign toDesign = nullptr);

    void mouseDown(float x, float y, bool modifier);
    void mouseMove(float x, float y, bool modifier);
    void mouseUp(float x, float y);
    // Shift or Ctrl went down or up (without a mouse move).
    void modifierChanged(bool modifier);

    void backKey() { emit(makeEvent("key", {"back"})); }
    void menuKey() { emit(makeEvent("key", {"menu"})); }
    // A screenshot named after the frame about to run ("shot-000120").
    void shotKey();
    void minimised() { emit(makeEvent("background")); }
    void restored() { emit(makeEvent("foreground")); }
    void closed() { emit(makeEvent("quit")); }

    // The index of the frame that the next events are applied before.
    void setFrame(int64_t frame) { frame_ = frame; }
    bool buttonDown() const { return down_; }
    bool secondFinger() const { return second_; }

private:
    void emit(const ScriptEvent& e) {
        if (sink_) sink_(e);
    }
    void touch(ze::TouchPhase phase, int id, const ze::Vec2& view);
    ze::Vec2 mirrored(const ze::Vec2& view) const;

    int width_, height_;
    Sink sink_;
    ToDesign toDesign_;
    bool down_ = false;
    bool second_ = false;
    ze::Vec2 last_;
    int64_t frame_ = 0;
};

} // namespace zoo::host
