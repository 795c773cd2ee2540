/*
 * Builds a page of independent touch and key samples, each by its own build method that adds its
 * node to the scene and keeps a plain pointer to it. init runs the builders once; after that
 * everything happens in callbacks, which capture the scene and change its labels or the button's
 * picture. The tap count is the button's whole state, and its colour is worked out from that
 * count. The listener for coming back from the background is held only between onEnter and onExit.
 */
#include "app/demo/DemoScene.h"

#include <string>

#include "app/demo/DemoImages.h"
#include "app/demo/DrawingCorner.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "framework/QXButton.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"

namespace zoo::demo {
namespace {

ze::EventDispatcher* dispatcher() { return ze::EventDispatcher::getInstance(); }

ze::Label* makeLabel(const std::string& text, float size, const ze::Vec2& at) {
    ze::Label* label = ze::Label::createWithSystemFont(text, "", size);
    if (label) label->setPosition(at);
    return label;
}

// A sprite of the picture; without one (nothing is drawn, or the picture could
// not be written) an empty sprite of the same size, which still takes touches.
QXSprite* pictureSprite(const std::string& picture, float width, float height) {
    QXSprite* sprite = picture.empty() ? nullptr : QXSprite::create(picture);
    if (sprite) return sprite;
    sprite = QXSprite::create();
    if (sprite) sprite->setContentSize(ze::Size(width, height));
    return sprite;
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
    // The page counts as made only with its three touch nodes; the title, the key label and the
    // drawing corner may be absent.
    return button_ && box_ && pinch_;
}

void DemoScene::buildButton() {
    const std::string picture = solidImage(static_cast<int>(kButtonWidth), static_cast<int>(kButtonHeight),
                                           ze::Color4B(255, 255, 255, 255));
    // The picture is plain white so that the colour set on it later shows unchanged.
    button_ = picture.empty() ? nullptr : QXButton::create(picture);
    if (!button_) {
        button_ = QXButton::create();
        if (!button_) return;
        button_->setContentSize(ze::Size(kButtonWidth, kButtonHeight));
    }
    // Centred, so that the bounce grows from the middle.
    button_->setPosition(kButtonX + kButtonWidth / 2, kButtonY + kButtonHeight / 2);
    button_->setClickAniType(QXButton::ClickAniType::Scale);
    button_->setTitleSystemFont("Tap me", "", 32, ze::Color3B::WHITE);
    // The button's own colour belongs to the press effect: the picture carries the colour.
    showButtonColour();
    // The click sound is named by its key, not its path, so the file is registered before the
    // button refers to it.
    if (ze::FileUtils::getInstance()->isFileExist(kTapSound)) {
        QXUtils::addEffectOnce(kTapSound);
        button_->setClickSoundName(kDemoTapSoundKey);
    }
    button_->setOnClick([this](ze::Node*, QXTouchEvent*) {
        ++taps_;
        showButtonColour();
    });
    addChild(button_, 2, "button");
}

void DemoScene::showButtonColour() {
    // An odd count shows the toggled colour: the first tap makes 1 and toggles, the second makes 2
    // and returns to idle. A button without a picture has nothing to colour.
    if (ze::Scale9Sprite* picture = button_->getScale9Sprite())
        picture->setColor(taps_ % 2 ? kButtonToggled : kButtonIdle);
}

void DemoScene::buildBox() {
    box_ = pictureSprite(solidImage(static_cast<int>(kBoxSize), static_cast<int>(kBoxSize),
                                    ze::Color4B(70, 130, 235, 255)),
                         kBoxSize, kBoxSize);
    if (!box_) return;
    // With the anchor in the corner, the position is the box's bottom-left point, which is also
    // what the rectangle below limits.
    box_->setAnchorPoint(ze::Vec2(0, 0));
    box_->setPosition(kBoxX, kBoxY);
    box_->setMoveAble(true);
    const ze::Size design = ze::Director::getInstance()->getWinSize();
    // The box's own size is taken off so that its far edges stay inside too: in a 1363 x 768
    // design the corner may go from 0 to 1223 across and from 0 to 628 up.
    box_->setMoveAbleRect(ze::Rect(0, 0, design.width - kBoxSize, design.height - kBoxSize));
    addChild(box_, 3, "box");
    if (ze::Label* text = makeLabel("Drag me", 26, ze::Vec2(kBoxSize / 2, kBoxSize / 2))) {
        text->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        box_->addChild(text, 1, "text");
    }
}

void DemoScene::buildPinch() {
    pinch_ = QXLayer::create();
    if (!pinch_) return;
    pinch_->setContentSize(ze::Size(kPinchSize, kPinchSize));
    // The layer must honour its anchor here, so that kPinchX and kPinchY name its centre and not
    // its corner.
    pinch_->setIgnoreAnchorPointForPosition(false);
    pinch_->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    pinch_->setPosition(kPinchX, kPinchY);
    // The layer's touch area is its framework children's: the checkerboard.
    if (QXSprite* checker = pictureSprite(checkerImage(static_cast<int>(kPinchSize)), kPinchSize, kPinchSize)) {
        checker->setPosition(kPinchSize / 2, kPinchSize / 2);
        pinch_->addChild(checker, 0, "checker");
    }
    // The first finger holds the layer (and drags it while it is alone); a
    // second finger anywhere zooms and turns it.
    pinch_->setMoveAble(true);
    pinch_->setZoomAble(true);
    pinch_->setRotateAble(true);
    // The limits let the 128-point layer shrink to 32 points and grow to 512.
    pinch_->setZoomMinScale(0.25f);
    pinch_->setZoomMaxScale(4.0f);
    addChild(pinch_, 2, "pinch");
    // The hint is a child of the scene, not of the layer, so it stays put and readable while the
    // layer is dragged, zoomed or turned.
    if (ze::Label* hint = makeLabel("Shift + drag on it: pinch and rotate", 22, ze::Vec2(kPinchX, kPinchY - 130))) {
        hint->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        addChild(hint, 1, "pinchHint");
    }
}

void DemoScene::buildKeys() {
    keyLabel_ = makeLabel("last key: none", 30, ze::Vec2(kButtonX, 200));
    // Without the label no key listener is made, because the handler writes to the label and the
    // listener is attached to it.
    if (!keyLabel_) return;
    keyLabel_->setAnchorPoint(ze::Vec2(0, 0.5f));
    addChild(keyLabel_, 2, "keyLabel");
    auto* listener = ze::EventListenerKeyboard::create();
    // Keys other than back and menu leave the text as it was.
    listener->onKeyReleased = [this](ze::KeyCode key, ze::Event*) {
        if (key == ze::KeyCode::Back) keyLabel_->setString("last key: back");
        else if (key == ze::KeyCode::Menu) keyLabel_->setString("last key: menu");
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, keyLabel_);
}

void DemoScene::onEnter() {
    Scene::onEnter();
    // No node is given for this listener to follow, so onExit has to remove it; left in place, its
    // lambda would keep pointing at a page that may be gone.
    foregroundListener_ = dispatcher()->addCustomEventListener("event_come_to_foreground", [this](ze::EventCustom*) {
        if (keyLabel_) keyLabel_->setString("back from the background");
    });
}

void DemoScene::onExit() {
    if (foregroundListener_) dispatcher()->removeEventListener(foregroundListener_);
    // Cleared so that a later onExit does not remove the same listener twice.
    foregroundListener_ = nullptr;
    Scene::onExit();
}

} // namespace zoo::demo
