#pragma once
// The demo's first page: framework nodes that react to touches, and labels
// that react to keys, in design space (1363 x 768, origin bottom left).
//   - "button": a button that bounces on each click (a touch that ends within
//     15 points of where it began), switches its picture between two colours
//     and plays "sound/button.mp3" when that file exists;
//   - "box": a sprite that follows drags (kept inside the design area);
//   - "pinch": a checkered layer that one finger drags and two fingers (the
//     first one on the layer, the second anywhere) zoom and rotate;
//   - "keyLabel": shows the last key (back or menu) and the last trip to the
//     background;
//   - "drawing": the drawing corner, bottom right.

#include "app/demo/DemoPages.h"
#include "engine/base/Math.h"
#include "engine/scene/Scene.h"

class QXButton;
class QXLayer;
class QXSprite;

namespace ze {
class EventListener;
class Label;
} // namespace ze

namespace zoo::demo {

class DemoScene : public ze::Scene {
public:
    static DemoScene* create();
    bool init() override;

    // Where things start: the bottom-left corners and sizes of the button and
    // the box, the centre and size of the pinch layer.
    static constexpr float kButtonX = 160, kButtonY = 420, kButtonWidth = 240, kButtonHeight = 110;
    static constexpr float kBoxX = 620, kBoxY = 260, kBoxSize = 140;
    static constexpr float kPinchX = 1080, kPinchY = 420, kPinchSize = 128;
    static const ze::Color3B kButtonIdle;
    static const ze::Color3B kButtonToggled;
    static constexpr const char* kTapSound = kDemoTapSound;

    QXButton* button() const { return button_; }
    QXSprite* box() const { return box_; }
    QXLayer* pinch() const { return pinch_; }
    ze::Label* keyLabel() const { return keyLabel_; }
    int taps() const { return taps_; }

    void onEnter() override;
    void onExit() override;

private:
    void buildButton();
    void buildBox();
    void buildPinch();
    void buildKeys();
    void showButtonColour();

    QXButton* button_ = nullptr;
    QXSprite* box_ = nullptr;
    QXLayer* pinch_ = nullptr;
    ze::Label* keyLabel_ = nullptr;
    int taps_ = 0;
    ze::EventListener* foregroundListener_ = nullptr;
};

} // namespace zoo::demo
