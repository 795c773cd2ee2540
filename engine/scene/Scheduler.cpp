/*
 * Scheduled callbacks are held in two places: vectors own the entries and fix the run order, while
 * a map from target to its record gives lookup by key and the pause flag. Removal takes an entry
 * out of the map and marks it dead; its memory goes only in compact() at the end of update(), so
 * callbacks may add or remove entries while the lists are being walked. Entries made during a tick
 * wait in the pending vectors and join the main ones once the walk is over.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/base/Math.h"
#include "engine/scene/Node.h"

namespace ze {

// The pointers here refer to entries owned by the vectors, and each entry points back through its
// info. That holds because an unordered_map does not move its elements when it rehashes.
struct Scheduler::TargetInfo {
    bool paused = false;
    std::unordered_map<std::string, Timer*> timers;
    Update* update = nullptr;
};

struct Scheduler::Timer {
    Callback callback;
    const void* target = nullptr;
    TargetInfo* info = nullptr;
    std::string key;
    float interval = 0;
    unsigned repeat = 0;
    float delay = 0;
    double elapsed = 0;
    unsigned timesRun = 0;
    // Must be tested before info is followed: once an entry is dead, its target's record may
    // already be erased.
    bool dead = false;
};

struct Scheduler::Update {
    Callback callback;
    const void* target = nullptr;
    TargetInfo* info = nullptr;
    int priority = 0;
    uint64_t sequence = 0;
    bool dead = false;
};

// Created on the first call and never deleted, so it is still there while other static objects are
// destroyed at exit.
Scheduler* Scheduler::getInstance() {
    static Scheduler* instance = new Scheduler;
    return instance;
}

Scheduler::Scheduler() = default;

Scheduler::TargetInfo& Scheduler::info(const void* target) { return targets_[target]; }

const Scheduler::TargetInfo* Scheduler::findInfo(const void* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : &it->second;
}

// A paused record stays even with nothing scheduled, so the pause also holds for whatever is
// scheduled on the target later.
void Scheduler::dropInfoIfEmpty(const void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end() && it->second.timers.empty() && !it->second.update && !it->second.paused)
        targets_.erase(it);
}

void Scheduler::schedule(const Callback& callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!callback || !target) return;
    bool fresh = targets_.find(target) == targets_.end();
    TargetInfo& ti = info(target);
    // The paused argument counts only for a target without a record. A known target keeps its
    // present state, because one flag covers all its timers and its update.
    if (fresh) ti.paused = paused;
    auto it = ti.timers.find(key);
    if (it != ti.timers.end()) {
        it->second->interval = std::max(0.0f, interval);
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->callback = callback;
    timer->target = target;
    timer->info = &ti;
    timer->key = key;
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    ti.timers[key] = timer.get();
    (inTick_ ? pendingTimers_ : timers_).push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    auto t = it->second.timers.find(key);
    if (t == it->second.timers.end()) return;
    // Marked rather than freed, because update() may be running this very entry's callback.
    t->second->dead = true;
    it->second.timers.erase(t);
    needsCompaction_ = true;
    dropInfoIfEmpty(target);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    const TargetInfo* ti = findInfo(target);
    return ti && ti->timers.count(key) != 0;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    // The entries are marked before the record is erased, since the record holds the only pointers
    // by which they can be found. The pause flag is lost with it.
    for (auto& kv : it->second.timers) kv.second->dead = true;
    if (it->second.update) it->second.update->dead = true;
    targets_.erase(it);
    needsCompaction_ = true;
}

void Scheduler::scheduleUpdate(Node* node, int priority, bool paused) {
    scheduleUpdate(node, [node](float dt) { node->update(dt); }, priority, paused);
}

void Scheduler::scheduleUpdate(const void* target, const Callback& callback, int priority, bool paused) {
    if (!target || !callback) return;
    bool fresh = targets_.find(target) == targets_.end();
    TargetInfo& ti = info(target);
    if (fresh) ti.paused = paused;
    // One update per target: the first one wins, and a later callback or priority is ignored until
    // unscheduleUpdate().
    if (ti.update) return;
    auto u = std::make_unique<Update>();
    u->callback = callback;
    u->target = target;
    u->info = &ti;
    u->priority = priority;
    u->sequence = ++sequence_;
    ti.update = u.get();
    if (inTick_) {
        pendingUpdates_.push_back(std::move(u));
    } else {
        // upper_bound places the entry after those of equal priority, which keeps scheduling
        // order. With priorities 0, 0, 5 in the list, a new 0 goes to index 2.
        auto pos = std::upper_bound(updates_.begin(), updates_.end(), u,
                                    [](const std::unique_ptr<Update>& a, const std::unique_ptr<Update>& b) {
                                        return a->priority < b->priority;
                                    });
        updates_.insert(pos, std::move(u));
    }
}

void Scheduler::unscheduleUpdate(const void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end() || !it->second.update) return;
    it->second.update->dead = true;
    it->second.update = nullptr;
    needsCompaction_ = true;
    dropInfoIfEmpty(target);
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    const TargetInfo* ti = findInfo(target);
    return ti && ti->update;
}

// Creates the record when there is none, so a target can be paused before anything is scheduled on
// it.
void Scheduler::pauseTarget(const void* target) {
    if (!target) return;
    info(target).paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    it->second.paused = false;
    dropInfoIfEmpty(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    const TargetInfo* ti = findInfo(target);
    return ti && ti->paused;
}

void Scheduler::update(float frameDt) {
    float dt = frameDt * timeScale_;
    // Set before the action pass, so entries scheduled by actions are also held back in the
    // pending lists.
    inTick_ = true;

    if (actionPass_) actionPass_(dt);

    // Per-frame updates: the list may not grow during the tick (new ones wait).
    for (size_t i = 0; i < updates_.size(); ++i) {
        Update* u = updates_[i].get();
        if (u->dead || u->info->paused) continue;
        u->callback(dt);  // entries live until the compaction after the tick
    }

    for (size_t i = 0, n = timers_.size(); i < n; ++i) {
        Timer* t = timers_[i].get();
        if (t->dead || t->info->paused) continue;
        t->elapsed += dt;
        // The delay replaces the interval for the first run only. With delay 2 and interval 0.5
        // the runs fall due after 2, 2.5 and 3 seconds; with delay 0 the first one waits a full
        // interval.
        float threshold = (t->timesRun == 0 && t->delay > 0) ? t->delay : t->interval;
        if (t->elapsed + kTimeEpsilon < threshold) continue;
        float passed = static_cast<float>(t->elapsed);
        t->elapsed = 0;
        ++t->timesRun;
        // With repeat 2, the first two runs give timesRun 1 and 2, and the third gives 3 > 2 and
        // removes the timer, making three runs.
        if (t->repeat != kRepeatForever && t->timesRun > t->repeat) {
            // Finished before its callback runs, so the callback may schedule the key anew.
            unschedule(t->key, t->target);
        }
        t->callback(passed);
    }

    inTick_ = false;

    if (!pendingTimers_.empty()) {
        for (auto& t : pendingTimers_) timers_.push_back(std::move(t));
        pendingTimers_.clear();
    }
    if (!pendingUpdates_.empty()) {
        for (auto& u : pendingUpdates_) {
            auto pos = std::upper_bound(updates_.begin(), updates_.end(), u,
                                        [](const std::unique_ptr<Update>& a, const std::unique_ptr<Update>& b) {
                                            return a->priority < b->priority;
                                        });
            updates_.insert(pos, std::move(u));
        }
        pendingUpdates_.clear();
    }
    // Comes after the merge, so an entry both added and removed within this tick is dropped here
    // as well.
    if (needsCompaction_) compact();
}

void Scheduler::compact() {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const std::unique_ptr<Timer>& t) { return t->dead; }),
                  timers_.end());
    updates_.erase(
        std::remove_if(updates_.begin(), updates_.end(), [](const std::unique_ptr<Update>& u) { return u->dead; }),
        updates_.end());
    needsCompaction_ = false;
}

void Scheduler::reset() {
    timers_.clear();
    pendingTimers_.clear();
    updates_.clear();
    pendingUpdates_.clear();
    targets_.clear();
    timeScale_ = 1.0f;
    inTick_ = false;
    needsCompaction_ = false;
}

// Counts through the map, which leaves out dead timers still awaiting compaction.
size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (auto& kv : targets_) n += kv.second.timers.size();
    return n;
}

} // namespace ze
