/*
 * Puts a paper-coloured canvas in a frame and, beside it, a column of buttons made from plain
 * colour layers with their own touch listeners. Strokes are the canvas's own work; this code sets
 * up the pen and switches it between drawing and erasing. erasing_ is the one piece of tool state,
 * and showTool carries it over to the pen and to the two tool buttons, so each change of tool must
 * end there. init fails as a whole when there is no renderer, brush or canvas, which lets the
 * later methods use canvas_ and its pen unchecked.
 */
#include "app/demo/DrawingCorner.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Touch.h"
#include "framework/QXCanvas.h"

namespace zoo::demo {
namespace {

const ze::Color3B kIdle(70, 80, 110);
const ze::Color3B kChosen(235, 140, 40);
// Shared by init and clearPicture, so that a cleared canvas looks like a new one.
constexpr float kPaper[4] = {0.97f, 0.95f, 0.88f, 1.0f};
constexpr int kBrush = 14;

// A soft round brush written once into the writable folder (pens load files).
std::string brushFile() {
    // The name does not carry the size, so a changed kBrush or falloff takes effect only once the
    // old file is gone.
    const std::string path = ze::FileUtils::getInstance()->getWritablePath() + "demo_brush.png";
    if (ze::FileUtils::getInstance()->isFileExist(path)) return path;
    auto image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    image->initWithSize(kBrush, kBrush, false);
    const float r = kBrush / 2.0f;
    for (int y = 0; y < kBrush; ++y)
        for (int x = 0; x < kBrush; ++x) {
            // Measured from the pixel's centre, which keeps the brush symmetric: the first column
            // lies at 0.5 - 7 = -6.5 and the last at 13.5 - 7 = 6.5. Dividing by the radius then
            // makes 1 the rim.
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy) / r;
            uint8_t* p = image->getData() + (y * kBrush + x) * 4;
            p[0] = p[1] = p[2] = 255;
            // Opaque up to 0.6 of the radius, then a straight fade to nothing at the rim; at 0.8
            // it is 255 * 0.2 / 0.4, about half.
            p[3] = static_cast<uint8_t>(d >= 1 ? 0 : d < 0.6f ? 255 : 255 * (1 - d) / 0.4f);
        }
    if (!image->saveToFile(path)) return std::string();
    return path;
}

// Tests the touch in the node's own space, where its rectangle starts at (0, 0) wherever the node
// stands.
bool inside(ze::Node* node, ze::Touch* touch) {
    const ze::Vec2 p = node->convertTouchToNodeSpace(touch);
    const ze::Size& s = node->getContentSize();
    return ze::Rect(0, 0, s.width, s.height).containsPoint(p);
}

} // namespace

DrawingCorner* DrawingCorner::create() { return ze::createObject<DrawingCorner>(); }

bool DrawingCorner::init() {
    if (!Node::init() || !ze::RenderSystem::isRunning()) return false;
    const std::string brush = brushFile();
    QXPen* pen = brush.empty() ? nullptr : QXPen::create(brush);
    canvas_ = QXCanvas::create(kCanvasWidth, kCanvasHeight);
    if (!pen || !canvas_) {
        ZE_ERROR("DrawingCorner: no canvas or no pen; the corner is left out");
        return false;
    }
    // A dark frame shows through where the eraser takes the paper away.
    auto* frame = ze::LayerColor::create(ze::Color4B(30, 35, 50, 255), kCanvasWidth + 12, kCanvasHeight + 12);
    // Six points further out on each side, matching the 12 added to the width and the height.
    frame->setPosition(kCanvasX - 6, kCanvasY - 6);
    addChild(frame, 0, "frame");

    canvas_->setPosition(kCanvasX, kCanvasY);
    canvas_->clear(kPaper[0], kPaper[1], kPaper[2], kPaper[3]);
    pen->setAntiAliasTexParameters();
    pen->setPenColor(ze::Color3B(40, 70, 160));
    pen->setDrawStep(2);
    // showTool takes the pen back from the canvas, so the pen has to be set before it runs.
    canvas_->setPen(pen);
    canvas_->setTouchDrawEnabled(true, false, false, false);
    canvas_->setEnableUndo(true, kUndoLimit);
    addChild(canvas_, 1, "canvas");

    // Only these two are kept, because showTool recolours them; the other two buttons have no
    // state to show.
    penButton_ = addButton("Pen", kPenY, &DrawingCorner::choosePen);
    eraserButton_ = addButton("Eraser", kEraserY, &DrawingCorner::chooseEraser);
    addButton("Undo", kUndoY, &DrawingCorner::undo);
    addButton("Clear", kClearY, &DrawingCorner::clearPicture);
    // Runs last, as it needs the pen and both button pointers.
    showTool();
    return true;
}

// `action` is a member function of this class, called on this corner when a touch both starts and
// ends on the button.
ze::LayerColor* DrawingCorner::addButton(const char* text, float y, void (DrawingCorner::*action)()) {
    auto* button = ze::LayerColor::create(ze::Color4B(kIdle.r, kIdle.g, kIdle.b, 255), kButtonWidth, kButtonHeight);
    button->setPosition(kButtonX, y);
    addChild(button, 2, text);
    if (ze::Label* label = ze::Label::createWithSystemFont(text, "", 22)) {
        label->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        label->setPosition(kButtonWidth / 2, kButtonHeight / 2);
        button->addChild(label, 1, "text");
    }
    auto* listener = ze::EventListenerTouchOneByOne::create();
    // A touch that a button claims goes no further, so it does not reach nodes beneath.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [button](ze::Touch* t, ze::Event*) { return inside(button, t); };
    listener->onTouchEnded = [this, button, action](ze::Touch* t, ze::Event*) {
        // A finger that slides off before lifting cancels the press.
        if (inside(button, t)) (this->*action)();
    };
    ze::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, button);
    return button;
}

void DrawingCorner::choosePen() {
    erasing_ = false;
    showTool();
}

void DrawingCorner::chooseEraser() {
    erasing_ = true;
    showTool();
}

void DrawingCorner::undo() { canvas_->undo(); }

// The push has to come first: after the clear it would save the empty paper.
void DrawingCorner::clearPicture() {
    canvas_->pushUndo();  // so that clearing can be undone too
    canvas_->clear(kPaper[0], kPaper[1], kPaper[2], kPaper[3]);
}

void DrawingCorner::showTool() {
    QXPen* pen = canvas_->getPen();
    pen->setPenEraserMode(erasing_);
    // The eraser works at twice the pen's size setting.
    pen->setPenSize(erasing_ ? 2.0f : 1.0f);
    penButton_->setColor(erasing_ ? kIdle : kChosen);
    eraserButton_->setColor(erasing_ ? kChosen : kIdle);
}

} // namespace zoo::demo
