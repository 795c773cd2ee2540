#pragma once
// The demo scene: a few coloured layers, a sprite and labels that react to
// touches and keys, in design space (1363 x 768, origin bottom left).
//   - "button": a box that switches between two colours on each tap (a touch
//     that ends within 15 points of where it began) and plays "sound/button.mp3"
//     when that file exists;
//   - "box": a box that follows drags;
//   - "pinch": a checkered sprite that two fingers scale and rotate;
//   - "keyLabel": shows the last key (back or menu) and the last trip to the
//     background.

#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/Scene.h"

namespace ze {
class EventListener;
class Label;
class LayerColor;
class Sprite;
class Touch;
} // namespace ze

namespace zoo::demo {

class DemoScene : public ze::Scene {
public:
    static DemoScene* create();
    bool init() override;

    // Where things start (bottom-left corners and sizes of the boxes, the
    // centre of the sprite).
    static constexpr float kButtonX = 160, kButtonY = 420, kButtonWidth = 240, kButtonHeight = 110;
    static constexpr float kBoxX = 620, kBoxY = 260, kBoxSize = 140;
    static constexpr float kPinchX = 1080, kPinchY = 420;
    static const ze::Color3B kButtonIdle;
    static const ze::Color3B kButtonToggled;
    static constexpr const char* kTapSound = "sound/button.mp3";

    ze::LayerColor* button() const { return button_; }
    ze::LayerColor* box() const { return box_; }
    ze::Sprite* pinch() const { return pinch_; }
    ze::Label* keyLabel() const { return keyLabel_; }
    int taps() const { return taps_; }

    void onEnter() override;
    void onExit() override;

private:
    void buildButton();
    void buildBox();
    void buildPinch();
    void buildKeys();
    void pinchMoved(const std::vector<ze::Touch*>& touches);

    ze::LayerColor* button_ = nullptr;
    ze::LayerColor* box_ = nullptr;
    ze::Sprite* pinch_ = nullptr;
    ze::Label* keyLabel_ = nullptr;
    int taps_ = 0;
    bool tapSoundExists_ = false;

    // The two fingers of a pinch, by touch id (0 and 1); valid flags say which are down.
    ze::Vec2 fingers_[2];
    bool fingerDown_[2] = {false, false};
    ze::EventListener* foregroundListener_ = nullptr;
};

} // namespace zoo::demo
