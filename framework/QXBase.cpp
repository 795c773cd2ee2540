// QXBase: node services (press effect, enabled and grey states, saved
// properties, actions, following, geometry, user data, cloning).
#include "framework/QXBase.h"

#include "engine/render/LayerColor.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXActions.h"
#include "framework/QXCast.h"
#include "framework/QXLayer.h"
#include "framework/QXSpriteShader.h"
#include "framework/QXUtils.h"

namespace {

// Names the follow timer in the scheduler. followNode schedules under it, followStep and the
// destructor unschedule by it, and getFollowingNode takes its presence as the sign that a follow
// is running.
const char* const kFollowKey = "QXBaseFollowNode";

// The opacity a fade goes to, for the codes of runActionFadeTo. Negative codes
// first set the node transparent.
uint8_t fadeTarget(ze::Node* node, int code, bool framework, uint8_t saved) {
    // A code from 0 up leaves the present opacity alone, so the fade starts from what the node
    // shows now. Values over 255 are capped: 300 gives 255.
    if (code >= 0) return static_cast<uint8_t>(code > 255 ? 255 : code);
    uint8_t target;
    // Each branch only picks the end value. In the last one the low byte counts: -100 & 0xff is
    // 156.
    if (code == -1)
        target = node->getOpacity();
    else if (code == -2)
        target = framework ? saved : 255;
    else
        target = static_cast<uint8_t>(code & 0xff);
    // Zeroed only after the target is read: with code -1 the target is the node's own opacity, and
    // zeroing first would make the fade end at 0.
    node->setOpacity(0);
    return target;
}

// The zero-length delay fills the slot when nothing is to be shown, so callers build the same
// sequence in both cases.
ze::FiniteTimeAction* showOrWait(bool show) {
    if (show) return ze::Show::create();
    return ze::DelayTime::create(0);
}

ze::FiniteTimeAction* hideOrWait(bool hide) {
    if (hide) return ze::Hide::create();
    return ze::DelayTime::create(0);
}

// Counterpart of runActionFadeTo for a child without QXBase. Such a child has no saved opacity, so
// code -2 ends at 255. Its own children are not visited.
void fadePlainChild(ze::Node* child, float duration, int code, float delay, bool show, bool stopAll) {
    // Must come before runAction, or the new fade would be stopped along with the old actions.
    if (stopAll) child->stopAllActions();
    // Evaluated now, not after the delay: with a negative code the child turns transparent at once
    // and stays so while the sequence waits.
    const uint8_t target = fadeTarget(child, code, false, 255);
    child->runAction(ze::Sequence::create(ze::DelayTime::create(delay), showOrWait(show),
                                          ze::FadeTo::create(duration, target)));
}

// The grey program on a plain node, or the ordinary drawing again.
void applyGrayProgram(ze::Node* node, bool gray) {
    // A node that is neither a sprite nor a nine-slice sprite is left as it is. A null program is
    // how a sprite returns to its ordinary drawing.
    if (auto* sprite = dynamic_cast<ze::Sprite*>(node)) {
        sprite->setProgram(gray ? QXSpriteShaderGray::getShader() : nullptr);
    } else if (auto* nine = dynamic_cast<ze::Scale9Sprite*>(node)) {
        nine->setState(gray ? ze::Scale9Sprite::State::GRAY : ze::Scale9Sprite::State::NORMAL);
    }
}

// Depth-first walk that leaves out the starting node. It also descends through plain nodes, so a
// framework node below a plain one is reached, which the recursion in setEnabled does not do. The
// live child lists are iterated, so fn must not add or remove children.
template <class Fn>
void forEachFrameworkDescendant(ze::Node* node, const Fn& fn) {
    for (ze::Node* child : node->getChildren()) {
        if (QXBase* base = QXBase::convertToQXBase(child)) fn(base);
        forEachFrameworkDescendant(child, fn);
    }
}

// The node's position in world space, through the node it lives in (its parent,
// or the owner of a protected node).
ze::Vec2 worldPositionOf(const ze::Node* node) {
    // Without a parent or owner the position has no outer space to convert from and is returned
    // unchanged as the world position.
    ze::Node* parent = node->getParentOrOwner();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// Per axis: (3, 2) over (2, 4) gives (1.5, 0.5). Both parts of b should be non-zero, as a float
// division by 0 yields infinity or NaN.
ze::Vec2 divided(const ze::Vec2& a, const ze::Vec2& b) { return ze::Vec2(a.x / b.x, a.y / b.y); }

} // namespace

QXBase::QXBase() = default;

// One shared constant for all nodes. It is static because getters hand out references into it,
// which must outlive the call.
const QXBase::Extras& QXBase::noExtras() {
    static const Extras none;
    return none;
}

// A reference obtained from a getter before this allocation points into the shared empty value and
// does not see what is set later, so fetch it again after a setter.
QXBase::Extras& QXBase::extras() {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

QXBase::~QXBase() {
    // Reads node_ directly because the derived part of the object is already destroyed here and
    // the cast in nodeInstance could no longer be relied on. followNode fills node_ before it
    // schedules, so a null node_ means there is no follow timer. The timer captures this and must
    // not outlive the object.
    if (node_) ze::Scheduler::getInstance()->unschedule(kFollowKey, node_);
    // Gives up the global claim only when this node holds that touch. Otherwise the id would stay
    // claimed by a node that no longer exists.
    if (globalMovingTouchId == heldTouchId_ && heldTouchId_ != -1) globalMovingTouchId = -1;
    removeTouchEventListener();
}

// --- The carrying node ------------------------------------------------------------------

ze::Node* QXBase::nodeInstance() const {
    // The cast result is cached on first success. A null result is not remembered as final: the
    // next call tries again.
    if (!node_) node_ = qxCast<ze::Node>(const_cast<QXBase*>(this));
    return node_;
}

QXBase* QXBase::convertToQXBase(ze::Node* node) { return qxCast<QXBase>(node); }

int QXBase::nodeQXInstanceType(ze::Node* node) {
    QXBase* base = convertToQXBase(node);
    return base ? base->qxInstanceType() : 0;
}

int QXBase::getQXInstanceType() const { return qxInstanceType(); }

// --- Press effect and selected state ----------------------------------------------------

void QXBase::setEffect(bool on) {
    // The three looks are independent, each behind its own flag. Switching off does not bring back
    // earlier values: colour goes to white and opacity to 255, for the children too where
    // setColorAndChildren and setOpacityAndChildren reach them.
    if (hasSelectedSuffix_) {
        if (on)
            loadSpriteTextureAddSuffix(getSelectedSuffix(), getSelectedFileName(), selectedAsync_);
        else
            loadSpriteTextureRemoveSuffix(getSelectedSuffix(), selectedAsync_);
    }
    if (effectColorEnabled_) setColorAndChildren(on ? effectColor_ : ze::Color3B::WHITE);
    if (effectOpacityEnabled_) setOpacityAndChildren(on ? effectOpacity_ : 255);
}

void QXBase::setIsSelected(bool selected) {
    // Stored before the effect and the callback run, so a callback that asks isSelected gets the
    // new state. There is no test for an unchanged value: setting the same state twice applies the
    // effect and reports it twice.
    selected_ = selected;
    setEffect(selected);
    doEventSelected(nodeInstance(), selected);
}

void QXBase::setSelectedSpriteSuffix(const char* suffix, const char* file, bool async) {
    // The flag tells a null suffix from an empty one, since both are stored as an empty string.
    hasSelectedSuffix_ = suffix != nullptr;
    setExtra(&Extras::selectedSuffix, std::string(suffix ? suffix : ""));
    // A null file keeps the file name set earlier; it does not clear it.
    if (file) setExtra(&Extras::selectedFile, std::string(file));
    selectedAsync_ = async;
}

void QXBase::setDisabledSpriteSuffix(const char* suffix, const char* file) {
    hasDisabledSuffix_ = suffix != nullptr;
    setExtra(&Extras::disabledSuffix, std::string(suffix ? suffix : ""));
    if (file) setExtra(&Extras::disabledFile, std::string(file));
}

void QXBase::noClickMoveEffect() {
    clickEffect_ = moveEffect_ = false;
    // Colour and opacity become neutral too, so switching a single effect flag back on later
    // changes nothing visible until a new value is set.
    effectColor_ = ze::Color3B::WHITE;
    effectOpacity_ = 255;
    effectColorEnabled_ = effectOpacityEnabled_ = false;
}

void QXBase::defaultClickMoveEffect() {
    clickEffect_ = moveEffect_ = true;
    effectColor_ = ze::Color3B::GRAY;
    // Differs from the 200 a new node starts with, so calling this on a fresh node does change its
    // pressed look.
    effectOpacity_ = 180;
    effectColorEnabled_ = effectOpacityEnabled_ = true;
}

// --- Colour and opacity -----------------------------------------------------------------

void QXBase::setOpacityAndChildren(uint8_t opacity) {
    ze::Node* node = nodeInstance();
    if (!node) return;
    node->setOpacity(opacity);
    // A cascading node hands its opacity down by itself, so the children keep their own values.
    // Otherwise the loop sets them, and a plain child ends the walk: framework nodes below it are
    // not reached.
    if (node->isCascadeOpacityEnabled()) return;
    for (ze::Node* child : node->getChildren()) {
        if (QXBase* base = convertToQXBase(child))
            base->setOpacityAndChildren(opacity);
        else
            child->setOpacity(opacity);
    }
}

void QXBase::setColorAndChildren(const ze::Color3B& color) {
    ze::Node* node = nodeInstance();
    if (!node) return;
    node->setColor(color);
    if (node->isCascadeColorEnabled()) return;
    for (ze::Node* child : node->getChildren()) {
        if (QXBase* base = convertToQXBase(child))
            base->setColorAndChildren(color);
        else
            child->setColor(color);
    }
}

// --- Enabled and grey -------------------------------------------------------------------

void QXBase::setEnabled(bool enabled, bool recursive) {
    enabled_ = enabled;
    // The flag above is set even when no carrying node is found; only the recursion needs one. It
    // runs through unbroken chains of framework children, so a framework node under a plain child
    // keeps its flag.
    if (!recursive) return;
    ze::Node* node = nodeInstance();
    if (!node) return;
    for (ze::Node* child : node->getChildren())
        if (QXBase* base = convertToQXBase(child)) base->setEnabled(enabled, true);
}

void QXBase::setGrayEnabled(bool gray, bool recursive) {
    ze::Node* node = nodeInstance();
    if (!node) return;
    // The program is switched only on a real change of the flag. The recursion below runs
    // regardless, so children added since the last call, or set differently, are brought into
    // line.
    if (gray != grayEnabled_) {
        grayEnabled_ = gray;
        applyGrayProgram(node, gray);
    }
    if (!recursive) return;
    for (ze::Node* child : node->getChildren()) {
        if (QXBase* base = convertToQXBase(child))
            base->setGrayEnabled(gray, true);
        else
            applyGrayProgram(child, gray);
    }
}

// --- Saved properties -------------------------------------------------------------------

void QXBase::saveCurrentPosition() { savedPosition_ = nodeInstance()->getPosition(); }

void QXBase::saveCurrentScale() {
    savedScaleX_ = nodeInstance()->getScaleX();
    savedScaleY_ = nodeInstance()->getScaleY();
}

// A single angle is kept, the X one, and restoreSavedRotation passes that same value to
// setRotation or RotateTo.
void QXBase::saveCurrentRotation() { savedRotation_ = nodeInstance()->getRotationSkewX(); }

void QXBase::saveCurrentZOrder() { savedZOrder_ = nodeInstance()->getLocalZOrder(); }

// The float is cut to an int, so a saved 2.7 is restored as 2.
void QXBase::saveCurrentGlobalZOrder() { savedGlobalZOrder_ = static_cast<int>(nodeInstance()->getGlobalZOrder()); }

void QXBase::saveCurrentVisible() { savedVisible_ = nodeInstance()->isVisible(); }

void QXBase::saveCurrentOpacity() { savedOpacity_ = nodeInstance()->getOpacity(); }

void QXBase::saveCurrentEnabled(bool recursive) {
    savedEnabled_ = enabled_;
    // The walk already reaches each descendant, so the inner call passes false; true would walk
    // every subtree again from each node in it.
    if (recursive) forEachFrameworkDescendant(nodeInstance(), [](QXBase* base) { base->saveCurrentEnabled(false); });
}

void QXBase::saveCurrentProperties() {
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    // Only this node's flag. To keep the flags of the descendants as well, call
    // saveCurrentEnabled(true) separately.
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

void QXBase::restoreSavedPosition(float duration) {
    ze::Node* node = nodeInstance();
    if (duration > 0)
        node->runAction(ze::MoveTo::create(duration, savedPosition_));
    else
        node->setPosition(savedPosition_);
}

void QXBase::restoreSavedScale(float duration) {
    // Restoring without an earlier save applies the initial values of the fields, here a scale of
    // 1 on both axes.
    ze::Node* node = nodeInstance();
    if (duration > 0)
        node->runAction(ze::ScaleTo::create(duration, savedScaleX_, savedScaleY_));
    else
        node->setScale(savedScaleX_, savedScaleY_);
}

void QXBase::restoreSavedRotation(float duration) {
    ze::Node* node = nodeInstance();
    if (duration > 0)
        node->runAction(ze::RotateTo::create(duration, savedRotation_));
    else
        node->setRotation(savedRotation_);
}

void QXBase::restoreSavedZOrder() { nodeInstance()->setLocalZOrder(savedZOrder_); }

void QXBase::restoreSavedGlobalZOrder() { nodeInstance()->setGlobalZOrder(static_cast<float>(savedGlobalZOrder_)); }

void QXBase::restoreSavedVisible() { nodeInstance()->setVisible(savedVisible_); }

void QXBase::restoreSavedOpacity(float duration) {
    ze::Node* node = nodeInstance();
    if (duration > 0)
        node->runAction(ze::FadeTo::create(duration, savedOpacity_));
    else
        node->setOpacity(savedOpacity_);
}

void QXBase::restoreSavedEnabled(bool recursive) {
    // Passes false so that each descendant gets back its own saved flag below. A recursive call
    // would spread this node's flag over children that were saved differently.
    setEnabled(savedEnabled_, false);
    if (recursive)
        forEachFrameworkDescendant(nodeInstance(), [](QXBase* base) { base->setEnabled(base->savedEnabled_, false); });
}

void QXBase::restoreSavedPosition(float duration, bool enabledDuring, bool enabledAfter, bool recursive, float delay,
                                  const std::function<void()>& callback) {
    // With delay 0.5 and duration 1, enabledDuring is set at 0, the move runs from 0.5 to 1.5,
    // then enabledAfter is set and the callback runs last, so it sees the final state. If the
    // sequence is stopped early, for example by a fade with stopAll, neither enabledAfter nor the
    // callback happens.
    nodeInstance()->runAction(ze::Sequence::create(
        QXActionSetEnabled::create(enabledDuring, recursive), ze::DelayTime::create(delay),
        ze::MoveTo::create(duration, savedPosition_), QXActionSetEnabled::create(enabledAfter, recursive),
        ze::CallFunc::create(callback)));
}

void QXBase::setSavedEnabled(bool enabled, bool recursive) {
    savedEnabled_ = enabled;
    // Reaches direct framework children only, while restoreSavedEnabled(true) goes through all
    // levels: deeper nodes are then restored to whatever they saved themselves.
    if (!recursive) return;
    for (ze::Node* child : nodeInstance()->getChildren())
        if (QXBase* base = convertToQXBase(child)) base->savedEnabled_ = enabled;
}

// --- Actions ----------------------------------------------------------------------------

void QXBase::runActionMoveTo(float duration, const ze::Vec2& position, float delay) {
    ze::Node* node = nodeInstance();
    if (delay > 0)
        node->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::MoveTo::create(duration, position)));
    else
        node->runAction(ze::MoveTo::create(duration, position));
}

void QXBase::runActionMoveIn(float duration, const ze::Vec2& offset, float delay) {
    ze::Node* node = nodeInstance();
    // Read before the jump, as it is where the move ends. From (100, 50) with offset (0, 200) the
    // node waits hidden at (100, 250) and returns to (100, 50). Calling this again during the move
    // would take the halfway point as home.
    const ze::Vec2 home = node->getPosition();
    node->setPosition(home + offset);
    node->setVisible(false);
    node->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::Show::create(),
                                         ze::MoveTo::create(duration, home)));
}

void QXBase::runActionMoveOut(float duration, const ze::Vec2& offset, float delay) {
    ze::Node* node = nodeInstance();
    // Taken at the call, not after the delay, so a change of position during the wait is undone at
    // the end. Hide comes before the zero-length move so that the jump back is not seen.
    const ze::Vec2 home = node->getPosition();
    node->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::MoveTo::create(duration, home + offset),
                                         ze::Hide::create(), ze::MoveTo::create(0, home)));
}

void QXBase::runActionDelayRemoveSelf(float delay) {
    nodeInstance()->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::RemoveSelf::create(true)));
}

void QXBase::runActionDelay(float delay, const std::function<void()>& function) {
    nodeInstance()->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::CallFunc::create(function)));
}

void QXBase::runActionFadeTo(float duration, int opacity, float delay, bool show, int depth, bool stopAll) {
    ze::Node* node = nodeInstance();
    if (!node) return;
    const bool cascades = node->isCascadeOpacityEnabled();
    // A QXLayer that does not cascade gets no fade of its own; its children are faded one by one
    // in the loop below. Every other node fades itself first.
    if (!dynamic_cast<QXLayer*>(node) || cascades) {
        if (stopAll) node->stopAllActions();
        // Called before the delay starts, so a negative code makes the node transparent during the
        // wait. Without that it would be seen at its old opacity and then drop to 0.
        const uint8_t target = fadeTarget(node, opacity, true, savedOpacity_);
        node->runAction(ze::Sequence::create(ze::DelayTime::create(delay), showOrWait(show),
                                             ze::FadeTo::create(duration, target)));
    } else if (show && !node->isVisible()) {
        // The layer must become visible after the same delay, or the fades of its children would
        // run unseen.
        node->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::Show::create()));
    }
    // The children of a cascading node follow its opacity, so fading them as well would apply the
    // change twice.
    if (cascades) return;
    // depth limits showing, not fading. With depth 1 this node and its direct children are shown;
    // the children pass on depth 0, so grandchildren fade but stay hidden if they were. With depth
    // 0 only this node is shown.
    for (ze::Node* child : node->getChildren()) {
        if (QXBase* base = convertToQXBase(child))
            base->runActionFadeTo(duration, opacity, delay, show && depth > 0, depth - 1, stopAll);
        else
            fadePlainChild(child, duration, opacity, delay, show && depth > 0, stopAll);
    }
}

void QXBase::runActionFadeIn(float duration, float delay, bool show, int depth, bool stopAll) {
    // Code 255 does not clear the opacity first as negative codes do, so the fade would start from
    // the present value without this. It takes effect at once, before the delay.
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, depth, stopAll);
}

void QXBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth, bool stopAll) {
    // Each node reads its own present opacity as the target, so the wanted values must be in place
    // at the call. During an unfinished fade the halfway value would become the target.
    runActionFadeTo(duration, -1, delay, show, depth, stopAll);
}

void QXBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth, bool stopAll) {
    // Each framework node uses its own saved opacity, which is 255 until something is saved.
    runActionFadeTo(duration, -2, delay, show, depth, stopAll);
}

void QXBase::runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopAll) {
    ze::Node* node = nodeInstance();
    if (!node) return;
    const bool cascades = node->isCascadeOpacityEnabled();
    if (!dynamic_cast<QXLayer*>(node) || cascades) {
        if (stopAll) node->stopAllActions();
        // Hiding follows the fade. The opacity stays at 0 afterwards, so a later
        // runActionFadeInCurrentOpacity would fade to 0; runActionFadeIn and
        // runActionFadeInSavedOpacity do not depend on it.
        node->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::FadeTo::create(duration, 0),
                                             hideOrWait(hide)));
    } else if (hide) {
        // The layer has no fade to wait for, so it waits as long as its children take: with delay
        // 0.5 and duration 1 it hides at 1.5. Hiding sooner would cut their fades short.
        node->runAction(ze::Sequence::create(ze::DelayTime::create(delay + duration), ze::Hide::create()));
    }
    if (cascades) return;
    for (ze::Node* child : node->getChildren()) {
        if (QXBase* base = convertToQXBase(child)) {
            // The depth counts down as in runActionFadeTo, here for hiding: framework children
            // beyond it fade out but stay visible.
            base->runActionFadeOut(duration, delay, hide && depth > 0, depth - 1, stopAll);
        } else if (child->isVisible()) {
            if (stopAll) child->stopAllActions();
            child->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::FadeTo::create(duration, 0),
                                                  hideOrWait(hide)));
        }
    }
}

// --- Following --------------------------------------------------------------------------

void QXBase::followNode(ze::Node* node, const ze::Vec2& offset, bool followScale, bool followRotation) {
    ze::Node* self = nodeInstance();
    if (!self) return;
    // Stopping removes the timer as well as the reference, since getFollowingNode judges by the
    // timer.
    if (!node) {
        self->unschedule(kFollowKey);
        following_.reset();
        return;
    }
    // Stored even when the timer is already running: followStep reads these fields on each call,
    // so changing the target or the options needs no new timer.
    following_ = node;
    followOffset_ = offset;
    followScale_ = followScale;
    followRotation_ = followRotation;
    // The timer itself says whether this node follows: a clean-up drops it, and
    // the next followNode schedules it again.
    if (!self->isScheduled(kFollowKey)) self->schedule([this](float) { followStep(); }, kFollowKey);
}

ze::Node* QXBase::getFollowingNode() const {
    ze::Node* self = nodeInstance();
    // After a clean-up the weak reference may still point to a live node although nothing follows
    // it any more, so the timer is asked first.
    return self && self->isScheduled(kFollowKey) ? following_.get() : nullptr;
}

void QXBase::followStep() {
    ze::Node* self = nodeInstance();
    ze::Node* target = following_.get();
    if (!target) {
        // The followed node is gone: the follow ends.
        following_.reset();
        self->unschedule(kFollowKey);
        return;
    }
    // While either node is outside the running scene the step is skipped, but the timer stays, and
    // following goes on once both run again.
    if (!target->isRunning() || !self->isRunning()) return;
    ze::Node* parent = self->getParentOrOwner();
    const ze::Vec2 world = worldPositionOf(target);
    // The offset is added after the conversion and so counts in the parent's units. With a parent
    // at the world origin scaled by 2, a target at world (200, 100) and offset (10, 0) give (110,
    // 50), which is 20 world units to the right of the target.
    const ze::Vec2 position = (parent ? parent->convertToNodeSpace(world) : world) + followOffset_;
    // Setting only on a difference spares the node needless changes on frames where the target
    // stands still. Scale and rotation are handled the same way.
    if (position != self->getPosition()) self->setPosition(position);
    if (followScale_) {
        // Dividing by the parent's world scale gives the local value needed: a target at world
        // scale 3 under a parent at 1.5 needs a local scale of 2.
        const ze::Vec2 s = divided(QXUtils::getNodeToWorldScale(target), QXUtils::getNodeToWorldScale(parent));
        if (s.x != self->getScaleX() || s.y != self->getScaleY()) self->setScale(s.x, s.y);
    }
    if (followRotation_) {
        // Angles are subtracted where scales are divided: a target at 90 degrees in the world and
        // a parent at 30 give 60.
        const float r = QXUtils::getNodeToWorldRotation(target) - QXUtils::getNodeToWorldRotation(parent);
        if (r != self->getRotation()) self->setRotation(r);
    }
}

// --- Geometry ---------------------------------------------------------------------------

ze::Vec2 QXBase::getPositionWorld() const { return worldPositionOf(nodeInstance()); }

void QXBase::setPositionWorld(const ze::Vec2& world) {
    ze::Node* node = nodeInstance();
    // Without a parent or owner the node is not moved at all.
    if (ze::Node* parent = node->getParentOrOwner()) node->setPosition(parent->convertToNodeSpace(world));
}

void QXBase::setPositionFromNode(ze::Node* other) {
    // A node that lives in no other node is ignored, so this node keeps its position.
    // getPositionFromNode, in contrast, takes such a node's own position as the world position.
    if (other && other->getParentOrOwner()) setPositionWorld(worldPositionOf(other));
}

ze::Vec2 QXBase::getPositionInNode(ze::Node* node) const {
    const ze::Vec2 world = getPositionWorld();
    return node ? node->convertToNodeSpace(world) : world;
}

ze::Vec2 QXBase::getPositionFromNode(ze::Node* other) const {
    if (!other) return ze::Vec2();
    const ze::Vec2 world = worldPositionOf(other);
    ze::Node* parent = nodeInstance()->getParentOrOwner();
    return parent ? parent->convertToNodeSpace(world) : world;
}

ze::Vec2 QXBase::getScaleInNode(ze::Node* node) const {
    // The local scale this node would need as a child of the given node to keep its present size
    // on screen; cloneToNode relies on this.
    return divided(QXUtils::getNodeToWorldScale(nodeInstance()), QXUtils::getNodeToWorldScale(node));
}

float QXBase::getRotationInNode(ze::Node* node) const {
    return QXUtils::getNodeToWorldRotation(nodeInstance()) - QXUtils::getNodeToWorldRotation(node);
}

ze::Vec2 QXBase::getScaleFromNode(ze::Node* other) const {
    // The opposite direction to getScaleInNode: the local scale this node needs under its present
    // parent to match the other node, the same formula as in followStep.
    return divided(QXUtils::getNodeToWorldScale(other),
                   QXUtils::getNodeToWorldScale(nodeInstance()->getParentOrOwner()));
}

float QXBase::getRotationFromNode(ze::Node* other) const {
    return QXUtils::getNodeToWorldRotation(other) - QXUtils::getNodeToWorldRotation(nodeInstance()->getParentOrOwner());
}

// --- Cloning ----------------------------------------------------------------------------

void QXBase::copyProperties(QXBase* src, QXBase* dst, bool copyTouch) {
    if (!src || !dst) return;
    ze::Node* from = src->nodeInstance();
    ze::Node* to = dst->nodeInstance();
    if (copyTouch) {
        // Within this block the name from means the callbacks of src and hides the node of the
        // same name outside.
        const Extras& from = src->extrasOrNone();
        dst->setOnTouchAble(from.onTouchAble);
        dst->setOnClick(from.onClick);
        dst->setOnDoubleClick(from.onDoubleClick);
        dst->setOnMoveEnded(from.onMoveEnded);
        dst->setOnTouchEnded(from.onTouchEnded);
        dst->setOnMoving(from.onMoving);
        dst->setOnWillMoveTo(from.onWillMoveTo);
    }
    to->setScaleX(from->getScaleX());
    to->setScaleY(from->getScaleY());
    to->setRotationSkewX(from->getRotationSkewX());
    to->setRotationSkewY(from->getRotationSkewY());
    to->setAnchorPoint(from->getAnchorPoint());
    to->setPosition(from->getPosition());
    to->setVisible(from->isVisible());
    to->setName(from->getName());
    if (copyTouch) {
        // Must follow the callback setters above, which switch move-able and click-able
        // themselves. Setting the flags afterwards makes the copy match src, for instance when src
        // has a click callback but was made not click-able.
        dst->setMoveAble(src->moveAble_);
        dst->horizontalMove_ = src->horizontalMove_;
        dst->verticalMove_ = src->verticalMove_;
        dst->setClickAble(src->clickAble_);
        dst->touchPriority_ = src->touchPriority_;
        dst->touchSwallowsTouches_ = src->touchSwallowsTouches_;
        dst->moveEffect_ = src->moveEffect_;
        dst->clickEffect_ = src->clickEffect_;
        dst->effectColor_ = src->effectColor_;
        dst->effectOpacity_ = src->effectOpacity_;
        dst->effectColorEnabled_ = src->effectColorEnabled_;
        dst->effectOpacityEnabled_ = src->effectOpacityEnabled_;
    }
    // Copied only when src has one; otherwise a rectangle already set on dst stays.
    if (src->hasCustomTouchRect_) dst->setCustomizeTouchRect(src->customTouchRect_, src->customTouchRectInNode_);
    dst->hasSelectedSuffix_ = src->hasSelectedSuffix_;
    dst->setExtra(&Extras::selectedSuffix, src->getSelectedSuffix());
    dst->setExtra(&Extras::selectedFile, src->getSelectedFileName());
    // Cleared before setIsSelected, whose suffix swap passes this flag on. The copy keeps false
    // even when src loads its selected look asynchronously.
    dst->selectedAsync_ = false;
    // Needs the effect settings and the suffix in place, as it applies the look straight away. The
    // onSelected callback of src is handed over only further down, so copying the state does not
    // trigger it.
    dst->setIsSelected(src->selected_);
    if (copyTouch) {
        dst->setRotateAble(src->rotateAble_);
        dst->zoomMinScale_ = src->zoomMinScale_;
        dst->zoomMaxScale_ = src->zoomMaxScale_;
        dst->setZoomAble(src->zoomAble_);
        dst->setOnSelected(src->extrasOrNone().onSelected);
    }
    // The children of dst are left alone, since their flags may differ from this one.
    dst->setEnabled(src->enabled_, false);
    dst->invisibleTouchAble_ = src->invisibleTouchAble_;
    dst->relativeMove_ = src->relativeMove_;
    dst->userTag_ = src->userTag_;
}

void QXBase::cloneSubNodes(ze::Node* src, ze::Node* dst, bool copyTouch, bool clonePlainChildren) {
    if (!src || !dst) return;
    // A copy of the list: cloning never changes src, but keep the walk independent of it.
    std::vector<ze::RefPtr<ze::Node>> children(src->getChildren().begin(), src->getChildren().end());
    for (const auto& ref : children) {
        ze::Node* child = ref.get();
        if (QXBase* base = convertToQXBase(child)) {
            // A framework child makes its own copy through the virtual clone, with the same two
            // options. When that returns null the child is left out and the loop goes on.
            if (QXBase* copy = base->clone(copyTouch, clonePlainChildren))
                dst->addChild(copy->nodeInstance(), child->getLocalZOrder(), child->getTag());
            continue;
        }
        if (!clonePlainChildren) continue;
        ze::Node* copy = nullptr;
        // The gradient test comes before the one for colour layers: a gradient that also passed
        // the latter would be copied as a flat colour.
        if (auto* gradient = dynamic_cast<ze::LayerGradient*>(child)) {
            ze::LayerGradient* g = ze::LayerGradient::create(
                ze::Color4B(gradient->getStartColor(), gradient->getStartOpacity()),
                ze::Color4B(gradient->getEndColor(), gradient->getEndOpacity()), gradient->getVector());
            if (g) g->setContentSize(gradient->getContentSize());
            copy = g;
        } else if (auto* layer = dynamic_cast<ze::LayerColor*>(child)) {
            copy = ze::LayerColor::create(ze::Color4B(layer->getColor(), layer->getOpacity()),
                                          layer->getContentSize().width, layer->getContentSize().height);
        } else if (auto* sprite = dynamic_cast<ze::Sprite*>(child)) {
            // The copy draws from the same texture. The rectangle and its rotated flag are passed
            // together, so a sprite that shows part of a larger texture keeps that part. Without a
            // texture an empty sprite is made.
            ze::Sprite* s = sprite->getTexture() ? ze::Sprite::createWithTexture(sprite->getTexture(),
                                                                                 sprite->getTextureRect(),
                                                                                 sprite->isTextureRectRotated())
                                                 : ze::Sprite::create();
            if (s) s->setBlendFunc(sprite->getBlendFunc());
            copy = s;
        } else if (auto* nine = dynamic_cast<ze::Scale9Sprite*>(child)) {
            ze::Scale9Sprite* s = ze::Scale9Sprite::create();
            if (s && nine->getTexture()) {
                // The nine-slice copy takes the whole texture as its rectangle, from the origin to
                // the full size, and the cap insets of the source.
                const ze::Size size = nine->getTexture()->getContentSize();
                s->initWithTexture(nine->getTexture(), ze::Rect(ze::Vec2(), size), false, size, nine->getCapInsets());
            }
            if (s) {
                s->setScale9Enabled(nine->isScale9Enabled());
                s->setContentSize(nine->getContentSize());
            }
            copy = s;
        }
        // Plain nodes of other kinds are skipped with everything below them. A plain node that is
        // copied comes without its children too, as there is no recursion here.
        if (!copy) continue;
        copy->setPosition(child->getPosition());
        copy->setScale(child->getScale());
        copy->setRotationSkewX(child->getRotationSkewX());
        copy->setRotationSkewY(child->getRotationSkewY());
        copy->setVisible(child->isVisible());
        copy->setAnchorPoint(child->getAnchorPoint());
        dst->addChild(copy, child->getLocalZOrder(), child->getTag());
    }
}

QXBase* QXBase::cloneToNode(ze::Node* parent, int z, bool copyTouch, bool clonePlainChildren) {
    QXBase* copy = clone(copyTouch, clonePlainChildren);
    // With no parent given the copy is returned unattached, with the transform that clone gave it.
    if (!copy || !parent) return copy;
    ze::Node* node = copy->nodeInstance();
    // Position, rotation and scale are measured on this node, because the copy has no parent yet
    // and so no place in the world. If this node has world scale 2 and the new parent 4, the copy
    // gets 0.5 and looks the same size.
    node->setPosition(getPositionInNode(parent));
    node->setRotation(getRotationInNode(parent));
    const ze::Vec2 scale = getScaleInNode(parent);
    node->setScale(scale.x, scale.y);
    // A special value far outside usual orders marks "keep", so that 0 and ordinary negative
    // orders can still be asked for.
    parent->addChild(node, z == -99999 ? nodeInstance()->getLocalZOrder() : z);
    return copy;
}
