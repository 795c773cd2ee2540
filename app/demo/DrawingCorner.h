#pragma once
// The demo's drawing corner: a canvas one paints on with the mouse (or a
// finger), with buttons for the pen, the eraser, undo and clearing, bottom
// right in design space.

#include "engine/scene/Node.h"

class QXCanvas;
class QXPen;

namespace ze {
class LayerColor;
}

namespace zoo::demo {

class DrawingCorner : public ze::Node {
public:
    static DrawingCorner* create();
    // False (and no corner) when no canvas can be made, e.g. without drawing.
    bool init() override;

    // Where the canvas lies (bottom-left corner) and its size.
    static constexpr float kCanvasX = 950, kCanvasY = 40, kCanvasWidth = 340, kCanvasHeight = 200;
    // The buttons' column: left edge, width, height, and the bottom of each.
    static constexpr float kButtonX = 820, kButtonWidth = 110, kButtonHeight = 44;
    static constexpr float kPenY = 196, kEraserY = 144, kUndoY = 92, kClearY = 40;
    static constexpr int kUndoLimit = 10;

    QXCanvas* canvas() const { return canvas_; }
    bool isErasing() const { return erasing_; }

private:
    ze::LayerColor* addButton(const char* text, float y, void (DrawingCorner::*action)());
    void choosePen();
    void chooseEraser();
    void undo();
    void clearPicture();
    void showTool();

    QXCanvas* canvas_ = nullptr;
    ze::LayerColor* penButton_ = nullptr;
    ze::LayerColor* eraserButton_ = nullptr;
    bool erasing_ = false;
};

} // namespace zoo::demo
