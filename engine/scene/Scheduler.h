#pragma once
// The scheduler: per-frame updates and keyed timers on any target.
//
// One tick runs, in order: the action pass, the per-frame updates (by priority,
// then scheduling order), then the keyed timers in scheduling order. A timer
// added during a tick first runs on the next tick; one removed during a tick does
// not run afterwards in that tick. Interval timers run at most once a tick and
// never catch up after a long frame: they receive the accumulated time and start
// accumulating again from zero.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ze {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    static Scheduler* getInstance();

    // Keyed timer on target (any object; nodes pause it while not running).
    // Scheduling an existing key keeps the single entry and only updates its
    // interval. repeat = number of extra runs (the callback runs repeat + 1 times).
    void schedule(const Callback& callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, const void* target, float interval, bool paused, const std::string& key) {
        schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void unscheduleAllForTarget(const void* target);

    // Per-frame update of a node (its virtual update(dt)).
    void scheduleUpdate(Node* node, int priority, bool paused);
    // Per-frame update of any target through a function.
    void scheduleUpdate(const void* target, const Callback& callback, int priority, bool paused);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Runs one tick with the frame time dt (scaled by the time scale).
    void update(float dt);

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // The action pass, run first in every tick.
    void setActionPass(const std::function<void(float)>& pass) { actionPass_ = pass; }

    // Drops everything (engine restart).
    void reset();

    size_t timerCount() const;
    bool isInTick() const { return inTick_; }

private:
    struct Timer;
    struct Update;
    struct TargetInfo;

    Scheduler();
    TargetInfo& info(const void* target);
    const TargetInfo* findInfo(const void* target) const;
    void dropInfoIfEmpty(const void* target);
    void compact();

    std::vector<std::unique_ptr<Timer>> timers_;   // scheduling order
    std::vector<std::unique_ptr<Timer>> pendingTimers_;
    std::vector<std::unique_ptr<Update>> updates_;  // priority, then order
    std::vector<std::unique_ptr<Update>> pendingUpdates_;
    std::unordered_map<const void*, TargetInfo> targets_;
    std::function<void(float)> actionPass_;
    float timeScale_ = 1.0f;
    bool inTick_ = false;
    bool needsCompaction_ = false;
    uint64_t sequence_ = 0;
};

} // namespace ze
