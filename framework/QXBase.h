#pragma once
// QXBase: the mix-in that every framework node carries as its second base,
// beside an engine node (QXLayer, QXSprite and their subclasses).
//
// It turns touches on the node into clicks, double clicks, drags and two-finger
// pinches (zoom and rotation) and reports them through callbacks that receive a
// QXTouchEvent; only one framework node holds a touch at a time unless a node
// says otherwise. Besides the touch model it gives every framework node the same
// services: the press effect, enabled and grey states, saved properties that
// scenes restore later, fade, move and delay actions, following another node,
// a user tag, string and reference, geometry conversions and cloning.
//
// The carrying node calls doOnEnter() when it enters the running scene (before
// its children enter) and doOnExit() when it leaves it. Render thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace ze {
class Event;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Node;
class Touch;
}

class QXBase;

// What a touch callback receives. Made afresh for every call and deleted when
// the call returns: callbacks must not keep it.
struct QXTouchEvent {
    // The touch in the node's parent's space. During a drag the will-move-to
    // callback finds the target position here and may change it.
    ze::Vec2 position;
    // position minus the touch start in the parent's space.
    ze::Vec2 moveOffset;
    // World location minus the world start location.
    ze::Vec2 touchOffset;
    // Largest absolute world offsets from the start so far, per axis.
    float maxOffsetX = 0;
    float maxOffsetY = 0;
    // World location minus the previous single-touch location.
    ze::Vec2 step;
    // World location minus where the drag last changed direction.
    ze::Vec2 directionOffset;
    // Milliseconds since the touch began.
    int64_t elapsedMs = 0;
    ze::Touch* touch = nullptr;
    QXBase* owner = nullptr;

    // The owner's "still a click" flag.
    bool isClick() const;
    void setIsClick(bool click);

    // Swipe tests: the offset along the axis passes minDistance, the largest
    // offset across stays under crossLimit, and the ratio of the two offsets
    // exceeds ratioA / crossLimit (a zero offset across gives an infinite ratio).
    bool isDragOutLeft(float ratioA, float crossLimit, float minDistance) const;
    bool isDragOutRight(float ratioA, float crossLimit, float minDistance) const;
    bool isDragOutLeftRight(float ratioA, float crossLimit, float minDistance) const;
    bool isDragOutUp(float ratioA, float crossLimit, float minDistance) const;
    bool isDragOutDown(float ratioA, float crossLimit, float minDistance) const;
    bool isDragOutUpDown(float ratioA, float crossLimit, float minDistance) const;
    bool isDragOut(float ratioA, float crossLimit, float minDistance) const;
};

// The node passed is always the engine node that carries the QXBase.
using QXTouchHandler = std::function<void(ze::Node*, QXTouchEvent*)>;
using QXTouchVeto = std::function<bool(ze::Node*, QXTouchEvent*)>;
using QXSelectHandler = std::function<void(ze::Node*, bool)>;

class QXBase {
public:
    // ===== Dispatchers: each calls its callback when one is set =========================
    // The two veto dispatchers answer true when no callback is set.
    virtual bool doEventTouchAble(ze::Node* node, QXTouchEvent* event);
    virtual void doEventClick(ze::Node* node, QXTouchEvent* event);
    virtual void doEventDblClick(ze::Node* node, QXTouchEvent* event);
    virtual bool doEventWillMoveTo(ze::Node* node, QXTouchEvent* event);
    virtual void doEventMoving(ze::Node* node, QXTouchEvent* event);
    virtual void doEventMoveEnded(ze::Node* node, QXTouchEvent* event);
    virtual void doEventSelected(ze::Node* node, bool selected);
    virtual void doEventTouchEnded(ze::Node* node, QXTouchEvent* event);
    virtual void doEventTouchCancelled(ze::Node* node, QXTouchEvent* event);

    // ===== Entering and leaving the running scene =========================================
    // Enter adds the touch listeners (when auto-registering); exit forgets the
    // held touch without callbacks and removes them.
    virtual void doOnEnter();
    virtual void doOnExit();
    virtual ~QXBase();

    // ===== Touch and effect settings ======================================================
    virtual int64_t getDoubleClickSpeed() const { return doubleClickSpeed_; }
    virtual void setDoubleClickSpeed(int64_t ms) { doubleClickSpeed_ = ms; }
    virtual bool getClickEffect() const { return clickEffect_; }
    virtual void setClickEffect(bool on) { clickEffect_ = on; }
    virtual bool getHorizontalMove() const { return horizontalMove_; }
    virtual void setHorizontalMove(bool on) { horizontalMove_ = on; }
    virtual bool getVerticalMove() const { return verticalMove_; }
    virtual void setVerticalMove(bool on) { verticalMove_ = on; }
    virtual bool getMoveEffect() const { return moveEffect_; }
    virtual void setMoveEffect(bool on) { moveEffect_ = on; }
    // In the parent's space; width and height both 0 = no clamp.
    virtual const ze::Rect& getMoveAbleRect() const { return moveAbleRect_; }
    virtual void setMoveAbleRect(const ze::Rect& rect) { moveAbleRect_ = rect; }
    virtual float getZoomMinScale() const { return zoomMinScale_; }
    virtual void setZoomMinScale(float scale) { zoomMinScale_ = scale; }
    virtual float getZoomMaxScale() const { return zoomMaxScale_; }
    virtual void setZoomMaxScale(float scale) { zoomMaxScale_ = scale; }
    virtual bool getEffectOpacityEnabled() const { return effectOpacityEnabled_; }
    virtual void setEffectOpacityEnabled(bool on) { effectOpacityEnabled_ = on; }
    virtual uint8_t getEffectOpacity() const { return effectOpacity_; }
    virtual void setEffectOpacity(uint8_t opacity) { effectOpacity_ = opacity; }
    virtual bool getEffectColorEnabled() const { return effectColorEnabled_; }
    virtual void setEffectColorEnabled(bool on) { effectColorEnabled_ = on; }
    virtual const ze::Color3B& getEffectColor() const { return effectColor_; }
    virtual void setEffectColor(const ze::Color3B& color) { effectColor_ = color; }
    virtual bool getTouchOneNodeOnce() const { return touchOneNodeOnce_; }
    virtual void setTouchOneNodeOnce(bool on) { touchOneNodeOnce_ = on; }

    // ===== Touch listeners and phases ======================================================
    // With auto-registration: the one-by-one listener for click- or move-able
    // nodes, the all-at-once listener for zoom- or rotate-able ones.
    virtual void autoAddTouchEventListener();
    // Creates and registers the missing listeners asked for (existing ones are
    // kept as they are): fixed priority when the touch priority is non-zero,
    // else the carrying node's drawing order.
    virtual void addTouchEventListener(bool oneByOne, bool allAtOnce);
    virtual void removeTouchEventListener();
    // The touch lies in the custom touch rectangle, else in the content
    // rectangle in node space (edges included).
    virtual bool containsTouchLocation(ze::Touch* touch);
    virtual bool touchBegan(ze::Touch* touch, ze::Event* event);
    virtual void touchMoved(ze::Touch* touch, ze::Event* event);
    virtual void touchEnded(ze::Touch* touch, ze::Event* event);
    virtual void touchCancelled(ze::Touch* touch, ze::Event* event);
    virtual void touchesBegan(const std::vector<ze::Touch*>& touches, ze::Event* event);
    virtual void touchesMoved(const std::vector<ze::Touch*>& touches, ze::Event* event);
    virtual void touchesEnded(const std::vector<ze::Touch*>& touches, ze::Event* event);
    virtual void touchesCancelled(const std::vector<ze::Touch*>& touches, ze::Event* event);

    // The key by which document timelines find the node.
    virtual int getAnimationActionTag() const { return animationActionTag_; }
    virtual void setAnimationActionTag(int tag) { animationActionTag_ = tag; }
    // Asks for the memory getAnimationActionTag reads ahead of the call: walks
    // over a large tree fetch the nodes of one parent together.
    void prefetchAnimationActionTag() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&animationActionTag_);
    }

    // ===== Implemented by the node classes ================================================
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    virtual ze::Size getContentScaleSize() = 0;
    virtual ze::Rect getContentRectInWorld() = 0;
    virtual ze::Rect getContentRectInNode() = 0;

    // ===== Colour and opacity down the tree ================================================
    // Sets the node's value; when the node does not cascade it, every direct
    // child gets it too (framework children recursively).
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const ze::Color3B& color);

    // ===== Actions (untagged, on the carrying node) ========================================
    virtual void runActionFadeIn(float duration, float delay, bool show, int depth, bool stopAll);
    virtual void runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth, bool stopAll);
    virtual void runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth, bool stopAll);
    virtual void runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopAll);
    // opacity 0..255 fades to it; -1 fades from 0 to the current opacity, -2 from
    // 0 to the saved opacity (255 for plain children), another negative value
    // from 0 to its low byte. A QXLayer that does not cascade its opacity only
    // shows itself; children of a node that does not cascade are faded too, down
    // to `depth` levels for showing.
    virtual void runActionFadeTo(float duration, int opacity, float delay, bool show, int depth, bool stopAll);
    // Jumps by offset and hides at once, then after delay shows and moves back in duration.
    virtual void runActionMoveIn(float duration, const ze::Vec2& offset, float delay);
    // After delay moves by offset in duration, hides and goes back to where it was.
    virtual void runActionMoveOut(float duration, const ze::Vec2& offset, float delay);
    virtual void runActionMoveTo(float duration, const ze::Vec2& position, float delay);
    virtual void runActionDelayRemoveSelf(float delay);
    virtual void runActionDelay(float delay, const std::function<void()>& function);

    // ===== Cloning =========================================================================
    virtual QXBase* clone(bool copyTouch, bool clonePlainChildren) = 0;

    // ===== Enabled and grey ================================================================
    // Disabled nodes refuse new touches and never click.
    virtual void setEnabled(bool enabled, bool recursive);
    virtual bool isEnabled() const { return enabled_; }
    // Draws the node with the shared grey program (or back with the ordinary
    // one); with recursive also every framework child, and every plain direct
    // child without going deeper.
    virtual void setGrayEnabled(bool gray, bool recursive);
    virtual bool isGrayEnabled() const { return grayEnabled_; }

    // ===== Suffix swaps (pressed and disabled looks) =======================================
    // A suffix beginning with "|" swaps to the whole file `extra` (and back to
    // the normal file name).
    virtual void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) = 0;

    // ===== The carrying node ===============================================================
    // The same object seen as an engine node.
    ze::Node* nodeInstance() const;
    // Null for a null node or a node without the mix-in.
    static QXBase* convertToQXBase(ze::Node* node);
    // 1 QXSprite (any subclass), 2 QXLayer, 3 skeleton node, 4 3D sprite, else 0 (also for null).
    static int nodeQXInstanceType(ze::Node* node);
    int getQXInstanceType() const;

    // ===== Touch flags and callbacks =======================================================
    void setClickAble(bool on);
    bool isClickAble() const { return clickAble_; }
    void setMoveAble(bool on);
    bool isMoveAble() const { return moveAble_; }
    void setZoomAble(bool on);
    bool isZoomAble() const { return zoomAble_; }
    void setRotateAble(bool on);
    bool isRotateAble() const { return rotateAble_; }
    // Read only when the one-by-one listener is made.
    void setTouchSwallowsTouches(bool on) { touchSwallowsTouches_ = on; }
    bool isTouchSwallowsTouches() const { return touchSwallowsTouches_; }
    // 0 = drawing order. Takes effect only while the priority is non-zero or no
    // listener exists yet; a node registered in drawing order keeps it.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setAutoRegisterTouchEventListener(bool on, bool recursive);
    bool isAutoRegisterTouchEventListener() const { return autoRegister_; }
    void setRelativeMove(bool on) { relativeMove_ = on; }
    bool isRelativeMove() const { return relativeMove_; }
    void setInvisibleTouchAble(bool on) { invisibleTouchAble_ = on; }
    bool isInvisibleTouchAble() const { return invisibleTouchAble_; }
    // Replaces the content rectangle as touch area: in the node's own space
    // when inNodeSpace, else in world coordinates.
    void setCustomizeTouchRect(const ze::Rect& rect, bool inNodeSpace);
    const ze::Rect& getCustomizeTouchRect() const { return customTouchRect_; }
    bool hasCustomizeTouchRect() const { return hasCustomTouchRect_; }
    bool isCustomizeTouchRectInNodeSpace() const { return customTouchRectInNode_; }
    void cancelCustomizeTouchRect() { hasCustomTouchRect_ = false; }

    // The click setters make the node click-able when a click or double-click
    // callback is set (and not when both are empty); the move setters likewise
    // for move-able. A flag that becomes false leaves the listeners in place.
    void setOnTouchAble(const QXTouchVeto& callback) { setExtra(&Extras::onTouchAble, callback); }
    void setOnClick(const QXTouchHandler& callback);
    // The click callback; empty when none is set.
    const QXTouchHandler& getOnClick() const { return extrasOrNone().onClick; }
    void setOnDoubleClick(const QXTouchHandler& callback);
    void setOnWillMoveTo(const QXTouchVeto& callback);
    void setOnMoving(const QXTouchHandler& callback);
    void setOnMoveEnded(const QXTouchHandler& callback);
    void setOnTouchEnded(const QXTouchHandler& callback) { setExtra(&Extras::onTouchEnded, callback); }
    void setOnTouchCancelled(const QXTouchHandler& callback) { setExtra(&Extras::onTouchCancelled, callback); }
    void setOnSelected(const QXSelectHandler& callback) { setExtra(&Extras::onSelected, callback); }

    // The held touch ends on the next frame as if lifted there (click or
    // move-ended and touch-ended as usual); later moves and the real lift are
    // ignored until the next touch begins.
    void endThisTouch(ze::Touch* touch);
    // Lets go of the held touch at once, without callbacks.
    void cancelThisTouch(ze::Touch* touch);
    bool isClick() const { return isClick_; }
    void setIsClick(bool click) { isClick_ = click; }
    bool isTouching() const { return touching_; }
    bool isPinching() const { return pinching_; }
    // A fresh event record for the touch, owned by the caller.
    std::unique_ptr<QXTouchEvent> newTouchEvent(ze::Touch* touch);

    // The id of the touch some framework node holds, -1 when none.
    static int globalMovingTouchId;
    // Numbers the scheduler keys of endThisTouch.
    static int endTouchCounter;

    // ===== Press effect and selected state ================================================
    // On: the selected look (suffix swap), the effect colour and the effect
    // opacity, each when enabled; off: back to normal.
    void setEffect(bool on);
    void setIsSelected(bool selected);
    bool isSelected() const { return selected_; }
    // suffix null = none. The file is copied when not null.
    void setSelectedSpriteSuffix(const char* suffix, const char* file, bool async);
    void setSelectedFileName(const char* file) { setSelectedSpriteSuffix("|", file, false); }
    bool hasSelectedSuffix() const { return hasSelectedSuffix_; }
    const std::string& getSelectedSuffix() const { return extrasOrNone().selectedSuffix; }
    const std::string& getSelectedFileName() const { return extrasOrNone().selectedFile; }
    void setDisabledSpriteSuffix(const char* suffix, const char* file);
    void setDisabledFileName(const char* file) { setDisabledSpriteSuffix("|", file); }
    bool hasDisabledSuffix() const { return hasDisabledSuffix_; }
    const std::string& getDisabledSuffix() const { return extrasOrNone().disabledSuffix; }
    const std::string& getDisabledFileName() const { return extrasOrNone().disabledFile; }
    // The file a "|" swap returns to.
    void setNormalFileName(const std::string& file) { setExtra(&Extras::normalFileName, file); }
    const std::string& getNormalFileName() const { return extrasOrNone().normalFileName; }
    // No press effect at all.
    void noClickMoveEffect();
    // Press effect on: grey (166, 166, 166) at opacity 180.
    void defaultClickMoveEffect();

    // ===== Saved properties =================================================================
    void saveCurrentPosition();
    void saveCurrentScale();
    void saveCurrentRotation();
    void saveCurrentZOrder();
    void saveCurrentGlobalZOrder();
    void saveCurrentVisible();
    void saveCurrentOpacity();
    // With recursive every framework descendant saves its own flag too.
    void saveCurrentEnabled(bool recursive);
    // Position, rotation, scale, local z, global z, visibility, enabled, opacity.
    void saveCurrentProperties();

    // A duration above 0 runs an action to the saved value, else sets it at once.
    void restoreSavedPosition(float duration = 0);
    void restoreSavedScale(float duration = 0);
    void restoreSavedRotation(float duration = 0);
    void restoreSavedZOrder();
    void restoreSavedGlobalZOrder();
    void restoreSavedVisible();
    void restoreSavedOpacity(float duration = 0);
    void restoreSavedEnabled(bool recursive);
    // Sets enabled (enabledDuring), waits delay, moves to the saved position in
    // duration, sets enabled (enabledAfter), calls callback.
    void restoreSavedPosition(float duration, bool enabledDuring, bool enabledAfter, bool recursive, float delay,
                              const std::function<void()>& callback);

    void setSavedPosition(const ze::Vec2& position) { savedPosition_ = position; }
    void setSavedScaleX(float scale) { savedScaleX_ = scale; }
    void setSavedScaleY(float scale) { savedScaleY_ = scale; }
    void setSavedZOrder(int z) { savedZOrder_ = z; }
    void setSavedGlobalZOrder(int z) { savedGlobalZOrder_ = z; }
    void setSavedRotation(float degrees) { savedRotation_ = degrees; }
    void setSavedVisible(bool visible) { savedVisible_ = visible; }
    void setSavedOpacity(uint8_t opacity) { savedOpacity_ = opacity; }
    // With recursive the direct framework children get the same saved flag.
    void setSavedEnabled(bool enabled, bool recursive);
    const ze::Vec2& getSavedPosition() const { return savedPosition_; }
    float getSavedScale() const { return savedScaleX_; }
    float getSavedScaleX() const { return savedScaleX_; }
    float getSavedScaleY() const { return savedScaleY_; }
    int getSavedZOrder() const { return savedZOrder_; }
    int getSavedGlobalZOrder() const { return savedGlobalZOrder_; }
    float getSavedRotation() const { return savedRotation_; }
    bool getSavedVisible() const { return savedVisible_; }
    bool getSavedEnabled() const { return savedEnabled_; }
    uint8_t getSavedOpacity() const { return savedOpacity_; }

    // ===== Following another node ===========================================================
    // Every frame, while both nodes run, this node takes the followed node's
    // position (plus offset) and optionally its world scale and rotation. The
    // followed node is held weakly: once it is gone the follow ends quietly.
    // Null stops following, and so does a clean-up of this node (which drops its
    // timers); following again after either starts afresh.
    void followNode(ze::Node* node, const ze::Vec2& offset, bool followScale, bool followRotation);
    // Null while not following.
    ze::Node* getFollowingNode() const;

    // ===== Geometry ==========================================================================
    // A node's parent here is the node it lives in: for a protected node, its owner.
    ze::Vec2 getPositionWorld() const;
    void setPositionWorld(const ze::Vec2& world);
    void setPositionFromNode(ze::Node* other);
    // The world position in node's space.
    ze::Vec2 getPositionInNode(ze::Node* node) const;
    // other's world position in this node's parent's space.
    ze::Vec2 getPositionFromNode(ze::Node* other) const;
    ze::Vec2 getScaleInNode(ze::Node* node) const;
    float getRotationInNode(ze::Node* node) const;
    ze::Vec2 getScaleFromNode(ze::Node* other) const;
    float getRotationFromNode(ze::Node* other) const;

    // ===== User data ========================================================================
    // -1 means unset.
    void setUserTag(float tag) { userTag_ = tag; }
    float getUserTag() const { return userTag_; }
    void setUserString(const std::string& s) { setExtra(&Extras::userString, s); }
    const std::string& getUserString() const { return extrasOrNone().userString; }
    // Retained.
    void setUserRef(ze::Ref* ref) { userRef_ = ref; }
    ze::Ref* getUserRef() const { return userRef_.get(); }

    // ===== Cloning helpers ==================================================================
    // Callbacks and touch settings (with copyTouch), transform, visibility,
    // name, the custom touch rectangle, the selected look and state, enabled,
    // invisible-touch, relative move and the user tag.
    static void copyProperties(QXBase* src, QXBase* dst, bool copyTouch);
    // Clones every child of src into dst: framework children always, plain
    // sprites, colour layers and nine-slice sprites with clonePlainChildren.
    static void cloneSubNodes(ze::Node* src, ze::Node* dst, bool copyTouch, bool clonePlainChildren);
    // A clone placed in parent where this node shows; z -99999 keeps this
    // node's local z-order.
    QXBase* cloneToNode(ze::Node* parent, int z, bool copyTouch, bool clonePlainChildren);

protected:
    QXBase();
    QXBase(const QXBase&) = delete;
    QXBase& operator=(const QXBase&) = delete;

    // The answer of nodeQXInstanceType for this node's class.
    virtual int qxInstanceType() const { return 0; }

    // Forgets the held touch (and the global claim) without callbacks.
    void resetVariable();

private:
    bool pressEffectApplies() const;
    ze::Vec2 locationInParent(const ze::Vec2& world) const;
    void followStep();

    mutable ze::Node* node_ = nullptr;

    // Touch settings.
    bool clickAble_ = false;
    bool moveAble_ = false;
    bool zoomAble_ = false;
    bool rotateAble_ = false;
    bool touchSwallowsTouches_ = true;
    int touchPriority_ = 0;
    bool touchOneNodeOnce_ = true;
    bool autoRegister_ = true;
    bool horizontalMove_ = true;
    bool verticalMove_ = true;
    bool relativeMove_ = true;
    ze::Rect moveAbleRect_;
    float zoomMinScale_ = 0.5f;
    float zoomMaxScale_ = 2.0f;
    int64_t doubleClickSpeed_ = 250;
    bool invisibleTouchAble_ = false;
    bool hasCustomTouchRect_ = false;
    bool customTouchRectInNode_ = false;
    ze::Rect customTouchRect_;
    bool clickEffect_ = true;
    bool moveEffect_ = true;

    // Touch state.
    bool touching_ = false;
    int heldTouchId_ = -1;
    int firstTouchId_ = -1;
    bool isClick_ = false;
    bool pinching_ = false;
    bool singleTouchBlocked_ = false;
    bool touchEventsIgnored_ = false;
    ze::Vec2 startPosition_;
    ze::Vec2 startLocationInParent_, startLocationInWorld_;
    ze::Vec2 lastLocationInParent_, lastLocationInWorld_;
    ze::Vec2 directionPoint_;
    bool directionX_ = false, directionY_ = false;
    bool firstMoveStep_ = true;
    float maxOffsetX_ = 0, maxOffsetY_ = 0;
    int64_t touchStartTime_ = 0;
    int64_t lastClickTime_ = 0;
    double pinchDistance_ = 0;
    double pinchAngle_ = 0;
    ze::RefPtr<ze::EventListenerTouchOneByOne> oneByOne_;
    ze::RefPtr<ze::EventListenerTouchAllAtOnce> allAtOnce_;

    // The callbacks, the swap files and the user string: few nodes set any of
    // them (a document's nodes none), so they live out of line, made when the
    // first one is set to something. Until then every getter answers the empty
    // value of noExtras().
    struct Extras {
        QXTouchVeto onTouchAble;
        QXTouchHandler onClick;
        QXTouchHandler onDoubleClick;
        QXTouchVeto onWillMoveTo;
        QXTouchHandler onMoving;
        QXTouchHandler onMoveEnded;
        QXTouchHandler onTouchEnded;
        QXTouchHandler onTouchCancelled;
        QXSelectHandler onSelected;
        std::string selectedSuffix;
        std::string selectedFile;
        std::string disabledSuffix;
        std::string disabledFile;
        std::string normalFileName;
        std::string userString;
    };
    static const Extras& noExtras();
    bool hasClickCallback() const {
        return extras_ && (static_cast<bool>(extras_->onClick) || static_cast<bool>(extras_->onDoubleClick));
    }
    bool hasMoveCallback() const {
        return extras_ && (static_cast<bool>(extras_->onMoving) || static_cast<bool>(extras_->onWillMoveTo) ||
                           static_cast<bool>(extras_->onMoveEnded));
    }
    const Extras& extrasOrNone() const { return extras_ ? *extras_ : noExtras(); }
    // Made on first use; kept until the node goes.
    Extras& extras();
    // Setting an empty value where none was set leaves the extras unmade.
    template <class T>
    void setExtra(T Extras::*field, const T& value) {
        if (extras_ || !isEmptyExtra(value)) extras().*field = value;
    }
    template <class F>
    static bool isEmptyExtra(const F& callback) { return !callback; }
    static bool isEmptyExtra(const std::string& s) { return s.empty(); }
    std::unique_ptr<Extras> extras_;

    // Services.
    bool enabled_ = true;
    bool grayEnabled_ = false;
    bool selected_ = false;
    bool effectColorEnabled_ = true;
    ze::Color3B effectColor_ = ze::Color3B::GRAY;
    bool effectOpacityEnabled_ = true;
    uint8_t effectOpacity_ = 200;
    bool hasSelectedSuffix_ = false;
    bool selectedAsync_ = false;
    bool hasDisabledSuffix_ = false;
    float userTag_ = -1.0f;
    ze::RefPtr<ze::Ref> userRef_;
    int animationActionTag_ = 0;

    ze::Vec2 savedPosition_;
    float savedScaleX_ = 1.0f, savedScaleY_ = 1.0f;
    int savedZOrder_ = 0;
    int savedGlobalZOrder_ = 0;
    float savedRotation_ = 0;
    bool savedEnabled_ = true;
    bool savedVisible_ = true;
    uint8_t savedOpacity_ = 255;

    ze::WeakPtr<ze::Node> following_;
    ze::Vec2 followOffset_;
    bool followScale_ = false;
    bool followRotation_ = false;
};
