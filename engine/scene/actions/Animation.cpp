/*
 * Builds frame lists with timing and plays them on a node that can show frames. Animate turns the
 * delay units into start fractions of one loop when it is set up, then update() maps the action's
 * progress to a loop and a position in it, and moves a cursor forward over those fractions. Only
 * the latest frame reached is handed to the target. startWithTarget() resets the cursor and may
 * remember the frame shown before, which stop() puts back.
 */
#include "engine/scene/actions/Animation.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionTargets.h"

namespace ze {

// --- AnimationFrame --------------------------------------------------------------

AnimationFrame* AnimationFrame::create(Ref* frame, float delayUnits) {
    return createObject<AnimationFrame>(frame, delayUnits);
}

// A null frame fails the set-up, while a negative delay is merely raised to 0.
bool AnimationFrame::init(Ref* frame, float delayUnits) {
    if (!frame) {
        ZE_LOG("AnimationFrame: null frame");
        return false;
    }
    frame_ = frame;
    delayUnits_ = delayUnits < 0 ? 0 : delayUnits;
    return true;
}

AnimationFrame* AnimationFrame::clone() const { return AnimationFrame::create(frame_.get(), delayUnits_); }

// --- Animation -------------------------------------------------------------------

Animation* Animation::create() { return createObject<Animation>(); }

Animation* Animation::createWithFrames(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops) {
    std::vector<AnimationFrame*> list;
    list.reserve(frames.size());
    for (Ref* f : frames) {
        AnimationFrame* af = AnimationFrame::create(f, 1);
        // One null entry gives up the whole animation instead of silently shortening it.
        if (!af) return nullptr;
        list.push_back(af);
    }
    return create(list, delayPerUnit, loops);
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
    return createObject<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
    for (AnimationFrame* f : frames) {
        if (!f) {
            ZE_LOG("Animation: null frame");
            return false;
        }
        frames_.pushBack(f);
    }
    setDelayPerUnit(delayPerUnit);
    setLoops(loops);
    return true;
}

void Animation::addFrame(Ref* frame) {
    if (AnimationFrame* f = AnimationFrame::create(frame, 1)) frames_.pushBack(f);
}

void Animation::addFrame(AnimationFrame* frame) {
    if (frame) frames_.pushBack(frame);
    else ZE_LOG("Animation::addFrame: null frame");
}

float Animation::getTotalDelayUnits() const {
    float units = 0;
    for (AnimationFrame* f : frames_) units += f->getDelayUnits();
    return units;
}

Animation* Animation::clone() const {
    Animation* a = Animation::create();
    if (!a) return nullptr;
    for (AnimationFrame* f : frames_) a->frames_.pushBack(f);
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

// --- Animate ---------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
    auto* a = new (std::nothrow) Animate();
    if (a && a->initWithAnimation(animation)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) {
        ZE_LOG("Animate: null animation");
        return false;
    }
    animation_ = animation;
    float units = animation->getTotalDelayUnits();
    splitTimes_.clear();
    float accumulated = 0;
    for (AnimationFrame* f : animation->getFrames()) {
        // Each frame starts where the units before it end. Delays of 1, 2 and 1 units give 0, 0.25
        // and 0.75. If all delays are 0, every start is 0, so the first update reaches them all
        // and shows the last.
        splitTimes_.push_back(units > 0 ? accumulated / units : 0.0f);
        accumulated += f->getDelayUnits();
    }
    return ActionInterval::initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    nextFrame_ = 0;
    executedLoops_ = 0;
    currentFrame_ = -1;
    originalFrame_ = nullptr;
    auto* at = dynamic_cast<AnimationTarget*>(target);
    if (target && !at) ZE_LOG("Animate: the target cannot show frames; nothing happens");
    // Read before any frame is set, and held by a counted reference so it survives until stop().
    if (at && animation_->getRestoreOriginalFrame()) originalFrame_ = at->getAnimationFrame();
}

// Nothing is restored if the target showed no frame at the start. The base stop() is called last
// because target_ is still needed here.
void Animate::stop() {
    if (animation_->getRestoreOriginalFrame() && originalFrame_) {
        if (auto* at = dynamic_cast<AnimationTarget*>(target_)) at->setAnimationFrame(originalFrame_.get());
    }
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* at = dynamic_cast<AnimationTarget*>(target_);
    if (!at) return;
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    // At t = 1 the loop split is skipped: 1 times the loop count would give the start of a loop
    // that does not exist. The unchanged t then reaches all remaining frames, so the animation
    // ends on its last one.
    if (t < 1.0f) {
        float loopsTime = t * static_cast<float>(animation_->getLoops());
        unsigned loop = loopsTime > 0 ? static_cast<unsigned>(loopsTime) : 0;
        // A new loop rewinds the cursor. With 2 loops, t = 0.6 gives loopsTime 1.2, so loop 1
        // begins and the position within it is 0.2.
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        t = loopsTime - static_cast<float>(loop);
    }
    // Every frame whose start the time has reached, in order; the last one stays.
    size_t show = nextFrame_;
    // Stays false while the current frame's time is still running, which avoids setting the same
    // frame again on each tick.
    bool any = false;
    for (size_t i = nextFrame_; i < frames.size(); ++i) {
        if (splitTimes_[i] > t) break;
        show = i;
        any = true;
        nextFrame_ = i + 1;
    }
    if (!any) return;
    currentFrame_ = static_cast<int>(show);
    at->setAnimationFrame(frames.at(show)->getFrame());
}

// The animation is cloned too, so adding frames or changing settings on one does not affect the
// other.
Animate* Animate::clone() const {
    Animation* a = animation_->clone();
    return a ? Animate::create(a) : nullptr;
}

Animate* Animate::reverse() const {
    // This copy only supplies the settings; the frames come from the original list.
    Animation* a = animation_->clone();
    if (!a) return nullptr;
    std::vector<AnimationFrame*> reversed;
    const auto& frames = animation_->getFrames();
    // Testing i before the decrement lets the unsigned index stop at 0 and skips an empty list.
    for (size_t i = frames.size(); i-- > 0;) reversed.push_back(frames.at(i));
    Animation* r = Animation::create(reversed, a->getDelayPerUnit(), a->getLoops());
    if (!r) return nullptr;
    r->setRestoreOriginalFrame(a->getRestoreOriginalFrame());
    return Animate::create(r);
}

} // namespace ze
