#include "app/demo/DemoScene.h"

#include <cmath>
#include <vector>

#include "app/demo/DrawingCorner.h"
#include "engine/audio/AudioEngine.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Touch.h"

namespace zoo::demo {
namespace {

constexpr float kTapSlop = 15;
constexpr int kPinchTexture = 128;

ze::EventDispatcher* dispatcher() { return ze::EventDispatcher::getInstance(); }

bool inside(ze::Node* node, ze::Touch* touch) {
    ze::Vec2 p = node->convertTouchToNodeSpace(touch);
    const ze::Size& s = node->getContentSize();
    return ze::Rect(0, 0, s.width, s.height).containsPoint(p);
}

ze::Label* makeLabel(const std::string& text, float size, const ze::Vec2& at) {
    ze::Label* label = ze::Label::createWithSystemFont(text, "", size);
    if (label) label->setPosition(at);
    return label;
}

// A checkerboard with a bright frame, so that rotation and scale show.
ze::Texture2D* checkerTexture() {
    if (!ze::RenderSystem::isRunning()) return nullptr;
    std::vector<uint8_t> pixels(kPinchTexture * kPinchTexture * 4);
    for (int y = 0; y < kPinchTexture; ++y) {
        for (int x = 0; x < kPinchTexture; ++x) {
            uint8_t* p = &pixels[(y * kPinchTexture + x) * 4];
            bool frame = x < 6 || y < 6 || x >= kPinchTexture - 6 || y >= kPinchTexture - 6;
            bool dark = ((x / 16) + (y / 16)) % 2 == 0;
            p[0] = frame ? 250 : dark ? 120 : 240;
            p[1] = frame ? 220 : dark ? 40 : 200;
            p[2] = frame ? 60 : dark ? 150 : 230;
            p[3] = 255;
        }
    }
    ze::Texture2D* texture = ze::Texture2D::create();
    if (!texture->initWithData(pixels.data(), kPinchTexture, kPinchTexture, true)) return nullptr;
    return texture;
}

} // namespace

const ze::Color3B DemoScene::kButtonIdle(235, 140, 40);
const ze::Color3B DemoScene::kButtonToggled(60, 185, 90);

DemoScene* DemoScene::create() { return ze::createObject<DemoScene>(); }

bool DemoScene::init() {
    if (!Scene::init()) return false;
    addChild(ze::LayerGradient::create(ze::Color4B(20, 40, 80, 255), ze::Color4B(30, 110, 120, 255)), 0, "background");
    if (ze::Label* title = makeLabel("zoo engine demo", 40, ze::Vec2(681, 700))) addChild(title, 1, "title");
    buildButton();
    buildBox();
    buildPinch();
    buildKeys();
    if (DrawingCorner* corner = DrawingCorner::create()) addChild(corner, 2, "drawing");
    tapSoundExists_ = ze::FileUtils::getInstance()->isFileExist(kTapSound);
    return true;
}

void DemoScene::buildButton() {
    button_ = ze::LayerColor::create(ze::Color4B(kButtonIdle.r, kButtonIdle.g, kButtonIdle.b, 255), kButtonWidth,
                                     kButtonHeight);
    button_->setPosition(kButtonX, kButtonY);
    addChild(button_, 2, "button");
    if (ze::Label* text = makeLabel("Tap me", 32, ze::Vec2(kButtonWidth / 2, kButtonHeight / 2))) {
        text->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        button_->addChild(text, 1, "text");
    }
    auto* listener = ze::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](ze::Touch* t, ze::Event*) { return inside(button_, t); };
    listener->onTouchEnded = [this](ze::Touch* t, ze::Event*) {
        if ((t->getLocation() - t->getStartLocation()).length() >= kTapSlop || !inside(button_, t)) return;
        ++taps_;
        button_->setColor(taps_ % 2 ? kButtonToggled : kButtonIdle);
        if (tapSoundExists_) ze::AudioEngine::getInstance()->play(kTapSound);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, button_);
}

void DemoScene::buildBox() {
    box_ = ze::LayerColor::create(ze::Color4B(70, 130, 235, 255), kBoxSize, kBoxSize);
    box_->setPosition(kBoxX, kBoxY);
    addChild(box_, 3, "box");
    if (ze::Label* text = makeLabel("Drag me", 26, ze::Vec2(kBoxSize / 2, kBoxSize / 2))) {
        text->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        box_->addChild(text, 1, "text");
    }
    auto* listener = ze::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](ze::Touch* t, ze::Event*) { return inside(box_, t); };
    listener->onTouchMoved = [this](ze::Touch* t, ze::Event*) { box_->setPosition(box_->getPosition() + t->getDelta()); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, box_);
}

void DemoScene::buildPinch() {
    ze::Texture2D* texture = checkerTexture();
    pinch_ = texture ? ze::Sprite::createWithTexture(texture) : ze::Sprite::create();
    if (!texture) pinch_->setContentSize(ze::Size(kPinchTexture, kPinchTexture));
    pinch_->setPosition(kPinchX, kPinchY);
    addChild(pinch_, 2, "pinch");
    if (ze::Label* hint = makeLabel("Shift + drag: pinch and rotate", 22, ze::Vec2(kPinchX, kPinchY - 130))) {
        hint->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        addChild(hint, 1, "pinchHint");
    }
    // Touches no box took: two of them scale and turn the sprite.
    auto* listener = ze::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<ze::Touch*>& touches, ze::Event*) {
        for (ze::Touch* t : touches) {
            if (t->getId() < 0 || t->getId() > 1) continue;
            fingers_[t->getId()] = t->getLocation();
            fingerDown_[t->getId()] = true;
        }
    };
    listener->onTouchesMoved = [this](const std::vector<ze::Touch*>& touches, ze::Event*) { pinchMoved(touches); };
    auto lift = [this](const std::vector<ze::Touch*>& touches, ze::Event*) {
        for (ze::Touch* t : touches)
            if (t->getId() >= 0 && t->getId() <= 1) fingerDown_[t->getId()] = false;
    };
    listener->onTouchesEnded = lift;
    listener->onTouchesCancelled = lift;
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void DemoScene::pinchMoved(const std::vector<ze::Touch*>& touches) {
    ze::Vec2 before = fingers_[1] - fingers_[0];
    for (ze::Touch* t : touches)
        if (t->getId() >= 0 && t->getId() <= 1 && fingerDown_[t->getId()]) fingers_[t->getId()] = t->getLocation();
    if (!fingerDown_[0] || !fingerDown_[1]) return;
    ze::Vec2 after = fingers_[1] - fingers_[0];
    float lengthBefore = before.length(), lengthAfter = after.length();
    if (lengthBefore < 1 || lengthAfter < 1) return;
    float scale = pinch_->getScale() * lengthAfter / lengthBefore;
    pinch_->setScale(std::fmin(4.0f, std::fmax(0.25f, scale)));
    // World angles turn anticlockwise; node rotation turns clockwise.
    float turn = std::atan2(after.y, after.x) - std::atan2(before.y, before.x);
    pinch_->setRotation(pinch_->getRotation() - turn * 180.0f / static_cast<float>(M_PI));
}

void DemoScene::buildKeys() {
    keyLabel_ = makeLabel("last key: none", 30, ze::Vec2(kButtonX, 200));
    if (!keyLabel_) return;
    keyLabel_->setAnchorPoint(ze::Vec2(0, 0.5f));
    addChild(keyLabel_, 2, "keyLabel");
    auto* listener = ze::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](ze::KeyCode key, ze::Event*) {
        if (key == ze::KeyCode::Back) keyLabel_->setString("last key: back");
        else if (key == ze::KeyCode::Menu) keyLabel_->setString("last key: menu");
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, keyLabel_);
}

void DemoScene::onEnter() {
    Scene::onEnter();
    foregroundListener_ = dispatcher()->addCustomEventListener("event_come_to_foreground", [this](ze::EventCustom*) {
        if (keyLabel_) keyLabel_->setString("back from the background");
    });
}

void DemoScene::onExit() {
    if (foregroundListener_) dispatcher()->removeEventListener(foregroundListener_);
    foregroundListener_ = nullptr;
    Scene::onExit();
}

} // namespace zoo::demo
