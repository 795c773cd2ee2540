/*
 * Keeps one current entry per track, moves it through time, poses a skeleton from it and tells
 * listeners what happened. update advances the times, switches to queued entries whose start has
 * come and scans the span just passed; apply then reads that state without changing it. Work on
 * the tracks only appends to reports_, and drain delivers the list once the work is finished, so
 * listeners may call back in. An entry is kept alive by its track slot, by the entry before it in
 * the queue, by the entry mixing from it and by its pending reports.
 */
#include "engine/anim/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Skeleton.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"

namespace ze {

namespace {
// Times are summed from frame steps; a boundary this close counts as reached.
constexpr float kEpsilon = 1e-5f;
// A single update reports at most this many loop passes (the latest ones).
constexpr long kMaxPassesPerUpdate = 1000;
} // namespace

// --- Track entries --------------------------------------------------------------------------

void TrackEntry::setTrackTime(float time) {
    time_ = time;
    // A seek to 0 or below makes the next scan a first scan again, so keys at time 0 fire once
    // more. A seek to a later time makes that time an already reported bound.
    scannedTo_ = time <= 0 ? -1.0f : time;
}

float TrackEntry::getAnimationTime() const {
    float duration = animation_ ? animation_->getDuration() : 0.0f;
    if (duration <= 0) return 0;
    if (loop_) {
        // fmod keeps the sign of time_, so a negative time is shifted up by one duration: -0.25
        // with a duration of 1 gives 0.75.
        float t = std::fmod(time_, duration);
        return t < 0 ? t + duration : t;
    }
    return std::min(time_, duration);
}

bool TrackEntry::isComplete() const {
    // For a looping entry this stays true after the first pass, as time_ is not wrapped.
    return !animation_ || time_ + kEpsilon >= animation_->getDuration();
}

// --- Mix table -------------------------------------------------------------------------------

bool AnimationStateData::setMix(const std::string& from, const std::string& to, float duration) {
    const SkeletonAnimation* a = data_->findAnimation(from);
    const SkeletonAnimation* b = data_->findAnimation(to);
    if (!a || !b) {
        ZE_LOG("animation not found: %s", (!a ? from : to).c_str());
        return false;
    }
    setMix(a, b, duration);
    return true;
}

void AnimationStateData::setMix(const SkeletonAnimation* from, const SkeletonAnimation* to, float duration) {
    mixes_[{from, to}] = duration;
}

float AnimationStateData::getMix(const SkeletonAnimation* from, const SkeletonAnimation* to) const {
    auto it = mixes_.find({from, to});
    // A pair stored with 0 still overrides the default mix; only a pair with no entry falls back
    // to it.
    return it == mixes_.end() ? defaultMix_ : it->second;
}

// --- State ----------------------------------------------------------------------------------

AnimationState::~AnimationState() = default;

bool AnimationState::validTrack(int track, const char* what) const {
    if (track < 0 || track > kMaxTracks) {
        ZE_LOG("%s: bad track index %d", what, track);
        return false;
    }
    return true;
}

RefPtr<TrackEntry> AnimationState::newEntry(int track, const SkeletonAnimation* animation, bool loop,
                                            const TrackEntry* before) {
    RefPtr<TrackEntry> e = RefPtr<TrackEntry>::adopt(new TrackEntry());
    e->trackIndex_ = track;
    e->animation_ = animation;
    e->loop_ = loop;
    // The mix duration is looked up when the entry is made, so a later setMix does not reach
    // entries already queued.
    e->mixDuration_ = before ? data_->getMix(before->animation_, animation) : 0.0f;
    return e;
}

// Needs a valid track slot and a non-null entry. It only queues the reports, Interrupt and End of
// the old entry before Start of the new one; the caller must drain.
void AnimationState::setCurrent(int track, RefPtr<TrackEntry> entry) {
    RefPtr<TrackEntry> current = tracks_[track];
    if (current) {
        queue(current.get(), AnimationEventType::Interrupt);
        queue(current.get(), AnimationEventType::End);
        current->next_ = nullptr;
        // Whether there is a mix is decided here. setMixDuration on a queued entry therefore still
        // counts, but raising it from 0 on an entry that is already current starts no mix.
        if (entry->mixDuration_ > 0) {
            // Only one level of mixing is kept: an old entry that was itself still mixing drops
            // its source, which also stops chains of entries from building up.
            current->mixingFrom_ = nullptr;
            current->fromOnly_.clear();
            entry->mixingFrom_ = current;
            entry->mixTime_ = 0;
            const auto& from = current->animation_->getTimelines();
            const auto& to = entry->animation_->getTimelines();
            // Starts with every old timeline marked as fading and clears those the new animation
            // also drives. Old timelines of one kind on targets 1 and 2, against a new one on
            // target 1, give {0, 1}.
            entry->fromOnly_.assign(from.size(), 1);
            for (size_t k = 0; k < from.size(); ++k)
                for (const auto& t : to)
                    if (t->getKind() == from[k]->getKind() && t->getTargetIndex() == from[k]->getTargetIndex()) {
                        entry->fromOnly_[k] = 0;
                        break;
                    }
        }
    }
    tracks_[track] = entry;
    queue(entry.get(), AnimationEventType::Start);
}

void AnimationState::update(float dt) {
    dt *= timeScale_;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        // A counted copy, because setCurrent below overwrites the slot while this entry is still
        // in use.
        RefPtr<TrackEntry> current = tracks_[i];
        if (!current) continue;
        float delta = dt * current->timeScale_;
        if (current->delay_ > 0) {
            current->delay_ -= delta;
            if (current->delay_ > 0) continue;
            // The part of the step left after the wait is played: a delay of 0.5 and a delta of
            // 0.6 leave 0.1.
            delta = -current->delay_;
            current->delay_ = 0;
        }
        if (TrackEntry* from = current->mixingFrom_.get()) {
            // The mix ends after the update whose pose had it complete.
            if (current->mixTime_ >= current->mixDuration_) {
                // Dropping the source one update late lets apply pose once with alpha 1, which
                // brings the properties only the old animation drives fully back to setup.
                current->mixingFrom_ = nullptr;
                current->fromOnly_.clear();
            } else {
                // The outgoing entry runs on its own time scale and is not scanned, so it reports
                // no events or completions while fading. The mix time runs on the new entry's
                // scaled delta.
                from->time_ += dt * from->timeScale_;
                current->mixTime_ += delta;
            }
        }
        current->time_ += delta;
        // Queued entries whose start came: the current one reports up to the
        // switch, and the rest of the step goes to the next.
        while (TrackEntry* next = current->next_.get()) {
            if (current->time_ + kEpsilon < next->delay_) break;
            float excess = std::max(0.0f, current->time_ - next->delay_);
            // Cuts the entry's time back to the switch point, so the scan below reports nothing
            // beyond it. That scan must come before setCurrent, or its last events would follow
            // its End.
            current->time_ = std::max(current->time_ - excess, 0.0f);
            scan(*current);
            // The excess is in the old entry's scaled time, so it is converted back before the new
            // scale is applied: 0.2 left at scale 2 is 0.1, which at scale 0.5 moves the next
            // entry by 0.05.
            float real = current->timeScale_ != 0 ? excess / current->timeScale_ : 0.0f;
            RefPtr<TrackEntry> n = current->next_;
            n->delay_ = 0;
            setCurrent(static_cast<int>(i), n);
            n->time_ = real * n->timeScale_;
            if (n->mixingFrom_) n->mixTime_ = n->time_;
            // Loops again because the new entry may itself have a successor that is due within the
            // same step.
            current = n;
        }
        scan(*current);
    }
    drain();
}

// Queues the events and completions between scannedTo_ and the current track time. The lower bound
// is exclusive except on the first scan, so a key on the boundary of two updates is reported once.
void AnimationState::scan(TrackEntry& e) {
    const SkeletonAnimation* animation = e.animation_;
    float duration = animation->getDuration();
    bool first = e.scannedTo_ < 0;
    float from = first ? 0.0f : e.scannedTo_;
    float to = e.time_ + kEpsilon;
    if (!first && to <= from) return;
    // The bound is stored with the epsilon included, so a key reported slightly early is not
    // reported again by the next scan.
    e.scannedTo_ = to;
    if (duration <= 0) {
        // A zero-length animation completes once even when looping, since it has no passes to
        // count.
        if (!e.zeroLengthDone_) {
            e.zeroLengthDone_ = true;
            scanEvents(e, 0, 0, true);
            queue(&e, AnimationEventType::Complete, nullptr, 1);
        }
        return;
    }
    if (!e.loop_) {
        // A one-shot already scanned to its end stays current but must not complete again.
        if (!first && from >= duration) return;
        scanEvents(e, from, std::min(to, duration), first);
        if (to >= duration) queue(&e, AnimationEventType::Complete, nullptr, 1);
        return;
    }
    long startPass = first ? 0 : static_cast<long>(std::floor(from / duration));
    long endPass = static_cast<long>(std::floor(to / duration));
    if (endPass - startPass > kMaxPassesPerUpdate) startPass = endPass - kMaxPassesPerUpdate;
    // With a duration of 1, a span from 0.9 to 2.3 visits passes 0, 1 and 2 with local spans (0.9,
    // 1], (-0.1, 1] and (-1.1, 0.3]. The negative lower bounds let keys at time 0 fire in each new
    // pass, and Complete is queued with counts 1 and 2.
    for (long p = startPass; p <= endPass; ++p) {
        float base = static_cast<float>(p) * duration;
        float lo = from - base;
        float hi = std::min(to - base, duration);
        if (hi < 0) continue;
        scanEvents(e, lo, hi, first && p == startPass);
        float end = base + duration;
        if (end > from && end <= to) queue(&e, AnimationEventType::Complete, nullptr, static_cast<int>(p + 1));
    }
}

void AnimationState::scanEvents(TrackEntry& e, float lo, float hi, bool includeLo) {
    for (const auto& t : e.animation_->getTimelines()) {
        if (t->getKind() != AnimationTimeline::Kind::Event) continue;
        for (const SkeletonEvent& ev : static_cast<const EventTimeline&>(*t).events) {
            bool after = includeLo ? ev.time >= lo : ev.time > lo;
            if (after && ev.time <= hi) queue(&e, AnimationEventType::Event, &ev);
        }
    }
}

void AnimationState::queue(TrackEntry* entry, AnimationEventType type, const SkeletonEvent* event, int loopCount) {
    // The event is copied and the entry retained, so a report outlives the replacement of its
    // entry.
    Report r{RefPtr<TrackEntry>(entry), type, event != nullptr, event ? *event : SkeletonEvent(), loopCount};
    reports_.push_back(std::move(r));
}

void AnimationState::drain() {
    // A call made from a listener returns here; the outer loop rereads the size and delivers what
    // was added, in order.
    if (draining_) return;
    draining_ = true;
    for (size_t i = 0; i < reports_.size(); ++i) {
        Report r = reports_[i];  // listeners may queue more
        const SkeletonEvent* ev = r.hasEvent ? &r.event : nullptr;
        if (r.entry->listener_) {
            if (entryDispatcher_) {
                // Listeners are called through copies, so one that replaces or clears itself does
                // not destroy the function being run.
                AnimationListener d = entryDispatcher_;
                d(r.entry.get(), r.type, ev, r.loopCount);
            } else {
                AnimationListener l = r.entry->listener_;
                l(r.entry.get(), r.type, ev, r.loopCount);
            }
        }
        if (listener_) {
            AnimationListener l = listener_;
            l(r.entry.get(), r.type, ev, r.loopCount);
        }
    }
    reports_.clear();
    draining_ = false;
}

void AnimationState::apply(Skeleton& skeleton) {
    for (const RefPtr<TrackEntry>& entry : tracks_) {
        if (!entry || entry->delay_ > 0) continue;
        if (TrackEntry* from = entry->mixingFrom_.get()) {
            const auto& fromTimelines = from->animation_->getTimelines();
            // Both animations' properties go back to setup first, so that one only the new
            // animation drives blends from its setup value and not from the last pose.
            for (const auto& t : fromTimelines) t->resetToSetup(skeleton);
            for (const auto& t : entry->animation_->getTimelines()) t->resetToSetup(skeleton);
            from->animation_->apply(skeleton, from->getAnimationTime(), 1.0f);
            // A mix time of 0.1 out of 0.4 gives 0.25. The zero check matters because
            // setMixDuration can change the duration during a mix.
            float alpha = entry->mixDuration_ > 0 ? std::min(1.0f, entry->mixTime_ / entry->mixDuration_) : 1.0f;
            for (size_t k = 0; k < fromTimelines.size() && k < entry->fromOnly_.size(); ++k)
                if (entry->fromOnly_[k]) fromTimelines[k]->fadeToSetup(skeleton, alpha);
            entry->animation_->apply(skeleton, entry->getAnimationTime(), alpha);
        } else {
            entry->animation_->apply(skeleton, entry->getAnimationTime(), 1.0f);
        }
    }
}

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop) {
    const SkeletonAnimation* a = data_->getSkeletonData()->findAnimation(name);
    if (!a) {
        ZE_LOG("animation not found: %s", name.c_str());
        return nullptr;
    }
    return setAnimation(track, a, loop);
}

TrackEntry* AnimationState::setAnimation(int track, const SkeletonAnimation* animation, bool loop) {
    if (!animation || !validTrack(track, "setAnimation")) return nullptr;
    if (track >= static_cast<int>(tracks_.size())) tracks_.resize(track + 1);
    TrackEntry* current = tracks_[track].get();
    if (current) current->next_ = nullptr;
    RefPtr<TrackEntry> e = newEntry(track, animation, loop, current);
    setCurrent(track, e);
    // Start is delivered before the caller receives the entry, so a listener set on the result
    // misses it, unless this call comes from inside a listener. The local reference keeps the
    // entry valid meanwhile and accounts for one of the counts tested below.
    drain();
    // A listener may have replaced it already; answer it only while it lives on.
    return e->getReferenceCount() > 1 ? e.get() : nullptr;
}

TrackEntry* AnimationState::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const SkeletonAnimation* a = data_->getSkeletonData()->findAnimation(name);
    if (!a) {
        ZE_LOG("animation not found: %s", name.c_str());
        return nullptr;
    }
    return addAnimation(track, a, loop, delay);
}

TrackEntry* AnimationState::addAnimation(int track, const SkeletonAnimation* animation, bool loop, float delay) {
    if (!animation || !validTrack(track, "addAnimation")) return nullptr;
    if (track >= static_cast<int>(tracks_.size())) tracks_.resize(track + 1);
    TrackEntry* last = tracks_[track].get();
    if (!last) {
        RefPtr<TrackEntry> e = newEntry(track, animation, loop, nullptr);
        e->delay_ = delay > 0 ? delay : 0.0f;
        setCurrent(track, e);
        drain();
        return e->getReferenceCount() > 1 ? e.get() : nullptr;
    }
    while (last->next_) last = last->next_.get();
    RefPtr<TrackEntry> e = newEntry(track, animation, loop, last);
    // After an animation of 2 seconds, a delay of -0.5 starts the next entry at 1.5, and a delay
    // of 0 starts it at 2.
    float start = delay > 0 ? delay : last->animation_->getDuration() + delay;
    e->delay_ = std::max(0.0f, start);
    last->next_ = e;
    return e.get();
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(tracks_.size()) || !tracks_[track]) return;
    RefPtr<TrackEntry> current = tracks_[track];
    tracks_[track] = nullptr;
    // Unlinks the queue and the mix source, so a reference held elsewhere to this entry does not
    // keep them alive.
    current->next_ = nullptr;
    current->mixingFrom_ = nullptr;
    current->fromOnly_.clear();
    queue(current.get(), AnimationEventType::End);
    drain();
}

void AnimationState::clearTracks() {
    bool wasDraining = draining_;
    // Holds delivery back until every track is cleared, so no listener runs halfway through.
    // Restoring the old flag leaves delivery to the outer run when a listener made this call.
    draining_ = true;
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) clearTrack(i);
    draining_ = wasDraining;
    drain();
}

TrackEntry* AnimationState::getCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[track].get();
}

} // namespace ze
