/*
 * Applies one-off changes to a node: visibility, position, mirroring, removal, or a call to a
 * function object. The create functions pass the settings on, init stores them, and update does
 * the work on target_ without looking at the progress value. Clones and reverses are built through
 * create from the stored settings, so they carry over nothing about a target.
 */
#include "engine/scene/actions/InstantActions.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionTargets.h"

namespace ze {

// --- Show, Hide, ToggleVisibility ------------------------------------------------

Show* Show::create() { return createObject<Show>(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Show* Show::clone() const { return Show::create(); }
// The reverse hides the node whatever its visibility was before Show ran; the earlier state is not
// recorded.
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return createObject<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const { return Hide::create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return createObject<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
    // The result depends on the current state, so a second update undoes the first, whereas
    // repeating Show or Hide changes nothing more.
    if (target_) target_->setVisible(!target_->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return ToggleVisibility::create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return ToggleVisibility::create(); }

// --- Place -----------------------------------------------------------------------

Place* Place::create(const Vec2& position) { return createObject<Place>(position); }
bool Place::init(const Vec2& position) {
    position_ = position;
    return true;
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}
Place* Place::clone() const { return Place::create(position_); }

// --- CallFunc --------------------------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& func) { return createObject<CallFunc>(func); }
bool CallFunc::init(const std::function<void()>& func) {
    func_ = func;
    return true;
}
void CallFunc::update(float) {
    // There is no target check, since the function does not receive the node. Calling an empty
    // std::function would throw, hence the test.
    if (func_) func_();
}
CallFunc* CallFunc::clone() const { return CallFunc::create(func_); }

// --- RemoveSelf ------------------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool cleanup) { return createObject<RemoveSelf>(cleanup); }
bool RemoveSelf::init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(cleanup_); }

// --- FlipX, FlipY ----------------------------------------------------------------

FlipX* FlipX::create(bool flipped) { return createObject<FlipX>(flipped); }
bool FlipX::init(bool flipped) {
    flipped_ = flipped;
    return true;
}
void FlipX::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    // Logged at the start rather than in update, which skips such a target silently.
    if (target && !dynamic_cast<Flippable*>(target)) ZE_LOG("FlipX: the target cannot be flipped; nothing happens");
}
void FlipX::update(float) {
    // dynamic_cast yields null both for a null target_ and for a node that is not Flippable, so
    // one test covers both.
    if (auto* f = dynamic_cast<Flippable*>(target_)) f->setFlippedX(flipped_);
}
FlipX* FlipX::clone() const { return FlipX::create(flipped_); }
// Sets the opposite of the stored flag, not the state found at the start: FlipX(true) on an
// already flipped node reverses to unflipped.
FlipX* FlipX::reverse() const { return FlipX::create(!flipped_); }

FlipY* FlipY::create(bool flipped) { return createObject<FlipY>(flipped); }
bool FlipY::init(bool flipped) {
    flipped_ = flipped;
    return true;
}
void FlipY::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    if (target && !dynamic_cast<Flippable*>(target)) ZE_LOG("FlipY: the target cannot be flipped; nothing happens");
}
void FlipY::update(float) {
    if (auto* f = dynamic_cast<Flippable*>(target_)) f->setFlippedY(flipped_);
}
FlipY* FlipY::clone() const { return FlipY::create(flipped_); }
FlipY* FlipY::reverse() const { return FlipY::create(!flipped_); }

} // namespace ze
