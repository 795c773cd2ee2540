#pragma once
// The node tree: transforms, children, lifecycle, opacity and colour cascade,
// and the node-bound services (actions, timers, listeners).

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/RefContainers.h"

namespace ze {

class Action;
class Renderer;
class Scene;
class Touch;

// Flags handed down a visit.
enum VisitFlags : uint32_t {
    kFlagTransformDirty = 1u << 0,
    kFlagContentSizeDirty = 1u << 1,
};

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init();

    // --- Geometry -------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (meant for nodes scaled uniformly).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Rotation in degrees, clockwise. setRotation sets both rotation skews;
    // getRotation answers the x one.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotationX_; }
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return rotationX_; }
    float getRotationSkewY() const { return rotationY_; }

    // Fractions of the content size.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    const Vec2& getAnchorPointInPoints() const {
        if (contentSizeStale_) refreshContentSize();
        return anchorInPoints_;
    }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const {
        if (contentSizeStale_) refreshContentSize();
        return contentSize_;
    }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // --- Identity and user data ---------------------------------------------------
    virtual void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    virtual void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    // Retained.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return userObject_.get(); }

    // --- Ordering ---------------------------------------------------------------
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return globalZOrder_; }
    // Arrival order among siblings of equal local z (later = drawn later).
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // --- Opacity and colour -----------------------------------------------------
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- Camera -----------------------------------------------------------------
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return cameraMask_; }

    // --- Children ---------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    template <class T>
    T* getChildByName(const std::string& name) const { return dynamic_cast<T*>(getChildByName(name)); }
    const RefVector<Node>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    // Room for n children in all, for a caller that knows how many it adds.
    void reserveChildren(size_t n) { children_.reserve(n); }
    Node* getParent() const { return parent_; }
    // The scene this node is in, or null.
    Scene* getScene() const;

    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts the children stably by (local z, arrival) when their order changed.
    virtual void sortAllChildren();

    // One optional node that is not a child: drawn after the node's own content and
    // before its children of local z >= 0; not found by name or tag; untouched by
    // remove-all. Retained.
    void setProtectedNode(Node* node);
    Node* getProtectedNode() const { return protected_.get(); }
    // The node whose space this node lives in: the parent, else the node that
    // holds it as its protected node; null for a root.
    Node* getParentOrOwner() const { return parent_ ? parent_ : protectedOwner_; }

    // --- Lifecycle --------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers and removes node-bound listeners, recursively.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Timers -----------------------------------------------------------------
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}

    using TimerCallback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xffffffffu;
    // Every frame.
    void schedule(const TimerCallback& callback, const std::string& key);
    void schedule(const TimerCallback& callback, float interval, const std::string& key);
    void schedule(const TimerCallback& callback, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(const TimerCallback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // --- Actions ----------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Pauses / resumes this node's actions, timers and listeners.
    virtual void pause();
    virtual void resume();

    // --- Transforms -------------------------------------------------------------
    virtual const Mat4& getNodeToParentTransform() const;
    Mat4 getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const {
        return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
    }
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const {
        return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
    }
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // (0, 0, content size) through the node-to-parent transform.
    virtual Rect getBoundingBox() const;
    // Whether the transform changed since the last visit.
    bool isTransformUpdated() const { return transformUpdated_; }

    // --- Drawing ----------------------------------------------------------------
    // Nothing for an invisible node; else children of negative z, own draw, the
    // protected node, the remaining children. renderer may be null (a frame
    // stepped without a surface): nodes then only keep their bookkeeping.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {}
    // The world transform computed by the last drawing visit.
    const Mat4& getModelViewTransform() const { return modelView_; }

    // The camera flag of the camera drawing now (the default camera is 1).
    static unsigned short visitingCameraFlag() { return s_visitingCameraFlag; }
    static void setVisitingCameraFlag(unsigned short flag) { s_visitingCameraFlag = flag; }

    // Children with negative local z are drawn before the parent's own content.
    // Calls fn(node) for this node's subtree in drawing order (protected nodes at
    // their place), invisible nodes included. Used to order touch listeners.
    void walkInDrawingOrder(const std::function<void(Node*)>& fn);

    // Construct through create(); public for createObject and subclasses.
    Node();
    ~Node() override;

protected:
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    void markTransformDirty();
    // For a node whose content size follows from its other settings (a label's
    // text layout): the size is out of date, and the next reading of it (or of
    // the anchor in points, the transform, the bounding box, a visit, a
    // setContentSize) first calls updateContentSize, once.
    void markContentSizeStale() { contentSizeStale_ = true; }
    bool isContentSizeStale() const { return contentSizeStale_; }
    // Brings the content size up to date (through setContentSize); called with
    // the node no longer marked stale.
    virtual void updateContentSize() {}
    // Called after the displayed opacity or colour changed (drawing nodes refresh
    // their vertex colours here).
    virtual void updateColor() {}
    // Switching cascading off: the children fall back to their own values.
    virtual void disableCascadeOpacity();
    virtual void disableCascadeColor();

private:
    void refreshContentSize() const;
    void insertChild(Node* child, int z);
    // updateDisplayedOpacity and then updateDisplayedColor in one walk, each
    // node's colours refreshed once, with both values final (what the two
    // walks leave, as refreshing derives the vertex colours from them).
    void updateDisplayedOpacityAndColor(uint8_t parentOpacity, const Color3B& parentColor);
    void detachChild(Node* child, long index, bool cleanup);
    void markChildrenOrderDirty();

    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotationX_ = 0, rotationY_ = 0;
    Vec2 anchorPoint_;
    Vec2 anchorInPoints_;
    bool ignoreAnchorForPosition_ = false;
    bool contentSizeStale_ = false;
    Size contentSize_;
    bool visible_ = true;

    int tag_ = kInvalidTag;
    std::string name_;
    void* userData_ = nullptr;
    RefPtr<Ref> userObject_;

    int localZOrder_ = 0;
    float globalZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    bool childrenOrderDirty_ = false;

    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    Color3B realColor_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    unsigned short cameraMask_ = 1;

    RefVector<Node> children_;
    Node* parent_ = nullptr;
    RefPtr<Node> protected_;
    Node* protectedOwner_ = nullptr;

    bool running_ = false;
    bool transitionFinished_ = false;

    mutable Mat4 transform_;
    mutable bool transformDirty_ = true;
    bool transformUpdated_ = true;
    Mat4 modelView_;

    static unsigned short s_visitingCameraFlag;
    static uint64_t s_globalOrderOfArrival;
};

} // namespace ze
