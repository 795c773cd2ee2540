#pragma once
// The document keyframe timeline: an action holding timelines of key frames
// (bound to nodes by action tag), named frame ranges, and the callbacks that
// report event frames and the end of a play. It runs on a node like any
// interval action; what it drives are the timelines' own nodes.
//
// Frames last 1/60 s times the time speed. After a play of [start, end] the
// playhead p starts at start and the first step does not advance it; each
// later step adds dt x 60 x speed, and the frame shown is f = min(floor(p +
// 1e-4), end). Each step applies every timeline's value at f, then reports, in
// ascending frame index and then timeline order, every event frame with index
// in (previous f, f] (the first step of a pass counts start as passed), whether
// or not its timeline is bound. When f reaches end, the values of end are
// applied, the events up to end are reported, then the last-frame callback
// runs: a looping play starts its next pass on the following step, which shows
// start like the first pass's first step (start's segments are entered and its
// events fire again; the time the pass ran beyond end is kept in p, so the
// step after that goes on from start plus that time), a one-shot play stops
// playing and is done. If a callback stops, pauses or replays the timeline,
// the rest of that step is not delivered. Callbacks may start plays.
//
// Subclasses may replace clone, isDone and startWithTarget; the base start is
// the plain action start and binds nothing.

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Timeline.h"
#include "engine/base/RefContainers.h"
#include "engine/scene/Action.h"

namespace ze {

struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

class ActionTimeline : public ActionInterval {
public:
    // The name that stands for the whole timeline.
    static constexpr const char* kAllAnimationName = "-- ALL --";
    static constexpr float kFrameInterval = 1.0f / 60.0f;

    using FrameEventCallback = std::function<void(EventFrame*)>;
    using LastFrameCallback = std::function<void()>;

    static ActionTimeline* create();
    bool init();

    // A new timeline with the same duration, speed, timelines (frames cloned, in
    // ascending action-tag order) and named animations; node bindings, callbacks
    // and the action tag are not copied.
    ActionTimeline* clone() const override;
    // Copies that content into another (empty) timeline: for subclasses' clone.
    void cloneContentInto(ActionTimeline* other) const;

    // Done once a one-shot play has finished; never while playing or paused.
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}

    // --- Content ----------------------------------------------------------------------
    void setFrameDuration(int frames);
    int getFrameDuration() const { return frameDuration_; }
    void setTimeSpeed(float speed) { timeSpeed_ = speed; }
    float getTimeSpeed() const { return timeSpeed_; }
    float getFrameInterval() const { return kFrameInterval; }

    void addTimeline(Timeline* timeline);
    void removeTimeline(Timeline* timeline);
    const RefVector<Timeline>& getTimelines() const { return timelines_; }
    // Timelines of an action tag, in the order they were added.
    std::vector<Timeline*> getTimelinesForTag(int actionTag) const;
    // Binds every timeline of the tag to the node (null unbinds).
    void bindTag(int actionTag, Node* node);
    // Binds every timeline to one node.
    void bindAll(Node* node);

    void addAnimationInfo(const AnimationInfo& info);
    void removeAnimationInfo(const std::string& name);
    bool hasAnimationInfo(const std::string& name) const { return getAnimationInfo(name) != nullptr; }
    const AnimationInfo* getAnimationInfo(const std::string& name) const;
    const std::vector<AnimationInfo>& getAnimationInfos() const { return animationInfos_; }

    // --- Playing ----------------------------------------------------------------------
    // Applies every timeline's value at the frame and pauses there; no events.
    void gotoFrameAndPause(int frame);
    // Plays [start, end]; false (with a log line) when start < 0 or end < start.
    bool play(int startFrame, int endFrame, bool loop);
    // The whole timeline from 0.
    bool playAll(bool loop) { return play(0, frameDuration_, loop); }
    // A named range, or the whole timeline for kAllAnimationName; false (with a
    // log line) for an unknown name.
    bool play(const std::string& name, bool loop);
    void pause();
    void resume();
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    int getCurrentFrame() const { return currentFrame_; }
    int getStartFrame() const { return startFrame_; }
    int getEndFrame() const { return endFrame_; }

    void setFrameEventCallback(FrameEventCallback callback) { frameEventCallback_ = std::move(callback); }
    void clearFrameEventCallback() { frameEventCallback_ = nullptr; }
    void setLastFrameCallback(LastFrameCallback callback) { lastFrameCallback_ = std::move(callback); }
    void clearLastFrameCallback() { lastFrameCallback_ = nullptr; }

private:
    void applyValues(int frame, bool forceEnter);
    // False when a callback changed the play.
    bool reportEvents(int after, int upTo, unsigned generation);

    int frameDuration_ = 0;
    float timeSpeed_ = 1.0f;
    RefVector<Timeline> timelines_;
    std::vector<AnimationInfo> animationInfos_;
    FrameEventCallback frameEventCallback_;
    LastFrameCallback lastFrameCallback_;

    bool playing_ = false;
    bool loop_ = false;
    bool done_ = false;
    bool started_ = false;       // a play was started
    bool passPending_ = false;   // the next step begins a pass
    bool firstPass_ = false;     // that pass is the play's first
    int startFrame_ = 0, endFrame_ = 0;
    int currentFrame_ = 0;
    double playhead_ = 0;
    double carry_ = 0;
    unsigned generation_ = 0;    // bumped by every play, pause, resume and stop
};

} // namespace ze
