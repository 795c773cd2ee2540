#pragma once
// KVModalDialog: turns a framework node (usually a scene document) into a modal
// dialog: a black mask that fades over the whole window, the content in front
// of it with a show and a close animation, back-key and outside-click handling
// that press the content's own back or close button, and hiding 0.6 s and
// removal 0.7 s after closing.
//
// The scene base shows its story, info and leave dialogs with it (the result
// popups through KVModalDialogEx); games use it for dialogs of their own. The
// usual order: create on the content, add to the scene (the scene base uses
// z 1000), set the callbacks, show(type); a button of the content calls
// close(-1).
//
// While the dialog is visible nothing behind it gets a touch: the content and
// the dialog layer both swallow what they take, and a touch outside the
// content does nothing unless an outside-click handler is set. The back key
// reaches the dialog through a button-less toolbar child (KVToolbar::
// createBackKey), under the toolbars' rules: the global switch, the shared
// 800 ms guard, and only while the dialog is visible with its ancestors, so the
// front-most visible dialog takes the key before the scene's toolbar.
//
// A missing content (a dialog document that did not load) gives a dialog with
// an empty content, which still shows its mask and closes by the back key.
// Render thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/QXLayer.h"

namespace ze {
class FiniteTimeAction;
class LayerColor;
}

class KVToolbar;

// Show and close animations; s is the content's scale saved at set-up.
enum KVModalDialogAnimationType {
    DIALOG_ANI_POP = 1,         // fade in, s x 0.5 -> 1.2 -> 0.8 -> 1
    DIALOG_ANI_FADE_SCALE = 2,  // fade in, s x 0.5 -> s with a back-out ease
    DIALOG_ANI_BOUNCE = 3,      // the rest belong to KVModalDialogEx
    DIALOG_ANI_GROW = 4,
    DIALOG_ANI_SHRINK_IN = 5,
    DIALOG_ANI_DROP = 6,
    DIALOG_ANI_RISE = 7,
    DIALOG_ANI_STRETCH = 8,
    DIALOG_ANI_INSTANT = 9,
};

class KVModalDialog : public QXLayer {
public:
    using DialogCallback = std::function<void(KVModalDialog*)>;

    // The action tag of the show and close animations on the content.
    static constexpr int kTagDialogAnimation = 9680;
    static constexpr float kHideDelay = 0.6f;
    static constexpr float kRemoveDelay = 0.7f;

    // Autoreleased, hidden; with autoRemove the dialog removes itself after
    // closing. A null content (or one that is not a framework node) logs and
    // is replaced by an empty layer.
    static KVModalDialog* create(ze::Node* content, bool autoRemove);

    // Hides the dialog 0.6 s later and, with auto-remove, removes it 0.7 s later.
    virtual void doCloseHide();
    // The content's animations of a type of this class's table; every show
    // animation ends with onDialogShown.
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);
    // The show animation finished: shown, then the shown callback.
    virtual void onDialogShown();
    // The set-up: mask, content (its scale, position and rotation saved, its
    // enabled state saved and then switched off), back-key handler.
    virtual bool init(ze::Node* content, bool autoRemove);
    // Only while visible and enabled, and only touches outside the content.
    bool touchBegan(ze::Touch* touch, ze::Event* event) override;
    // Nothing while visible. The content starts at its saved opacity (255
    // unless saved otherwise). A type that has no animation here logs and
    // shows as DIALOG_ANI_POP.
    virtual void show(KVModalDialogAnimationType type);
    virtual void show(int type);
    // Nothing unless the content is enabled (shown and not closing yet). -1
    // closes with the type of the last show.
    virtual void close(int type = -1);

    // Visible.
    bool isShowing() const { return isVisible(); }
    // Visible and the show animation has finished.
    bool isShown() const { return isVisible() && shown_; }
    ze::Node* getContentNode() const { return content_; }
    ze::LayerColor* getMaskLayer() const { return mask_; }
    // The type of the last show (0 before the first).
    int getAnimationType() const { return animationType_; }

    // For the next show.
    void setMaskOpacity(uint8_t opacity) { maskOpacity_ = opacity; }
    uint8_t getMaskOpacity() const { return maskOpacity_; }
    // Of the mask's fades from now on.
    void setMaskDuration(float seconds) { maskDuration_ = seconds; }
    float getMaskDuration() const { return maskDuration_; }

    // True makes the back-key handler when there is none; false removes it, so
    // the back key no longer reaches the dialog.
    void setKeyEscapeClose(bool on);
    // True: a click outside the content runs invokeOrClose; false: no handler.
    void setClickOutsideClose(bool on);
    // The handler of a click outside the content (null for none).
    void setOnClickOutside(const QXTouchHandler& handler);
    // When closing starts; when the show animation has finished.
    void setOnDialogClose(const DialogCallback& callback) { onClose_ = callback; }
    void setOnDialogShown(const DialogCallback& callback) { onShown_ = callback; }

    // The back key's and the outside click's action: the content's button of
    // tag 3103, else 3104 (depth-first), gets its click handler called when it
    // is enabled and visible with its ancestors (a disabled or hidden one: no
    // effect); without such a button, or one without a click handler, the
    // dialog closes with the type of its last show.
    void invokeOrClose();

    KVModalDialog();
    ~KVModalDialog() override;

protected:
    // Whether show and close know the type.
    virtual bool hasAnimationType(int type) const;
    // The close animation of types 1 and 2, then `done` when given.
    void runBaseCloseAnimation(int type, const std::function<void()>& done);
    // Runs the steps on the content as one sequence under kTagDialogAnimation,
    // then `done` when given.
    void runContentSequence(std::vector<ze::FiniteTimeAction*> steps, const std::function<void()>& done);
    float savedScale() const;
    QXBase* contentBase() const { return contentBase_; }

private:
    void placeMask();

    ze::Node* content_ = nullptr;  // a child at z 100
    QXBase* contentBase_ = nullptr;
    ze::LayerColor* mask_ = nullptr;  // a child at z 1
    KVToolbar* backKey_ = nullptr;    // a child at z -1 while there is one
    uint8_t maskOpacity_ = 150;
    float maskDuration_ = 0.5f;
    bool autoRemove_ = false;
    bool shown_ = false;
    int animationType_ = 0;
    DialogCallback onClose_;
    DialogCallback onShown_;
};
