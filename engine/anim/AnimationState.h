#pragma once
// Playing animations on a skeleton: tracks of entries, queues, mixes and the
// events they report. Render thread.
//
// Each track has a current entry and a queue after it. update(dt) advances
// every current entry by dt x its time scale x the state's time scale; apply()
// poses a skeleton, tracks in ascending order (later tracks win on the same
// property). A looping entry's animation time is its track time modulo the
// duration; a one-shot entry is held at its duration and stays current, holding
// its last pose, until it is replaced or cleared. When an entry replaces
// another and a mix duration is defined for the pair, the old one keeps playing
// underneath and fades out linearly over that duration: a property both
// animations drive goes from the old value to the new one, a property only the
// new one drives comes from its setup value, one only the old one drives goes
// back to its setup value. Properties no current animation drives keep what
// they were last given.
//
// Reports: start (an entry becomes current), interrupt and end (it is replaced;
// end alone when its track is cleared), complete (each time the track time
// passes a multiple of the duration, with the loop count; once for a one-shot;
// a zero-length animation at its first update) and event (each key whose time
// lies in the span an update passed, pass by pass; keys at time 0 fire on the
// first update). They are delivered after the call that caused them has done
// its own work, in order; a listener may set, queue or clear animations on any
// track, its own included, and what that reports is delivered in the same run.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/base/Ref.h"

namespace ze {

class AnimationState;
class Skeleton;

enum class AnimationEventType { Start, Interrupt, End, Complete, Event };

class TrackEntry;
// (entry, type, event for Event reports else null, loop count for Complete else 0)
using AnimationListener = std::function<void(TrackEntry*, AnimationEventType, const SkeletonEvent*, int)>;

class TrackEntry : public Ref {
public:
    int getTrackIndex() const { return trackIndex_; }
    const SkeletonAnimation* getAnimation() const { return animation_; }
    bool getLoop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }

    // Seconds since the entry started (seek by writing it; events between the
    // old and the new time are not reported).
    float getTrackTime() const { return time_; }
    void setTrackTime(float time);
    // The time the animation is posed at: track time modulo the duration when
    // looping, else at most the duration.
    float getAnimationTime() const;
    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }
    // Whether the track time has reached the animation's duration.
    bool isComplete() const;

    // Seconds of the mix from the entry it replaced (0: none).
    float getMixDuration() const { return mixDuration_; }
    void setMixDuration(float duration) { mixDuration_ = duration; }
    float getMixTime() const { return mixTime_; }
    TrackEntry* getMixingFrom() const { return mixingFrom_.get(); }
    // The entry queued after this one, or null.
    TrackEntry* getNext() const { return next_.get(); }
    // Queued entries: the previous entry's track time at which this one starts.
    // Current entries started on an empty track: seconds still to wait.
    float getDelay() const { return delay_; }

    // Reports of this entry only, delivered before the state's listener.
    void setListener(AnimationListener listener) { listener_ = std::move(listener); }
    const AnimationListener& getListener() const { return listener_; }

    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

private:
    friend class AnimationState;
    TrackEntry() = default;

    int trackIndex_ = 0;
    const SkeletonAnimation* animation_ = nullptr;
    bool loop_ = false;
    float time_ = 0;
    float scannedTo_ = -1;  // track time up to which reports were made; < 0 before the first update
    float timeScale_ = 1;
    float delay_ = 0;
    float mixDuration_ = 0;
    float mixTime_ = 0;
    bool zeroLengthDone_ = false;
    RefPtr<TrackEntry> mixingFrom_;
    // Per timeline of mixingFrom_'s animation: whether this entry's animation
    // leaves its property alone (it then fades to the setup value).
    std::vector<uint8_t> fromOnly_;
    RefPtr<TrackEntry> next_;
    AnimationListener listener_;
    void* userData_ = nullptr;
};

// Mix durations by (from, to) animation, for one skeleton's state.
class AnimationStateData {
public:
    explicit AnimationStateData(SkeletonData* data) : data_(data) {}
    SkeletonData* getSkeletonData() const { return data_.get(); }

    // False (and a log line) when a name is unknown.
    bool setMix(const std::string& from, const std::string& to, float duration);
    void setMix(const SkeletonAnimation* from, const SkeletonAnimation* to, float duration);
    // The pair's duration, or the default mix (0 unless set).
    float getMix(const SkeletonAnimation* from, const SkeletonAnimation* to) const;
    void setDefaultMix(float duration) { defaultMix_ = duration; }
    float getDefaultMix() const { return defaultMix_; }

private:
    RefPtr<SkeletonData> data_;
    std::map<std::pair<const SkeletonAnimation*, const SkeletonAnimation*>, float> mixes_;
    float defaultMix_ = 0;
};

class AnimationState {
public:
    // Track indices above this are refused (with a log line).
    static constexpr int kMaxTracks = 1000;

    explicit AnimationState(AnimationStateData* data) : data_(data) {}
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    ~AnimationState();

    AnimationStateData* getData() const { return data_; }

    void update(float dt);
    void apply(Skeleton& skeleton);

    // Replaces what plays on the track (its queue is dropped). Null for an
    // unknown name, with the log line "animation not found: <name>"; the track
    // is then unchanged.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* setAnimation(int track, const SkeletonAnimation* animation, bool loop);
    // Queues after the track's last entry. delay > 0: starts when that entry's
    // track time reaches delay; delay <= 0: at its animation's duration plus
    // delay. On an empty track the entry becomes current at once and waits
    // delay (> 0) seconds before its time runs.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* addAnimation(int track, const SkeletonAnimation* animation, bool loop, float delay);

    void clearTrack(int track);
    void clearTracks();

    TrackEntry* getCurrent(int track) const;
    int getTrackCount() const { return static_cast<int>(tracks_.size()); }

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // Every report of every entry, after the entry's own listener.
    void setListener(AnimationListener listener) { listener_ = std::move(listener); }
    // Delivers an entry's report to its own listener; by default calls it. Set by
    // owners that route entry reports through a hook of their own.
    void setEntryDispatcher(AnimationListener dispatcher) { entryDispatcher_ = std::move(dispatcher); }

private:
    struct Report {
        RefPtr<TrackEntry> entry;
        AnimationEventType type;
        bool hasEvent;
        SkeletonEvent event;
        int loopCount;
    };

    bool validTrack(int track, const char* what) const;
    RefPtr<TrackEntry> newEntry(int track, const SkeletonAnimation* animation, bool loop, const TrackEntry* before);
    void setCurrent(int track, RefPtr<TrackEntry> entry);
    void scan(TrackEntry& entry);
    void scanEvents(TrackEntry& entry, float from, float to, bool includeFrom);
    void queue(TrackEntry* entry, AnimationEventType type, const SkeletonEvent* event = nullptr, int loopCount = 0);
    void drain();

    AnimationStateData* data_;
    std::vector<RefPtr<TrackEntry>> tracks_;
    float timeScale_ = 1;
    AnimationListener listener_;
    AnimationListener entryDispatcher_;
    std::vector<Report> reports_;
    bool draining_ = false;
};

} // namespace ze
