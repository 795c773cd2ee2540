/*
 * Keeps a tree of nodes and derives from it what the rest of the engine needs: local and world
 * transforms, cascaded opacity and colour, drawing order and running state. Setters mostly store a
 * value and raise a flag; the matrix, the content size and the order of children are worked out on
 * the next read or visit. A child hangs in the list of its parent, while a protected node hangs
 * beside that list and knows its owner through another pointer, so upward walks try both. Changes
 * to the tree are reported to the event dispatcher. Joining a running parent triggers the enter
 * hooks, and leaving runs the exit hooks while the link to the parent still stands.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Touch.h"

namespace ze {

// The bit of the camera now drawing. visit skips a node, with what hangs below it, when its camera
// mask lacks this bit.
unsigned short Node::s_visitingCameraFlag = 1;
// One counter for all nodes, raised whenever a child is inserted or reordered. It settles the
// order of siblings with equal local z, the later number being drawn later.
uint64_t Node::s_globalOrderOfArrival = 0;

Node* Node::create() { return createObject<Node>(); }

Node::Node() = default;

Node::~Node() {
    // A node that never entered or was not cleaned up may still own timers.
    Scheduler::getInstance()->unscheduleAllForTarget(this);
    // The dispatcher keeps nodes as bare pointers in its maps, so both the listeners and any
    // pending reordering of this node must be gone before its memory is.
    EventDispatcher::getInstance()->removeEventListenersForTarget(this);
    EventDispatcher::getInstance()->nodeDestroyed(this);
    // Children held elsewhere may outlive this node. Their way up is cut so that getScene or a
    // world transform does not follow a pointer to freed memory.
    for (Node* child : children_) child->parent_ = nullptr;
    if (protected_) protected_->protectedOwner_ = nullptr;
}

bool Node::init() { return true; }

// --- Geometry ------------------------------------------------------------------

void Node::markTransformDirty() {
    // Two flags with different lives: transformDirty_ ends when the matrix is next computed, by
    // any reader, while transformUpdated_ lasts until the next visit. With one flag, a
    // getBoundingBox between frames would hide the move from drawing.
    transformDirty_ = true;
    transformUpdated_ = true;
}

void Node::setPosition(const Vec2& position) {
    if (position_ == position) return;
    position_ = position;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX_ == scaleX && scaleY_ == scaleY) return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) { setScale(scaleX, scaleY_); }
void Node::setScaleY(float scaleY) { setScale(scaleX_, scaleY); }

void Node::setRotation(float degrees) {
    if (rotationX_ == degrees && rotationY_ == degrees) return;
    rotationX_ = rotationY_ = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees) {
    if (rotationX_ == degrees) return;
    rotationX_ = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    if (rotationY_ == degrees) return;
    rotationY_ = degrees;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchorPoint_ == anchor) return;
    anchorPoint_ = anchor;
    // anchorInPoints_ is kept equal to the size times the anchor, here and in setContentSize. A
    // size of 100 by 50 with anchor (0.5, 0.5) gives (50, 25).
    anchorInPoints_ = Vec2(contentSize_.width * anchor.x, contentSize_.height * anchor.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignoreAnchorForPosition_ == ignore) return;
    ignoreAnchorForPosition_ = ignore;
    markTransformDirty();
}

void Node::refreshContentSize() const {
    // Nodes are made to be changed; only the reading of their size is const.
    Node* self = const_cast<Node*>(this);
    // Cleared before the update runs: updateContentSize may call setContentSize, which refreshes a
    // stale size first and would otherwise come back here without end.
    self->contentSizeStale_ = false;
    self->updateContentSize();
}

void Node::setContentSize(const Size& size) {
    // A size set from outside wins over the one a pending update would give.
    if (contentSizeStale_) refreshContentSize();
    if (contentSize_ == size) return;
    contentSize_ = size;
    anchorInPoints_ = Vec2(size.width * anchorPoint_.x, size.height * anchorPoint_.y);
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    // While hidden, the node is skipped by visit and misses the dirty flags its parents passed
    // down. Showing it reports a change, so that its subtree is handled as moved on the next
    // visit.
    if (visible) markTransformDirty();
}

void Node::setUserObject(Ref* object) { userObject_ = object; }

// --- Ordering ------------------------------------------------------------------

void Node::markChildrenOrderDirty() { childrenOrderDirty_ = true; }

void Node::setLocalZOrder(int z) {
    if (localZOrder_ == z) return;
    localZOrder_ = z;
    // A new arrival number puts the node behind its new equals in the list, thus in front on
    // screen. Going from z 0 to 1 and back to 0 leaves it after the siblings that stayed at 0.
    orderOfArrival_ = ++s_globalOrderOfArrival;
    // Only a place among siblings depends on the local z. A protected node is drawn at a fixed
    // point of its owner's visit, so nothing needs telling for it.
    if (parent_) {
        parent_->markChildrenOrderDirty();
        EventDispatcher::getInstance()->nodeReordered(this);
    }
}

void Node::setGlobalZOrder(float z) {
    if (globalZOrder_ == z) return;
    globalZOrder_ = z;
    // The order of children does not use the global z, so no parent is marked for sorting; only
    // the order of listeners may change.
    EventDispatcher::getInstance()->nodeGlobalZChanged(this);
}

// Sorts by local z, then by arrival, and only when something changed. Children with (z, arrival)
// of (0, 5), (-1, 7) and (0, 3) end up as (-1, 7), (0, 3), (0, 5). Both visit and
// walkInDrawingOrder rely on the negative ones coming first.
void Node::sortAllChildren() {
    if (!childrenOrderDirty_) return;
    children_.stableSort([](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenOrderDirty_ = false;
}

// --- Opacity and colour ----------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    uint8_t parentOpacity = 255;
    // A node has either a parent or a protected owner, never both, as addChild and
    // setProtectedNode refuse a node that already has one. With neither, or without cascading, 255
    // leaves the opacity unscaled.
    Node* owner = parent_ ? parent_ : protectedOwner_;
    if (owner && owner->cascadeOpacity_) parentOpacity = owner->displayedOpacity_;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Integer arithmetic, rounded down: a real opacity of 200 under a parent shown at 128 gives
    // 25600 / 255 = 100. realOpacity_ is left alone, so the result can be computed again whenever
    // the parent changes.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    updateColor();
    if (cascadeOpacity_) {
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
        if (protected_) protected_->updateDisplayedOpacity(displayedOpacity_);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    if (enabled) {
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
        if (protected_) protected_->updateDisplayedOpacity(displayedOpacity_);
    } else {
        disableCascadeOpacity();
    }
}

void Node::disableCascadeOpacity() {
    displayedOpacity_ = realOpacity_;
    // 255 is the neutral factor: children fall back to their own real opacity, and pass that on
    // further down if they cascade themselves.
    for (Node* child : children_) child->updateDisplayedOpacity(255);
    if (protected_) protected_->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    Color3B parentColor = Color3B::WHITE;
    Node* owner = parent_ ? parent_ : protectedOwner_;
    if (owner && owner->cascadeColor_) parentColor = owner->displayedColor_;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // The same scaling as for opacity, channel by channel; white is the neutral parent colour.
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255);
    updateColor();
    if (cascadeColor_) {
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
        if (protected_) protected_->updateDisplayedColor(displayedColor_);
    }
}

// Does the work of both single updates with one call of updateColor for the node, where calling
// them in turn would make two.
void Node::updateDisplayedOpacityAndColor(uint8_t parentOpacity, const Color3B& parentColor) {
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255);
    updateColor();
    // Below this node the two cascades may part: a node that passes on only its opacity must leave
    // the colour of its children untouched, hence the choice of update here.
    auto pass = [this](Node* n) {
        if (cascadeOpacity_ && cascadeColor_)
            n->updateDisplayedOpacityAndColor(displayedOpacity_, displayedColor_);
        else if (cascadeOpacity_)
            n->updateDisplayedOpacity(displayedOpacity_);
        else if (cascadeColor_)
            n->updateDisplayedColor(displayedColor_);
    };
    if (!cascadeOpacity_ && !cascadeColor_) return;
    for (Node* child : children_) pass(child);
    if (protected_) pass(protected_.get());
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    if (enabled) {
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
        if (protected_) protected_->updateDisplayedColor(displayedColor_);
    } else {
        disableCascadeColor();
    }
}

void Node::disableCascadeColor() {
    for (Node* child : children_) child->updateDisplayedColor(Color3B::WHITE);
    if (protected_) protected_->updateDisplayedColor(Color3B::WHITE);
}

// The mask is copied down once, not inherited: children added later keep their own, whereas
// setProtectedNode hands the owner's mask to the new node itself.
void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    cameraMask_ = mask;
    if (applyChildren) {
        for (Node* child : children_) child->setCameraMask(mask, true);
        if (protected_) protected_->setCameraMask(mask, true);
    }
}

// --- Children ------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The shorter overloads ignore null silently, as they must read the child's present z and tag
    // before they can pass them on.
    if (child) addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        ZE_LOG("Node::addChild: null child");
        return;
    }
    // A refused child is left wholly unchanged. To move a node, remove it from its old parent
    // first; there is no implicit move.
    if (child->parent_ || child->protectedOwner_ || child == this) {
        ZE_LOG("Node::addChild: the child already has a parent");
        return;
    }
    // Set before the insertion, so that an onEnter hook run by insertChild already finds the child
    // under its tag.
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        ZE_LOG("Node::addChild: null child");
        return;
    }
    if (child->parent_ || child->protectedOwner_ || child == this) {
        ZE_LOG("Node::addChild: the child already has a parent");
        return;
    }
    child->name_ = name;
    insertChild(child, localZOrder);
}

// Links the child, then tells the dispatcher, then brings opacity and colour up to date, and
// enters last. The hooks are arbitrary code and must find a child that is completely in place. The
// callers have checked that it is not null and has no parent.
void Node::insertChild(Node* child, int z) {
    children_.pushBack(child);
    child->localZOrder_ = z;
    child->orderOfArrival_ = ++s_globalOrderOfArrival;
    child->parent_ = this;
    child->markTransformDirty();
    markChildrenOrderDirty();
    EventDispatcher::getInstance()->nodeAdded(child);
    if (cascadeOpacity_ && cascadeColor_)
        child->updateDisplayedOpacityAndColor(displayedOpacity_, displayedColor_);
    else if (cascadeOpacity_)
        child->updateDisplayedOpacity(displayedOpacity_);
    else if (cascadeColor_)
        child->updateDisplayedColor(displayedColor_);
    // A child joining a running parent catches up on the hooks it missed. During a transition it
    // gets onEnter only; the parent's own onEnterTransitionDidFinish brings the second one later.
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

// The search starts at the node itself, so a scene returns itself, and a node outside any scene
// gets null.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n) {
        if (auto* scene = dynamic_cast<const Scene*>(n)) return const_cast<Scene*>(scene);
        n = n->parent_ ? n->parent_ : n->protectedOwner_;
    }
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    long index = children_.indexOf(child);
    // While removeAllChildrenWithCleanup runs, a child still names this node as its parent though
    // the list has been emptied. A hook that removes such a child ends here without effect, and
    // the outer loop completes the removal.
    if (index >= 0) detachChild(child, index, cleanup);
}

void Node::detachChild(Node* child, long index, bool cleanup) {
    // The list may hold the last reference. Without this one the child could die during the hooks
    // or at the erase.
    RefPtr<Node> keep(child);
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // Told while parent_ is still set, because the dispatcher expects to hear of a node before it
    // leaves. It comes after the hooks, which may still have changed the child's listeners or its
    // own children.
    EventDispatcher::getInstance()->nodeRemoving(child);
    child->parent_ = nullptr;
    // The exit hooks may have changed the child list.
    if (index >= static_cast<long>(children_.size()) || children_[static_cast<size_t>(index)] != child)
        index = children_.indexOf(child);
    // A negative index means that a hook has already taken the child out, so there is nothing left
    // to erase.
    if (index >= 0) children_.erase(static_cast<size_t>(index));
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
    else ZE_LOG("Node::removeChildByTag: no child with tag %d", tag);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
    else ZE_LOG("Node::removeChildByName: no child named %s", name.c_str());
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    RefVector<Node> old;
    // The children are moved out first, so hooks may change children_ without disturbing the loop.
    // A child added by a hook goes into the fresh list and stays, and `old` keeps the leaving ones
    // alive until the end.
    old.swap(children_);
    for (Node* child : old) {
        if (child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        EventDispatcher::getInstance()->nodeRemoving(child);
        child->parent_ = nullptr;
    }
}

// Unlike setLocalZOrder, this has an effect with an unchanged z too: the new arrival number brings
// the child to the front of its equals.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++s_globalOrderOfArrival;
    markChildrenOrderDirty();
    EventDispatcher::getInstance()->nodeReordered(child);
}

// Replaces the protected node; null just removes it. The old one always gets a full cleanup, so
// its timers, actions and listeners are lost even if someone else holds it.
void Node::setProtectedNode(Node* node) {
    if (node == protected_.get()) return;
    if (node && (node->parent_ || node->protectedOwner_)) {
        ZE_LOG("Node::setProtectedNode: the node already has a parent");
        return;
    }
    if (protected_) {
        // Holds the old node past the assignment of null below, and through its exit hooks.
        RefPtr<Node> old = protected_;
        if (old->running_) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
        EventDispatcher::getInstance()->nodeRemoving(old.get());
        old->protectedOwner_ = nullptr;
        protected_ = nullptr;
    }
    if (!node) return;
    protected_ = node;
    node->protectedOwner_ = this;
    node->markTransformDirty();
    node->setCameraMask(cameraMask_, true);
    // Called whether or not the owner cascades, with neutral values if not. This wipes out any
    // scaling left from an earlier owner.
    node->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    node->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    // Only after protectedOwner_ is set, since the way up to the scene leads through it, and
    // before onEnter runs code of the node.
    EventDispatcher::getInstance()->nodeAdded(node);
    if (running_) {
        node->onEnter();
        if (transitionFinished_) node->onEnterTransitionDidFinish();
    }
}

// --- Lifecycle -----------------------------------------------------------------

void Node::onEnter() {
    // Set before any hook of a child runs: a child that such a hook adds here is then entered by
    // insertChild at once. The test of running_ below keeps a child from entering twice.
    running_ = true;
    transitionFinished_ = false;
    // Timers and actions set up before the node entered were handed over with !running_ and wait
    // for this call.
    resume();
    // Children may be added or removed by the hooks they run.
    RefVector<Node> children = children_;
    for (Node* child : children)
        if (child->parent_ == this && !child->running_) child->onEnter();
    if (protected_ && !protected_->running_) protected_->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    // Works on a copy for the same reason as onEnter. A child added meanwhile is not in it, but
    // gets this hook from insertChild, as transitionFinished_ is already true.
    RefVector<Node> children = children_;
    for (Node* child : children)
        if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
    if (protected_ && protected_->running_) protected_->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    transitionFinished_ = false;
    RefVector<Node> children = children_;
    for (Node* child : children)
        if (child->parent_ == this) child->onExitTransitionDidStart();
    if (protected_) protected_->onExitTransitionDidStart();
}

void Node::onExit() {
    // Cleared first, so that timers or actions started by the exit hooks of children on this node
    // begin paused, and a child added now does not enter.
    running_ = false;
    pause();
    RefVector<Node> children = children_;
    for (Node* child : children)
        if (child->parent_ == this && child->running_) child->onExit();
    if (protected_ && protected_->running_) protected_->onExit();
}

// Stops everything that could call back into the node, and does so for the whole subtree. It does
// not detach anything: the children stay linked and can be used again, but must schedule and
// listen anew.
void Node::cleanup() {
    stopAllActions();
    Scheduler::getInstance()->unscheduleAllForTarget(this);
    EventDispatcher::getInstance()->removeEventListenersForTarget(this);
    RefVector<Node> children = children_;
    for (Node* child : children) child->cleanup();
    if (protected_) protected_->cleanup();
}

// Concerns this node alone, the dispatcher call not being recursive. onExit reaches the children
// by calling their own onExit.
void Node::pause() {
    Scheduler::getInstance()->pauseTarget(this);
    ActionManager::getInstance()->pauseTarget(this);
    EventDispatcher::getInstance()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Scheduler::getInstance()->resumeTarget(this);
    ActionManager::getInstance()->resumeTarget(this);
    EventDispatcher::getInstance()->resumeEventListenersForTarget(this);
}

// --- Timers --------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    // Before the node runs, the timer is handed over as paused and starts with the resume in
    // onEnter. The other scheduling calls and runAction do the same.
    Scheduler::getInstance()->scheduleUpdate(this, priority, !running_);
}

void Node::unscheduleUpdate() { Scheduler::getInstance()->unscheduleUpdate(this); }

void Node::schedule(const TimerCallback& callback, const std::string& key) {
    Scheduler::getInstance()->schedule(callback, this, 0.0f, kRepeatForever, 0.0f, !running_, key);
}

void Node::schedule(const TimerCallback& callback, float interval, const std::string& key) {
    Scheduler::getInstance()->schedule(callback, this, interval, kRepeatForever, 0.0f, !running_, key);
}

void Node::schedule(const TimerCallback& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Scheduler::getInstance()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const TimerCallback& callback, float delay, const std::string& key) {
    // A repeat count of 0 stands for a single call, and the wait is given as the delay, with an
    // interval of 0.
    Scheduler::getInstance()->schedule(callback, this, 0.0f, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) { Scheduler::getInstance()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return Scheduler::getInstance()->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() { Scheduler::getInstance()->unscheduleAllForTarget(this); }

// --- Actions -------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        ZE_LOG("Node::runAction: null action");
        return nullptr;
    }
    ActionManager::getInstance()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { ActionManager::getInstance()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { ActionManager::getInstance()->removeAction(action); }
void Node::stopActionByTag(int tag) { ActionManager::getInstance()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { ActionManager::getInstance()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return ActionManager::getInstance()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
    return ActionManager::getInstance()->getNumberOfRunningActionsInTarget(this);
}

// --- Transforms ----------------------------------------------------------------

const Mat4& Node::getNodeToParentTransform() const {
    // Must precede the test of transformDirty_: a refreshed size can move the anchor and so mark
    // the matrix dirty.
    if (contentSizeStale_) refreshContentSize();
    if (!transformDirty_) return transform_;
    // Rotation skews are clockwise degrees; x' = -skewX, y' = -skewY in radians.
    float xr = -degToRad(rotationX_), yr = -degToRad(rotationY_);
    float cx = 1, sx = 0, cy = 1, sy = 0;
    // Without rotation the values set above are already the exact cosines and sines, which saves
    // four calls. At 90 degrees on both axes m[0] is 0 and m[1] is -scaleX_, so the x axis turns
    // to (0, -1), clockwise with y up.
    if (rotationX_ != 0 || rotationY_ != 0) {
        cx = std::cos(xr);
        sx = std::sin(xr);
        cy = std::cos(yr);
        sy = std::sin(yr);
    }
    float* m = transform_.m;
    m[0] = cy * scaleX_;
    m[1] = sy * scaleX_;
    m[2] = 0;
    m[3] = 0;
    m[4] = -sx * scaleY_;
    m[5] = cx * scaleY_;
    m[6] = 0;
    m[7] = 0;
    m[8] = 0;
    m[9] = 0;
    m[10] = 1;
    m[11] = 0;
    Vec2 p = position_;
    // Cancels the anchor's shift at scale 1 without rotation, so that the position names the
    // node's origin. Scaling and rotation still turn about the anchor.
    if (ignoreAnchorForPosition_) p += anchorInPoints_;
    const Vec2& a = anchorInPoints_;
    // Chosen so that the anchor lands on p. With position (10, 20), scale 2, no rotation and an
    // anchor at (50, 25), the translation is (10 - 100, 20 - 50) = (-90, -30), and the anchor maps
    // to (-90 + 100, -30 + 50) = (10, 20).
    m[12] = p.x - (m[0] * a.x + m[4] * a.y);
    m[13] = p.y - (m[1] * a.x + m[5] * a.y);
    m[14] = 0;
    m[15] = 1;
    transformDirty_ = false;
    return transform_;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, as the innermost transform applies first.
    // modelView_ is not used: it dates from the last visit and may come from another parent
    // transform.
    for (const Node* p = parent_ ? parent_ : protectedOwner_; p; p = p->parent_ ? p->parent_ : p->protectedOwner_)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    // Fetched before contentSize_ is read, because this call also refreshes a stale size. The box
    // is in the parent's coordinates.
    const Mat4& transform = getNodeToParentTransform();
    return rectApplyTransform(Rect(0, 0, contentSize_.width, contentSize_.height), transform);
}

// --- Drawing -------------------------------------------------------------------

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // Done before the flags are read, since a new size may set transformUpdated_. Left to the
    // matrix call below, the change would be missing from this visit's flags.
    if (contentSizeStale_) refreshContentSize();
    uint32_t flags = parentFlags;
    if (transformUpdated_) flags |= kFlagTransformDirty;
    // Always from this visit's parent: a node may be visited under another parent
    // transform in between (drawn into a render texture with an identity parent).
    modelView_ = parentTransform * getNodeToParentTransform();
    transformUpdated_ = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Nothing of an invisible node, nor of one the drawing camera does not see.
    if (!visible_ || (cameraMask_ & s_visitingCameraFlag) == 0) return;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Sorting waits until here, so many changes of z between two frames cost one sort.
    sortAllChildren();
    size_t i = 0, n = children_.size();
    for (; i < n; ++i) {
        Node* child = children_[i];
        // The list is sorted, so the first z of 0 or more ends the part behind the node. Children
        // at -1, 0 and 2 are drawn as -1, the node itself, its protected node, 0, 2.
        if (child->localZOrder_ >= 0) break;
        child->visit(renderer, modelView_, flags);
    }
    draw(renderer, modelView_, flags);
    if (protected_) protected_->visit(renderer, modelView_, flags);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, modelView_, flags);
}

// Must keep the same order as visit, since the dispatcher takes from it which listener is in
// front. Visibility and camera mask are not looked at, so hidden nodes are walked too and keep
// their place.
void Node::walkInDrawingOrder(const std::function<void(Node*)>& fn) {
    sortAllChildren();
    size_t i = 0, n = children_.size();
    for (; i < n && children_[i]->localZOrder_ < 0; ++i) children_[i]->walkInDrawingOrder(fn);
    fn(this);
    if (protected_) protected_->walkInDrawingOrder(fn);
    for (; i < n; ++i) children_[i]->walkInDrawingOrder(fn);
}

} // namespace ze
