#pragma once
// KVSnapshotLayer: the framed preview of a screenshot over the running scene,
// after a camera flash, with a close button (tag 3104) on the frame and a row
// of action buttons below the picture. It takes the screenshot itself
// (QXUtils::captureScreen) or shows an image file, and acts on none of its
// buttons: every click goes to its creator's click callback, and closing by
// the close button, the back key or hide(true) reaches it too.
//
// The scene base makes one per scene (share, e-mail and album buttons), opens
// it from the camera button and carries out the actions. While shown with its
// controls on, the layer swallows every touch on the window; during the flash
// (0.55 s) its controls are off and it takes none. The back key closes it as
// the close button would, under the toolbars' back-key rules. Render thread only.

#include <string>

#include "engine/base/RefContainers.h"
#include "framework/QXLayer.h"

namespace ze {
class Sprite;
class Texture2D;
}

class QXButton;

class KVSnapshotLayer : public QXLayer {
public:
    static constexpr const char* kFrameFile = "snapshotBg.png";
    static constexpr const char* kFlashFile = "snapshotEffect.png";

    // Autoreleased, hidden and disabled.
    static KVSnapshotLayer* create(const QXTouchHandler& onClick);
    // The set-up: whole-window touches, the frame, the back-key handler.
    virtual bool init(const QXTouchHandler& onClick);

    // A button of the picture, disabled until the controls are switched on;
    // tag 3104 makes it the close button, any other tag adds it to the row.
    // Placed at (x, y) unless both are 0 (the layout places the buttons at
    // every show). With both a suffix and a selected file it has no press
    // effect but its selected look. Null, with a log line, when the picture
    // does not load.
    QXButton* addButton(const std::string& file, int tag, float scale, float x, float y, const char* suffix = nullptr,
                        const char* selectedFile = nullptr, int touchPriority = 0);

    // Captures the node over the rectangle (the visible area for a zero
    // rectangle) and shows the picture.
    void snapShow(ze::Node* node, const ze::Rect& rect, bool flash, bool frameSize);
    void snapShow(ze::Node* node, bool flash, bool frameSize);
    // Shows the image file.
    void snapShow(const std::string& file, bool flash);
    // Lays the picture out in the frame with the buttons and shows the layer,
    // after the flash when asked. A null texture logs and shows nothing.
    void show(ze::Texture2D* texture, bool flash);
    // Hides the layer with its controls off; with notify the click callback
    // gets the close button (when there is one) and no event.
    void hide(bool notify);
    // On: the layer, the close button and the row enabled, the close button
    // shown, the row as it was when the layer first entered the scene, the
    // frame and the picture shown. Off: all disabled and hidden.
    void setControlVisibleEnabled(bool on);
    // The white flash over the window, then the controls on 0.55 s later.
    void playCameraEffect();

    void setOnButtonClick(const QXTouchHandler& onClick) { onClick_ = onClick; }
    // The frame's stretch bases (visible size / frame size by default).
    void setScaleToWidth(float scale) { scaleToWidth_ = scale; }
    void setScaleToHeight(float scale) { scaleToHeight_ = scale; }
    float getScaleToWidth() const { return scaleToWidth_; }
    float getScaleToHeight() const { return scaleToHeight_; }
    // The picture of the last show, or null.
    ze::Sprite* getSnapshotSprite() const { return preview_; }
    ze::Sprite* getFrameSprite() const { return frame_; }
    QXButton* getCloseButton() const { return closeButton_.get(); }

    // The row's buttons save their visibility on the first enter only.
    void onEnter() override;

    KVSnapshotLayer();
    ~KVSnapshotLayer() override;

private:
    void onButtonClick(ze::Node* node, QXTouchEvent* event);
    void layOutButtons(float previewLeft, float previewRight, float rowY);

    QXTouchHandler onClick_;
    ze::Sprite* frame_ = nullptr;    // a child at z 0
    ze::Sprite* preview_ = nullptr;  // a child at z 1 while there is a picture
    ze::Sprite* flash_ = nullptr;    // a child at z 10010 once made
    ze::RefPtr<QXButton> closeButton_;
    ze::RefVector<QXButton> buttons_;
    float scaleToWidth_ = 1.0f, scaleToHeight_ = 1.0f;
    bool firstEnter_ = true;
};
