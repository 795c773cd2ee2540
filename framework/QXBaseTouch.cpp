// QXBase: the touch model (listeners, the decisions of each touch phase, the
// one-node rule, pinch zoom and rotation).
#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"
#include "framework/QXBase.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"

namespace {

// A touch stays a click while it keeps strictly within this many points of its
// start on both axes.
constexpr float kClickSlop = 15.0f;
// A step of more than this between two moves turns the drag direction.
constexpr float kDirectionStep = 20.0f;

} // namespace

// Id of the finger that a node has taken, or -1 while none is held. All QXBase objects share it:
// touchBegan() claims it, while touchEnded() and resetVariable() give it back if it still equals
// their own heldTouchId_.
int QXBase::globalMovingTouchId = -1;
int QXBase::endTouchCounter = 0;

// --- The event record ------------------------------------------------------------------

bool QXTouchEvent::isClick() const { return owner && owner->isClick(); }

// The click state lives in the owner, not in the record, so a handler that changes it here affects
// what touchEnded() later decides.
void QXTouchEvent::setIsClick(bool click) {
    if (owner) owner->setIsClick(click);
}

// Three tests: far enough to the left, the largest vertical stray of the touch below crossLimit,
// and a flat enough line. With ratioA 100 and crossLimit 50 the x/y ratio must exceed 2, so an
// offset of (-120, 30) passes with 4. A y offset of 0 gives infinity in float division and passes
// the ratio test as well. Because maxOffsetY is a peak, a finger that strayed too far and came
// back still fails.
bool QXTouchEvent::isDragOutLeft(float ratioA, float crossLimit, float minDistance) const {
    return touchOffset.x < -minDistance && maxOffsetY < crossLimit &&
           std::fabs(touchOffset.x) / std::fabs(touchOffset.y) > ratioA / crossLimit;
}

bool QXTouchEvent::isDragOutRight(float ratioA, float crossLimit, float minDistance) const {
    return touchOffset.x > minDistance && maxOffsetY < crossLimit &&
           std::fabs(touchOffset.x) / std::fabs(touchOffset.y) > ratioA / crossLimit;
}

bool QXTouchEvent::isDragOutLeftRight(float ratioA, float crossLimit, float minDistance) const {
    return std::fabs(touchOffset.x) > minDistance && maxOffsetY < crossLimit &&
           std::fabs(touchOffset.x) / std::fabs(touchOffset.y) > ratioA / crossLimit;
}

// The vertical tests swap the axes: y must cover the distance, and the peak of x is held against
// crossLimit. Positive y is up.
bool QXTouchEvent::isDragOutUp(float ratioA, float crossLimit, float minDistance) const {
    return touchOffset.y > minDistance && maxOffsetX < crossLimit &&
           std::fabs(touchOffset.y) / std::fabs(touchOffset.x) > ratioA / crossLimit;
}

bool QXTouchEvent::isDragOutDown(float ratioA, float crossLimit, float minDistance) const {
    return touchOffset.y < -minDistance && maxOffsetX < crossLimit &&
           std::fabs(touchOffset.y) / std::fabs(touchOffset.x) > ratioA / crossLimit;
}

bool QXTouchEvent::isDragOutUpDown(float ratioA, float crossLimit, float minDistance) const {
    return std::fabs(touchOffset.y) > minDistance && maxOffsetX < crossLimit &&
           std::fabs(touchOffset.y) / std::fabs(touchOffset.x) > ratioA / crossLimit;
}

bool QXTouchEvent::isDragOut(float ratioA, float crossLimit, float minDistance) const {
    return isDragOutLeftRight(ratioA, crossLimit, minDistance) || isDragOutUpDown(ratioA, crossLimit, minDistance);
}

// --- Dispatchers ------------------------------------------------------------------------

bool QXBase::doEventTouchAble(ze::Node* node, QXTouchEvent* event) {
    // An unset veto callback counts as consent, so a node without one accepts the touch.
    const QXTouchVeto& veto = extrasOrNone().onTouchAble;
    return veto ? veto(node, event) : true;
}

void QXBase::doEventClick(ze::Node* node, QXTouchEvent* event) {
    if (const QXTouchHandler& handler = extrasOrNone().onClick) handler(node, event);
}

void QXBase::doEventDblClick(ze::Node* node, QXTouchEvent* event) {
    if (const QXTouchHandler& handler = extrasOrNone().onDoubleClick) handler(node, event);
}

bool QXBase::doEventWillMoveTo(ze::Node* node, QXTouchEvent* event) {
    const QXTouchVeto& veto = extrasOrNone().onWillMoveTo;
    return veto ? veto(node, event) : true;
}

void QXBase::doEventMoving(ze::Node* node, QXTouchEvent* event) {
    if (const QXTouchHandler& handler = extrasOrNone().onMoving) handler(node, event);
}

void QXBase::doEventMoveEnded(ze::Node* node, QXTouchEvent* event) {
    if (const QXTouchHandler& handler = extrasOrNone().onMoveEnded) handler(node, event);
}

void QXBase::doEventSelected(ze::Node* node, bool selected) {
    if (const QXSelectHandler& handler = extrasOrNone().onSelected) handler(node, selected);
}

void QXBase::doEventTouchEnded(ze::Node* node, QXTouchEvent* event) {
    if (const QXTouchHandler& handler = extrasOrNone().onTouchEnded) handler(node, event);
}

void QXBase::doEventTouchCancelled(ze::Node* node, QXTouchEvent* event) {
    if (const QXTouchHandler& handler = extrasOrNone().onTouchCancelled) handler(node, event);
}

// --- Flags and callbacks ----------------------------------------------------------------

void QXBase::setOnClick(const QXTouchHandler& callback) {
    // The callback is stored first, because hasClickCallback() has to judge the new state. The
    // flag is then overwritten with its answer, whatever an earlier setClickAble() had chosen.
    setExtra(&Extras::onClick, callback);
    setClickAble(hasClickCallback());
}

void QXBase::setOnDoubleClick(const QXTouchHandler& callback) {
    setExtra(&Extras::onDoubleClick, callback);
    setClickAble(hasClickCallback());
}

void QXBase::setOnWillMoveTo(const QXTouchVeto& callback) {
    setExtra(&Extras::onWillMoveTo, callback);
    setMoveAble(hasMoveCallback());
}

void QXBase::setOnMoving(const QXTouchHandler& callback) {
    setExtra(&Extras::onMoving, callback);
    setMoveAble(hasMoveCallback());
}

void QXBase::setOnMoveEnded(const QXTouchHandler& callback) {
    setExtra(&Extras::onMoveEnded, callback);
    setMoveAble(hasMoveCallback());
}

// Switching on while the node is running registers a listener at once; otherwise doOnEnter() does
// it later. Switching off leaves the listener registered, and touchBegan() turns touches away by
// looking at the flags.
void QXBase::setClickAble(bool on) {
    clickAble_ = on;
    ze::Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void QXBase::setMoveAble(bool on) {
    moveAble_ = on;
    ze::Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

// This asks for the all-at-once listener, but a pinch also needs touching_, which touchBegan()
// sets only on a clickable or movable node.
void QXBase::setZoomAble(bool on) {
    zoomAble_ = on;
    ze::Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void QXBase::setRotateAble(bool on) {
    rotateAble_ = on;
    ze::Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

// Priority 0 means drawing order, any other number a fixed priority. A listener already registered
// in drawing order makes the call a no-op. Going from 5 to 0 stores the 0, but live listeners keep
// 5 until they are registered anew.
void QXBase::setTouchPriority(int priority) {
    const bool anyListener = (oneByOne_ && oneByOne_->isRegistered()) || (allAtOnce_ && allAtOnce_->isRegistered());
    if (touchPriority_ == 0 && anyListener) return;  // registered in drawing order: kept
    touchPriority_ = priority;
    if (priority == 0) return;
    auto* dispatcher = ze::EventDispatcher::getInstance();
    if (oneByOne_ && oneByOne_->isRegistered()) dispatcher->setPriority(oneByOne_.get(), priority);
    if (allAtOnce_ && allAtOnce_->isRegistered()) dispatcher->setPriority(allAtOnce_.get(), priority);
}

// Changes the flag only; no listener is added or removed here. The descent goes through QXBase
// children, so a child that does not convert to QXBase ends it for its whole subtree.
void QXBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    autoRegister_ = on;
    if (!recursive) return;
    ze::Node* node = nodeInstance();
    if (!node) return;
    for (ze::Node* child : node->getChildren())
        if (QXBase* base = convertToQXBase(child)) base->setAutoRegisterTouchEventListener(on, true);
}

// inNodeSpace decides what containsTouchLocation() compares with the rectangle: the touch
// converted to node space, or the raw world location.
void QXBase::setCustomizeTouchRect(const ze::Rect& rect, bool inNodeSpace) {
    hasCustomTouchRect_ = true;
    customTouchRect_ = rect;
    customTouchRectInNode_ = inNodeSpace;
}

// --- Listeners --------------------------------------------------------------------------

void QXBase::autoAddTouchEventListener() {
    if (autoRegister_) addTouchEventListener(clickAble_ || moveAble_, zoomAble_ || rotateAble_);
}

// Can be called repeatedly: each kind of listener is built only when it is asked for and not
// registered already. That is why the flag setters and doOnEnter() can all call it without
// checking first.
void QXBase::addTouchEventListener(bool oneByOne, bool allAtOnce) {
    ze::Node* node = nodeInstance();
    if (!node) return;
    auto* dispatcher = ze::EventDispatcher::getInstance();
    auto registerListener = [&](ze::EventListener* listener) {
        if (touchPriority_ != 0)
            dispatcher->addEventListenerWithFixedPriority(listener, touchPriority_);
        else
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    };
    // A listener that the engine dropped (the node was cleaned up) counts as missing.
    if (oneByOne && !(oneByOne_ && oneByOne_->isRegistered())) {
        oneByOne_ = ze::EventListenerTouchOneByOne::create();
        // The swallow setting is read once, when the listener is built.
        oneByOne_->setSwallowTouches(touchSwallowsTouches_);
        // The callbacks capture a bare this, so the listener must not stay registered longer than
        // this object lives.
        oneByOne_->onTouchBegan = [this](ze::Touch* t, ze::Event* e) { return touchBegan(t, e); };
        oneByOne_->onTouchMoved = [this](ze::Touch* t, ze::Event* e) { touchMoved(t, e); };
        oneByOne_->onTouchEnded = [this](ze::Touch* t, ze::Event* e) { touchEnded(t, e); };
        oneByOne_->onTouchCancelled = [this](ze::Touch* t, ze::Event* e) { touchCancelled(t, e); };
        registerListener(oneByOne_.get());
    }
    if (allAtOnce && !(allAtOnce_ && allAtOnce_->isRegistered())) {
        allAtOnce_ = ze::EventListenerTouchAllAtOnce::create();
        allAtOnce_->onTouchesBegan = [this](const std::vector<ze::Touch*>& t, ze::Event* e) { touchesBegan(t, e); };
        allAtOnce_->onTouchesMoved = [this](const std::vector<ze::Touch*>& t, ze::Event* e) { touchesMoved(t, e); };
        allAtOnce_->onTouchesEnded = [this](const std::vector<ze::Touch*>& t, ze::Event* e) { touchesEnded(t, e); };
        allAtOnce_->onTouchesCancelled = [this](const std::vector<ze::Touch*>& t, ze::Event* e) {
            touchesCancelled(t, e);
        };
        registerListener(allAtOnce_.get());
    }
}

// The engine may have dropped a listener by itself, hence the check before each removal. The
// pointers are cleared in either case, so the next addTouchEventListener() builds new ones.
void QXBase::removeTouchEventListener() {
    auto* dispatcher = ze::EventDispatcher::getInstance();
    if (oneByOne_) {
        if (oneByOne_->isRegistered()) dispatcher->removeEventListener(oneByOne_.get());
        oneByOne_ = nullptr;
    }
    if (allAtOnce_) {
        if (allAtOnce_->isRegistered()) dispatcher->removeEventListener(allAtOnce_.get());
        allAtOnce_ = nullptr;
    }
}

void QXBase::doOnEnter() { autoAddTouchEventListener(); }

// With automatic registration off, neither the touch state nor the listeners are touched on exit.
// Otherwise the reset matters for other nodes too: leaving in mid-touch without it would keep
// globalMovingTouchId claimed, and nodes under the one-node rule would refuse other fingers.
void QXBase::doOnExit() {
    if (!autoRegister_) return;
    resetVariable();
    removeTouchEventListener();
}

void QXBase::resetVariable() {
    // Has to come before heldTouchId_ is cleared, as the comparison is what protects a claim made
    // with a different finger.
    if (globalMovingTouchId == heldTouchId_) globalMovingTouchId = -1;
    heldTouchId_ = -1;
    touching_ = false;
    pinching_ = false;
    singleTouchBlocked_ = false;
    pinchDistance_ = 0;
    pinchAngle_ = 0;
}

// --- Helpers ----------------------------------------------------------------------------

namespace {

// A world point in the node's space. Every node is asked this for every touch
// that begins, so the usual flat transform is inverted directly; a node that
// is scaled to nothing contains no point.
bool worldToNode(const ze::Node* node, const ze::Vec2& world, ze::Vec2& out) {
    const ze::Mat4 t = node->getNodeToWorldTransform();
    const float* m = t.m;
    // Flat means a plain 2D transform: x and y mix only with each other, z is untouched and there
    // is no perspective. Anything else takes the engine's general conversion.
    const bool flat = m[2] == 0 && m[3] == 0 && m[6] == 0 && m[7] == 0 && m[8] == 0 && m[9] == 0 && m[10] == 1 &&
                      m[11] == 0 && m[14] == 0 && m[15] == 1;
    if (!flat) {
        out = node->convertToNodeSpace(world);
        return true;
    }
    const float a = m[0], b = m[1], c = m[4], d = m[5];
    // Inverts the 2x2 part after taking off the translation. With scale 2 and translation (100,
    // 50), world (120, 80) leaves (20, 30); det is 4, so the result is (40 / 4, 60 / 4) = (10,
    // 15).
    const float det = a * d - b * c;
    if (det == 0) return false;
    const float x = world.x - m[12], y = world.y - m[13];
    out = ze::Vec2((d * x - c * y) / det, (a * y - b * x) / det);
    return true;
}

} // namespace

bool QXBase::containsTouchLocation(ze::Touch* touch) {
    ze::Node* node = nodeInstance();
    if (!touch || !node) return false;
    // A world-space rectangle needs no inverse transform, so it can be hit even when the node is
    // scaled to nothing.
    if (hasCustomTouchRect_ && !customTouchRectInNode_) return customTouchRect_.containsPoint(touch->getLocation());
    ze::Vec2 local;
    if (!worldToNode(node, touch->getLocation(), local)) return false;
    if (hasCustomTouchRect_) return customTouchRect_.containsPoint(local);
    return getContentRectInNode().containsPoint(local);
}

// Dragging works in the parent's space because that is where the node's position is expressed.
// Without a parent the world point is returned unchanged.
ze::Vec2 QXBase::locationInParent(const ze::Vec2& world) const {
    ze::Node* node = nodeInstance();
    ze::Node* parent = node ? node->getParentOrOwner() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : world;
}

bool QXBase::pressEffectApplies() const {
    return (clickAble_ && (clickEffect_ || hasSelectedSuffix_)) || (moveAble_ && (moveEffect_ || hasSelectedSuffix_));
}

// Not a pure builder: it also raises the peak offsets of the current touch. It measures the step
// from lastLocationInWorld_, so touchMoved() must call it before storing the new location. A null
// touch falls back to the last known location.
std::unique_ptr<QXTouchEvent> QXBase::newTouchEvent(ze::Touch* touch) {
    auto event = std::make_unique<QXTouchEvent>();
    const ze::Vec2 world = touch ? touch->getLocation() : lastLocationInWorld_;
    ze::Node* node = nodeInstance();
    ze::Node* parent = node ? node->getParentOrOwner() : nullptr;
    event->position = parent ? parent->convertToNodeSpace(world) : lastLocationInParent_;
    event->moveOffset = event->position - startLocationInParent_;
    event->touchOffset = world - startLocationInWorld_;
    // Peaks grow until touchBegan() zeroes them. A finger that goes 40 points right and returns to
    // 5 reports an offset of 5 but a peak of 40. Only locations at which an event is built are
    // counted.
    maxOffsetX_ = std::max(maxOffsetX_, std::fabs(event->touchOffset.x));
    maxOffsetY_ = std::max(maxOffsetY_, std::fabs(event->touchOffset.y));
    event->maxOffsetX = maxOffsetX_;
    event->maxOffsetY = maxOffsetY_;
    event->step = world - lastLocationInWorld_;
    event->directionOffset = world - directionPoint_;
    event->elapsedMs = QXUtils::millisecond() - touchStartTime_;
    event->touch = touch;
    event->owner = this;
    return event;
}

// --- One finger -------------------------------------------------------------------------

bool QXBase::touchBegan(ze::Touch* touch, ze::Event*) {
    // Lifts the block left by endThisTouch() or cancelThisTouch(). It stands before the refusals,
    // so even a touch that is turned down clears it.
    touchEventsIgnored_ = false;
    ze::Node* node = nodeInstance();
    if (!touch || !node) return false;
    if (!clickAble_ && !moveAble_) return false;
    if (!enabled_) return false;
    if (!invisibleTouchAble_ && !QXUtils::isVisibleInParent(node)) return false;
    // The one-node rule: while one finger holds a node, a different finger is refused here if
    // touchOneNodeOnce_ is set. The same finger id passes, so several nodes can share one touch.
    if (globalMovingTouchId != -1 && globalMovingTouchId != touch->getId() && touchOneNodeOnce_) return false;
    // One node follows one finger in this path; a second finger reaches it through touchesBegan().
    if (touching_) return false;
    if (singleTouchBlocked_) return false;
    if (!containsTouchLocation(touch)) return false;

    ze::RefPtr<ze::Node> keep(node);  // a callback may remove the node
    heldTouchId_ = firstTouchId_ = globalMovingTouchId = touch->getId();
    touching_ = true;

    const ze::Vec2 world = touch->getLocation();
    // Everything from here to isClick_ is filled in before the callback, since onTouchAble
    // receives an event computed from these fields.
    startPosition_ = node->getPosition();
    startLocationInParent_ = lastLocationInParent_ = locationInParent(world);
    startLocationInWorld_ = lastLocationInWorld_ = directionPoint_ = world;
    maxOffsetX_ = maxOffsetY_ = 0;
    touchStartTime_ = QXUtils::millisecond();
    pinchDistance_ = pinchAngle_ = 0;
    firstMoveStep_ = true;
    isClick_ = true;

    bool accepted;
    {
        auto event = newTouchEvent(touch);
        accepted = doEventTouchAble(node, event.get());
    }
    if (!accepted) {
        // Undoes the hold taken before the callback, so that the node can take a later touch.
        heldTouchId_ = -1;
        globalMovingTouchId = -1;
        touching_ = false;
        singleTouchBlocked_ = false;
        return false;
    }
    if (pressEffectApplies()) setEffect(true);
    return true;
}

// Order within one event: click state, drag direction, target position, clamp, onWillMoveTo, the
// move itself, onMoving. The last locations are stored at the very end, whatever was skipped,
// because the next step and the pinch both build on them.
void QXBase::touchMoved(ze::Touch* touch, ze::Event*) {
    ze::Node* node = nodeInstance();
    if (!touch || !node) return;
    ze::RefPtr<ze::Node> keep(node);
    const ze::Vec2 world = touch->getLocation();
    const ze::Vec2 inParent = locationInParent(world);

    if (!pinching_ && !touchEventsIgnored_) {
        bool vetoed = false;  // a refused move skips the rest of this event
        if (isClick_) {
            // Once false, this test does not turn it true again, so leaving the square and coming
            // back is no click. From a start at x = 100, x = 114 still counts and x = 115 does
            // not.
            isClick_ = !singleTouchBlocked_ && std::fabs(world.x - startLocationInWorld_.x) < kClickSlop &&
                       std::fabs(world.y - startLocationInWorld_.y) < kClickSlop;
        }
        if (moveAble_) {
            auto event = newTouchEvent(touch);
            // Direction: only a step of more than 20 points between two events turns it.
            const ze::Vec2 d = world - lastLocationInWorld_;
            bool dirY = directionY_, dirX = directionX_;
            if (d.y > kDirectionStep) dirY = true;
            else if (d.y < -kDirectionStep) dirY = false;
            if (d.x > kDirectionStep) dirX = true;
            else if (d.x < -kDirectionStep) dirX = false;
            // On the first step the stored directions are left over from an earlier touch, so a
            // difference means nothing yet. Afterwards a turn moves the reference point to where
            // the turning step began. This event was built already, so directionOffset uses the
            // new point from the next event on.
            if (!firstMoveStep_ && (dirX != directionX_ || dirY != directionY_)) directionPoint_ = lastLocationInWorld_;
            directionX_ = dirX;
            directionY_ = dirY;
            firstMoveStep_ = false;

            if (horizontalMove_ || verticalMove_) {
                // Absolute mode adds the whole finger path to the start position; relative mode
                // adds the last step to the current one. They part at a clamp: node at 50, limit
                // 60, finger going 10, 45, 25. Absolute gives 65, still clamped to 60, while
                // relative gives 60 - 20 = 40.
                ze::Vec2 target = relativeMove_ ? node->getPosition() : startPosition_;
                const ze::Vec2 from = relativeMove_ ? lastLocationInParent_ : startLocationInParent_;
                if (horizontalMove_) target.x += inParent.x - from.x;
                if (verticalMove_) target.y += inParent.y - from.y;
                const ze::Rect& clamp = moveAbleRect_;
                // A rectangle with both sizes zero means no limit. If only the width is zero, x is
                // pinned to one value. The limits apply to the node's position, not to its edges.
                if (clamp.size.width != 0 || clamp.size.height != 0) {
                    if (target.x < clamp.getMinX()) target.x = clamp.getMinX();
                    else if (target.x > clamp.getMaxX()) target.x = clamp.getMaxX();
                    if (target.y < clamp.getMinY()) target.y = clamp.getMinY();
                    else if (target.y > clamp.getMaxY()) target.y = clamp.getMaxY();
                }
                // The handler sees the clamped target and may rewrite it: event->position is read
                // again for setPosition(), without another clamp.
                event->position = target;
                const bool allowed = doEventWillMoveTo(node, event.get());
                // The handler may also have switched moving off or ended the touch, so both flags
                // are checked again after it returns.
                if (!allowed || !moveAble_ || touchEventsIgnored_)
                    vetoed = true;
                else
                    node->setPosition(event->position);
            } else {
                // With both axes off the node stays put, but onMoving still gets the finger's
                // location in the parent's space.
                event->position = inParent;
            }
            if (!vetoed) doEventMoving(node, event.get());
        }
        // A click-only node loses its pressed look once the finger left the square.
        if (!vetoed && clickAble_ && !isClick_ && !moveAble_ && (clickEffect_ || hasSelectedSuffix_))
            setEffect(isSelected());
    }
    lastLocationInParent_ = inParent;
    lastLocationInWorld_ = world;
}

// Reports in a fixed order: the press effect is restored, then click or double click, then move
// end, then the hold is released, then onTouchEnded. The last handler therefore runs with the node
// already free for a new touch.
void QXBase::touchEnded(ze::Touch* touch, ze::Event*) {
    // After cancelThisTouch() or an end that has already run, the finger's real lift arrives here
    // and is dropped.
    if (touchEventsIgnored_ || !touching_) return;
    ze::Node* node = nodeInstance();
    if (!node) return;
    ze::RefPtr<ze::Node> keep(node);
    if (pressEffectApplies()) setEffect(isSelected());
    auto event = newTouchEvent(touch);
    if (clickAble_ && isClick_ && !singleTouchBlocked_ && enabled_) {
        const int64_t now = QXUtils::millisecond();
        const int64_t gap = now - lastClickTime_;
        // A first click is reported at once, without waiting for a second. With a
        // doubleClickSpeed_ of 300, clicks at 1000, 1200 and 1400 ms after a long pause give one
        // click and two double clicks, since each one restarts the gap. Without an onDoubleClick
        // handler they are all plain clicks.
        if (gap > doubleClickSpeed_ || !extrasOrNone().onDoubleClick)
            doEventClick(node, event.get());
        else
            doEventDblClick(node, event.get());
        lastClickTime_ = now;
    }
    // A node that is both clickable and movable gets this only if the touch stopped being a click;
    // a node that is just movable gets it even when the finger hardly moved.
    if (moveAble_ && (!isClick_ || !clickAble_)) doEventMoveEnded(node, event.get());
    if (globalMovingTouchId == heldTouchId_) globalMovingTouchId = -1;
    heldTouchId_ = -1;
    touching_ = false;
    singleTouchBlocked_ = false;
    doEventTouchEnded(node, event.get());
}

// onTouchCancelled is sent even while touch events are ignored. The usual end follows, under
// touchEnded()'s own conditions, so the hold is released in one place.
void QXBase::touchCancelled(ze::Touch* touch, ze::Event* e) {
    qxLog("touchCancelled", "touch cancelled");
    ze::Node* node = nodeInstance();
    if (!node) return;
    ze::RefPtr<ze::Node> keep(node);
    {
        auto event = newTouchEvent(touch);
        doEventTouchCancelled(node, event.get());
    }
    touchEnded(touch, e);
}

// Ends the touch before the finger lifts. Moves are ignored from this call on, while the end
// itself runs later from the schedule and not inside the calling handler.
void QXBase::endThisTouch(ze::Touch* touch) {
    ze::Node* node = nodeInstance();
    if (!node) return;
    touchEventsIgnored_ = true;
    // Goes into the schedule key, so that separate calls do not ask for the same key.
    ++endTouchCounter;
    // The touch is retained until the delayed end has run.
    ze::RefPtr<ze::Touch> held(touch);
    node->schedule(
        [this, held](float) {
            // The block is opened for this one call, which would otherwise return at once, and
            // then closed again so that the finger's remaining events are dropped until the next
            // touchBegan().
            touchEventsIgnored_ = false;
            touchEnded(held.get(), nullptr);
            touchEventsIgnored_ = true;
        },
        0.0f, 0, 0.0f, QXUtils::stringAddInt("EndTouchId", endTouchCounter, 1));
}

// Drops the touch without telling any touch handler. The press effect must be restored here,
// because touchEnded() will find touching_ false and return before it gets to that.
void QXBase::cancelThisTouch(ze::Touch*) {
    if (pressEffectApplies()) setEffect(isSelected());
    touchEventsIgnored_ = true;
    resetVariable();
}

// --- Two fingers ------------------------------------------------------------------------

void QXBase::touchesBegan(const std::vector<ze::Touch*>& touches, ze::Event*) {
    // A pinch starts only on top of a finger this node already holds. That finger can be in the
    // list too, hence the id test below.
    if (!touching_ || !(zoomAble_ || rotateAble_)) return;
    for (ze::Touch* t : touches) {
        if (t && t->getId() != firstTouchId_) {
            pinching_ = true;
            // Outlasts the pinch: touchesEnded() leaves it set, so the remaining finger can drag
            // again but cannot click before its own touch is over.
            singleTouchBlocked_ = true;
            isClick_ = false;
            return;
        }
    }
}

// Measures the line from the held finger to the other one. The held finger's end is
// lastLocationInWorld_, which touchMoved() keeps current during a pinch as well. An event without
// the second finger changes nothing.
void QXBase::touchesMoved(const std::vector<ze::Touch*>& touches, ze::Event*) {
    if (!touching_ || !pinching_ || touchEventsIgnored_) return;
    ze::Node* node = nodeInstance();
    if (!node) return;
    ze::Touch* second = nullptr;
    for (ze::Touch* t : touches)
        if (t && t->getId() != firstTouchId_) {
            second = t;
            break;
        }
    if (!second) return;
    ze::RefPtr<ze::Node> keep(node);
    const ze::Vec2 s = second->getLocation();
    const double dx = static_cast<double>(s.x) - lastLocationInWorld_.x;
    const double dy = static_cast<double>(s.y) - lastLocationInWorld_.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Zero means not measured yet, so the first distance only serves as the baseline and scales
    // nothing.
    if (pinchDistance_ == 0) {
        pinchDistance_ = d;
        return;
    }
    if (zoomAble_) {
        const double width = ze::Director::getInstance()->getWinSize().width;
        // The change of distance is taken relative to the window width and doubled. With a width
        // of 1000, going from 200 to 250 gives 1 + 2 * 50 / 1000 = 1.1.
        const double f = 1.0 + 2.0 * (d - pinchDistance_) / width;
        auto bounded = [this](double v) {
            const double lo = zoomMinScale_, hi = zoomMaxScale_;
            // Limits the size of the scale and keeps its sign, so a mirrored node stays mirrored:
            // with a minimum of 0.5, -0.3 becomes -0.5.
            if (std::fabs(v) < lo) v = std::copysign(lo, v);
            if (std::fabs(v) > hi) v = std::copysign(hi, v);
            return static_cast<float>(v);
        };
        const float sx = bounded(node->getScaleX() * f);
        if (node->getScaleX() == node->getScaleY()) {
            node->setScale(sx);
        } else {
            // Each axis is bounded on its own, so the proportions can change once one of them
            // reaches a limit.
            const float sy = bounded(node->getScaleY() * f);
            node->setScale(sx, sy);
        }
    }
    // Coincident fingers give no line and so no angle.
    if (rotateAble_ && (dx != 0 || dy != 0)) {
        // The arctangent of the absolute values gives 0 to 90 degrees, and the signs then choose
        // the quadrant: (-10, 10) gives 45 and becomes 135. A dx of 0 divides to infinity, which
        // gives 90.
        double a = std::atan(std::fabs(dy) / std::fabs(dx)) * 57.29578;
        if (dy > 0 && dx < 0) a = 180 - a;
        else if (dy < 0 && dx < 0) a = 180 + a;
        else if (dy < 0 && dx > 0) a = 360 - a;
        if (pinchAngle_ != 0) {
            // The rotation runs against the measured angle. A line turning from 30 to 45 takes a
            // rotation of 10 to -5, wrapped to 355. The wrap also covers the jump at 0: from 350
            // to 10, a rotation of 100 becomes 440 and then 80, a turn of 20.
            double r = node->getRotation() - (a - pinchAngle_);
            if (r > 360) r -= 360;
            else if (r < 0) r += 360;
            node->setRotation(static_cast<float>(r));
        }
        pinchAngle_ = a;
    }
    // Stored on each measured move, so the next factor covers just the change since this one.
    pinchDistance_ = d;
}

// Any finger reported as lifted ends the pinch. Clearing the distance and angle makes the next
// pinch take a new baseline instead of jumping from the old one.
void QXBase::touchesEnded(const std::vector<ze::Touch*>&, ze::Event*) {
    pinching_ = false;
    pinchDistance_ = 0;
    pinchAngle_ = 0;
}

void QXBase::touchesCancelled(const std::vector<ze::Touch*>& touches, ze::Event* e) {
    qxLog("touchesCancelled", "touches cancelled");
    touchesEnded(touches, e);
}
