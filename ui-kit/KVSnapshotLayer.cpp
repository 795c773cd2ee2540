// KVSnapshotLayer: set-up, buttons, layout, flash and closing.
#include "ui-kit/KVSnapshotLayer.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXButton.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"
#include "ui-kit/KVTags.h"
#include "ui-kit/KVToolbar.h"

namespace {

constexpr int kFrameZ = 0;
constexpr int kPreviewZ = 1;
constexpr int kButtonZ = 2;
constexpr int kFlashZ = 10010;
constexpr float kFlashScale = 1000;
// The fade and the wait run one after the other, 0.25 + 0.3 = 0.55 s, the figure the header gives
// for the flash; change them together with it.
constexpr float kFlashFade = 0.25f;
constexpr float kFlashWait = 0.3f;

} // namespace

KVSnapshotLayer::KVSnapshotLayer() = default;
KVSnapshotLayer::~KVSnapshotLayer() = default;

KVSnapshotLayer* KVSnapshotLayer::create(const QXTouchHandler& onClick) {
    return ze::createObject<KVSnapshotLayer>(onClick);
}

// Success guarantees a frame_, either the loaded picture or an empty sprite; show and
// setControlVisibleEnabled use it without a null check.
bool KVSnapshotLayer::init(const QXTouchHandler& onClick) {
    if (!QXLayer::init()) return false;
    onClick_ = onClick;
    ze::Director* director = ze::Director::getInstance();
    const ze::Size window = director->getWinSize();
    const ze::Size visible = director->getVisibleSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(ze::Rect(0, 0, window.width, window.height), false);

    frame_ = ze::Sprite::create(kFrameFile);
    if (!frame_) {
        // Without its picture the frame is an empty sprite of the visible size,
        // so the layout and the buttons still work.
        qxLog("KVSnapshotLayer::create", std::string("cannot load the frame picture ") + kFrameFile);
        frame_ = ze::Sprite::create();
        if (!frame_) return false;
        frame_->setContentSize(visible);
    }
    addChild(frame_, kFrameZ);
    const ze::Size frameSize = frame_->getContentSize();
    // A 640 x 360 frame on a 1280 x 720 view gives 2 and 2. A zero side falls back to 1 instead of
    // becoming a divisor.
    scaleToWidth_ = frameSize.width > 0 ? visible.width / frameSize.width : 1.0f;
    scaleToHeight_ = frameSize.height > 0 ? visible.height / frameSize.height : 1.0f;

    // As a child, this toolbar counts as hidden while the layer is hidden, and then ignores the
    // back key without using up the shared press time.
    if (KVToolbar* backKey = KVToolbar::createBackKey([this] { hide(true); })) addChild(backKey, -1);

    setVisible(false);
    setEnabled(false, true);
    return true;
}

void KVSnapshotLayer::onEnter() {
    QXLayer::onEnter();
    // Later enters must not save again: by then hide or a flash may have switched the row off, and
    // that hidden state would replace the one to restore.
    if (!firstEnter_) return;
    firstEnter_ = false;
    for (QXButton* button : buttons_) button->saveCurrentVisible();
}

// --- Buttons ------------------------------------------------------------------------------

QXButton* KVSnapshotLayer::addButton(const std::string& file, int tag, float scale, float x, float y,
                                     const char* suffix, const char* selectedFile, int touchPriority) {
    QXButton* button = QXButton::create(file);
    if (!button) {
        qxLog("KVSnapshotLayer::addButton", "cannot load the picture " + file + " of the button", tag);
        return nullptr;
    }
    button->setGlobalZOrder(getGlobalZOrder());
    button->setTag(tag);
    button->setScale(scale);
    button->setSelectedSpriteSuffix(suffix, selectedFile, false);
    button->setTouchPriority(touchPriority);
    button->setTouchSwallowsTouches(true);
    button->setOnClick([this](ze::Node* node, QXTouchEvent* event) { onButtonClick(node, event); });
    if (suffix && *suffix && selectedFile && *selectedFile) button->noClickMoveEffect();
    button->setEnabled(false, true);
    // Kept out of the row, the close button is not moved by layOutButtons and is shown outright
    // instead of getting a saved visibility back.
    if (tag == TAG_CLOSE)
        closeButton_ = button;
    else
        buttons_.pushBack(button);
    if (x != 0 || y != 0) button->setPosition(x, y);
    addChild(button, kButtonZ);
    return button;
}

void KVSnapshotLayer::onButtonClick(ze::Node* node, QXTouchEvent* event) {
    // The callback may drop the layer; this reference keeps it alive until the method returns.
    ze::RefPtr<KVSnapshotLayer> keep(this);
    // Hides without notifying, because the callback below already receives this click; hide(true)
    // would report it twice.
    if (node && node->getTag() == TAG_CLOSE) hide(false);
    if (onClick_) {
        const QXTouchHandler callback = onClick_;
        callback(node, event);
    }
}

void KVSnapshotLayer::setControlVisibleEnabled(bool on) {
    setEnabled(on, true);
    if (closeButton_) {
        closeButton_->setEnabled(on, true);
        closeButton_->setVisible(on);
    }
    for (QXButton* button : buttons_) {
        button->setEnabled(on, true);
        // Restoring, rather than plainly showing, keeps a row button hidden if it was hidden when
        // its state was saved.
        if (on)
            button->restoreSavedVisible();
        else
            button->setVisible(false);
    }
    frame_->setVisible(on);
    if (preview_) preview_->setVisible(on);
}

// --- Showing and hiding -------------------------------------------------------------------

void KVSnapshotLayer::snapShow(ze::Node* node, const ze::Rect& rect, bool flash, bool frameSize) {
    if (!node) {
        qxLog("KVSnapshotLayer::snapShow", "no node to capture");
        return;
    }
    show(QXUtils::captureScreen(node, rect, frameSize), flash);
}

void KVSnapshotLayer::snapShow(ze::Node* node, bool flash, bool frameSize) {
    snapShow(node, ze::Rect(), flash, frameSize);
}

void KVSnapshotLayer::snapShow(const std::string& file, bool flash) {
    show(QXUtils::captureScreenFromFile(file), flash);
}

void KVSnapshotLayer::show(ze::Texture2D* texture, bool flash) {
    // The pixel height is a divisor further down, so an empty texture has to stop here, before
    // anything changes. The snapShow methods pass their results on unchecked and rely on this
    // test.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        qxLog("KVSnapshotLayer::show", "no picture to show");
        return;
    }
    ze::Director* director = ze::Director::getInstance();
    const ze::Size window = director->getWinSize();
    const ze::Size visible = director->getVisibleSize();
    // Every show lays out afresh, from an unscaled layer.
    setScale(1);

    if (preview_) preview_->removeFromParent();
    preview_ = ze::Sprite::createWithTexture(texture);
    if (!preview_) {
        qxLog("KVSnapshotLayer::show", "cannot make the picture");
        return;
    }
    addChild(preview_, kPreviewZ);

    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    const ze::Size frameSize = frame_->getContentSize();
    const float fw = frameSize.width > 0 ? frameSize.width : 1.0f;
    const float fh = frameSize.height;

    // The frame: as high as the stretch basis makes it, as wide as a picture of
    // the texture's proportions, less 20 points; at the window centre.
    const float frameScaleX = (fh * scaleToHeight_ * tw / th - 20) / fw;
    // With a 640 x 360 frame, a height basis of 2 and a 1280 x 720 texture, the x scale is (360 *
    // 2 * 1280 / 720 - 20) / 640 = 1.97, and the frame becomes 1260 x 720.
    const float frameScaleY = scaleToHeight_;
    frame_->setScale(frameScaleX, frameScaleY);
    frame_->setPosition(window.width / 2, window.height / 2);
    const float frameWidth = frameSize.width * frameScaleX, frameHeight = fh * frameScaleY;
    const float frameRight = window.width / 2 + frameWidth / 2;
    const float frameTop = window.height / 2 + frameHeight / 2;
    const float frameBottom = window.height / 2 - frameHeight / 2;

    if (closeButton_) {
        closeButton_->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        // The offsets 66 and 42 are in unscaled frame units, so the button keeps its place on the
        // frame's picture however the frame is stretched.
        closeButton_->setPosition(frameRight - frameScaleX * 66, frameTop - frameScaleY * 42);
    }

    const float previewScale = visible.height / th * 0.775f;
    preview_->setScale(previewScale);
    preview_->setAnchorPoint(ze::Vec2(0.5f, 1.0f));
    const float previewWidth = preview_->getContentSize().width * previewScale;
    const float previewHeight = preview_->getContentSize().height * previewScale;
    // Two fifths of the spare height go above the picture and three fifths below, where the row
    // sits. A picture 558 high in a frame from 0 to 720 has its top at 720 - 162 * 0.4 = 655.2.
    const float previewTop = frameTop - (frameHeight - previewHeight) * 0.4f;
    preview_->setPosition(window.width / 2, previewTop);

    // The row: midway between the picture's bottom and a line 34 frame points
    // above the frame's bottom.
    const float rowY = (previewTop - previewHeight + frameBottom + frameScaleY * 34) / 2;
    // Continuing those numbers, with a y scale of 2, the row lies at (655.2 - 558 + 0 + 68) / 2 =
    // 82.6.
    layOutButtons(window.width / 2 - previewWidth / 2, window.width / 2 + previewWidth / 2, rowY);

    // Scaling the whole layer keeps the arrangement above intact. A frame 1580 wide on a 1280 wide
    // view gives 0.81. The height is tested only when the width fits.
    if (visible.width < frameWidth)
        setScale(visible.width / frameWidth);
    else if (frameHeight > visible.height)
        setScale(visible.height / frameHeight);

    setVisible(true);
    if (flash)
        playCameraEffect();
    else
        setControlVisibleEnabled(true);
}

void KVSnapshotLayer::layOutButtons(float previewLeft, float previewRight, float rowY) {
    if (buttons_.empty()) return;
    if (buttons_.size() == 1) {
        QXButton* only = buttons_.at(0);
        // A lone button ends 20 points inside the picture's right edge: 100 wide with the edge at
        // 1136, it is placed at 1066.
        only->setPosition(previewRight - only->getBoundingBox().size.width / 2 - 20, rowY);
        return;
    }
    // Equal gaps between the buttons and at both ends.
    float widths = 0;
    for (QXButton* button : buttons_) widths += button->getBoundingBox().size.width;
    // Three buttons 100 wide under a picture 992 wide get gaps of (992 - 300) / 4 = 173. Hidden
    // buttons are counted too and keep their place.
    const float gap = (previewRight - previewLeft - widths) / static_cast<float>(buttons_.size() + 1);
    float x = previewLeft;
    for (QXButton* button : buttons_) {
        const float width = button->getBoundingBox().size.width;
        x += gap;
        button->setPosition(x + width / 2, rowY);
        x += width;
    }
}

void KVSnapshotLayer::hide(bool notify) {
    ze::RefPtr<KVSnapshotLayer> keep(this);
    // A flash still under way would switch the controls on again.
    if (flash_) {
        flash_->stopAllActions();
        flash_->setVisible(false);
    }
    setVisible(false);
    setControlVisibleEnabled(false);
    // The creator gets the same node as for a click on the close button, so one handler serves
    // both, but it must accept a null event.
    if (notify && closeButton_ && onClick_) {
        const QXTouchHandler callback = onClick_;
        ze::RefPtr<QXButton> close = closeButton_;
        callback(close.get(), nullptr);
    }
}

void KVSnapshotLayer::playCameraEffect() {
    if (!flash_) {
        flash_ = ze::Sprite::create(kFlashFile);
        if (!flash_) {
            qxLog("KVSnapshotLayer::playCameraEffect", std::string("cannot load the flash picture ") + kFlashFile);
            // Without the flash picture the controls come on at once; otherwise the layer would
            // stay visible with its controls off.
            setControlVisibleEnabled(true);
            return;
        }
        flash_->setScale(kFlashScale);
        addChild(flash_, kFlashZ);
    }
    const ze::Size window = ze::Director::getInstance()->getWinSize();
    // The flash is placed in the layer's own coordinates, and show may have scaled the layer, so
    // the window's centre is converted afresh each time.
    flash_->setPosition(convertToNodeSpace(ze::Vec2(window.width / 2, window.height / 2)));
    setControlVisibleEnabled(false);
    // Ends an earlier flash still running, whose last step would switch the controls on in the
    // middle of this one.
    flash_->stopAllActions();
    flash_->setVisible(true);
    // The sprite is reused, and the previous fade left it transparent and hidden.
    flash_->setOpacity(255);
    flash_->runAction(ze::Sequence::create(ze::FadeOut::create(kFlashFade), ze::Hide::create(),
                                           ze::DelayTime::create(kFlashWait),
                                           ze::CallFunc::create([this] { setControlVisibleEnabled(true); })));
}
