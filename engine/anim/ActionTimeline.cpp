/*
 * Plays keyframed timelines over a range of frame numbers. A play call only arms a pass; each step
 * then turns its time into a playhead position, applies the resulting frame to the timelines,
 * reports the event frames it passed, and at the end finishes or arms the next pass. Callbacks may
 * restart, pause or stop the playback from inside a step, so those calls raise generation_, and a
 * step that finds it changed drops the rest of its work.
 */
#include "engine/anim/ActionTimeline.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace ze {

ActionTimeline* ActionTimeline::create() { return createObject<ActionTimeline>(); }

bool ActionTimeline::init() { return initWithDuration(0); }

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* t = create();
    cloneContentInto(t);
    return t;
}

// Copies content only: callbacks, play range and playhead stay behind. Timelines are cloned and
// added to those other already holds, while its animation infos are replaced.
void ActionTimeline::cloneContentInto(ActionTimeline* other) const {
    if (!other) return;
    other->setFrameDuration(frameDuration_);
    other->timeSpeed_ = timeSpeed_;
    std::vector<Timeline*> sorted(timelines_.begin(), timelines_.end());
    // List order decides the order of applying and of events on the same frame, so the copy runs
    // by tag, with equal tags in their old order. Only the pointer copy is sorted.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Timeline* a, const Timeline* b) { return a->getActionTag() < b->getActionTag(); });
    for (const Timeline* t : sorted) other->addTimeline(t->clone());
    other->animationInfos_ = animationInfos_;
}

// done_ is set only when a pass without looping reaches its end, so a pause or stop does not by
// itself count as done.
bool ActionTimeline::isDone() const { return done_ && !playing_; }

void ActionTimeline::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

void ActionTimeline::stop() {
    ++generation_;
    playing_ = false;
    ActionInterval::stop();
}

void ActionTimeline::setFrameDuration(int frames) {
    frameDuration_ = frames;
    setDuration(static_cast<float>(frames) * kFrameInterval);
}

void ActionTimeline::addTimeline(Timeline* timeline) {
    if (timeline && !timelines_.contains(timeline)) timelines_.pushBack(timeline);
}

void ActionTimeline::removeTimeline(Timeline* timeline) { timelines_.eraseObject(timeline); }

std::vector<Timeline*> ActionTimeline::getTimelinesForTag(int actionTag) const {
    std::vector<Timeline*> out;
    for (Timeline* t : timelines_)
        if (t->getActionTag() == actionTag) out.push_back(t);
    return out;
}

// Reaches only the timelines present now; one added later needs binding again.
void ActionTimeline::bindTag(int actionTag, Node* node) {
    for (Timeline* t : timelines_)
        if (t->getActionTag() == actionTag) t->setNode(node);
}

void ActionTimeline::bindAll(Node* node) {
    for (Timeline* t : timelines_) t->setNode(node);
}

// Names stay unique: an info with a known name overwrites the old one in place.
void ActionTimeline::addAnimationInfo(const AnimationInfo& info) {
    for (AnimationInfo& a : animationInfos_)
        if (a.name == info.name) {
            a = info;
            return;
        }
    animationInfos_.push_back(info);
}

void ActionTimeline::removeAnimationInfo(const std::string& name) {
    animationInfos_.erase(std::remove_if(animationInfos_.begin(), animationInfos_.end(),
                                         [&](const AnimationInfo& a) { return a.name == name; }),
                          animationInfos_.end());
}

// The pointer leads into the vector, so adding or removing an info can invalidate it.
const AnimationInfo* ActionTimeline::getAnimationInfo(const std::string& name) const {
    for (const AnimationInfo& a : animationInfos_)
        if (a.name == name) return &a;
    return nullptr;
}

// Reports no events. Clearing passPending_ lets a later resume go on from this frame instead of
// showing the start frame again.
void ActionTimeline::gotoFrameAndPause(int frame) {
    ++generation_;
    playing_ = false;
    passPending_ = false;
    currentFrame_ = frame;
    playhead_ = frame;
    applyValues(frame, true);
}

// A single-frame range (start equal to end) is valid. A refused range leaves the current playback
// untouched.
bool ActionTimeline::play(int startFrame, int endFrame, bool loop) {
    if (startFrame < 0 || endFrame < startFrame) {
        ZE_LOG("ActionTimeline: bad frame range %d..%d", startFrame, endFrame);
        return false;
    }
    ++generation_;
    startFrame_ = startFrame;
    endFrame_ = endFrame;
    loop_ = loop;
    playing_ = true;
    started_ = true;
    done_ = false;
    passPending_ = true;
    firstPass_ = true;
    carry_ = 0;
    currentFrame_ = startFrame;
    playhead_ = startFrame;
    // The elapsed time counts from the play's first step.
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

bool ActionTimeline::play(const std::string& name, bool loop) {
    if (name == kAllAnimationName) return playAll(loop);
    const AnimationInfo* info = getAnimationInfo(name);
    if (!info) {
        ZE_LOG("ActionTimeline: animation not found: %s", name.c_str());
        return false;
    }
    return play(info->startIndex, info->endIndex, loop);
}

void ActionTimeline::pause() {
    ++generation_;
    playing_ = false;
}

// Has no effect on playback before the first play or after a finished one; those need play.
void ActionTimeline::resume() {
    ++generation_;
    if (started_ && !done_) playing_ = true;
}

void ActionTimeline::applyValues(int frame, bool forceEnter) {
    for (size_t i = 0; i < timelines_.size(); ++i) {
        // Indexing with a fresh size check, and holding a reference, keeps the loop valid if a
        // timeline's step changes the list.
        RefPtr<Timeline> t(timelines_[i]);
        t->stepToFrame(frame, forceEnter);
    }
}

// Reports events after `after` up to and including `upTo`: 4 and 7 give frames 5, 6 and 7. False
// means a callback changed the playback and the caller must stop.
bool ActionTimeline::reportEvents(int after, int upTo, unsigned generation) {
    if (!frameEventCallback_ || upTo <= after) return true;
    struct Due {
        int index;
        size_t order;
        RefPtr<EventFrame> frame;
    };
    // Collected first, with references held, because a callback may remove timelines or frames.
    std::vector<Due> due;
    for (size_t ti = 0; ti < timelines_.size(); ++ti)
        for (TimelineFrame* f : timelines_[ti]->getFrames()) {
            int index = f->getFrameIndex();
            if (index <= after || index > upTo) continue;
            if (auto* e = dynamic_cast<EventFrame*>(f)) due.push_back(Due{index, ti, RefPtr<EventFrame>(e)});
        }
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.index < b.index; });
    for (const Due& d : due) {
        // Copied, since the callback may replace or clear the member while it runs.
        FrameEventCallback callback = frameEventCallback_;
        if (callback) callback(d.frame.get());
        if (generation != generation_) return false;
    }
    return true;
}

void ActionTimeline::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    if (!playing_) return;
    // A callback may drop the last outside reference to this timeline.
    RefPtr<ActionTimeline> keepAlive(this);
    const unsigned generation = generation_;
    const double advance = static_cast<double>(dt) / kFrameInterval * timeSpeed_;
    const bool newPass = passPending_;
    int previous;
    int f;
    if (passPending_) {
        // Every pass shows its start frame on its first step; a later pass
        // keeps the time its previous pass ran beyond the end, which the next
        // step adds to.
        passPending_ = false;
        // With range 10..20 and a playhead of 23.5 at the end, carry_ is 3.5: this step shows
        // frame 10 with the playhead at 13.5, and an advance of 1 then shows frame 14, reporting
        // events 11 to 14. This step's own advance is not added.
        playhead_ = firstPass_ ? startFrame_ : startFrame_ + carry_;
        firstPass_ = false;
        previous = startFrame_ - 1;  // start counts as passed
        f = startFrame_;
    } else {
        playhead_ += advance;
        previous = currentFrame_;
        // Clamped before the conversion: a playhead far out of range (or NaN,
        // from extreme speeds) does not convert to an int.
        const double head = std::floor(static_cast<double>(playhead_) + 1e-4);
        // The negated comparison is also true for NaN, which therefore gives the start frame.
        f = !(head > startFrame_) ? startFrame_
            : head >= endFrame_   ? std::max(startFrame_, endFrame_)
                                  : static_cast<int>(head);
    }
    currentFrame_ = f;
    applyValues(f, newPass);
    if (generation != generation_) return;
    if (!reportEvents(previous, f, generation)) return;
    if (f < endFrame_) return;
    if (loop_) {
        passPending_ = true;
        double length = endFrame_ - startFrame_;
        double beyond = std::max(0.0, playhead_ - endFrame_);
        // The remainder keeps the carry below one pass: 23 frames beyond a length of 10 leave 3,
        // so whole passes are skipped without callbacks. A zero length would make fmod return NaN.
        carry_ = length > 0 ? std::fmod(beyond, length) : 0.0;
    } else {
        playing_ = false;
        done_ = true;
    }
    // Runs at the end of each looped pass too. The flags are settled beforehand, so a play started
    // in the callback is not overwritten.
    if (lastFrameCallback_) {
        LastFrameCallback callback = lastFrameCallback_;
        callback();
    }
}

} // namespace ze
