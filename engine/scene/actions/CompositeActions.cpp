/*
 * Actions that drive other actions: one after another, side by side, a number of times, endlessly,
 * or on another node. Apart from the endless one, which works in step(), they take progress as a
 * fraction, and Sequence, Spawn and Repeat turn it into seconds and then into each part's own
 * fraction. A part goes through startWithTarget(), update() calls ending with 1, and stop().
 * Because a part may stop or restart its parent, start and stop raise run_, and the loops leave as
 * soon as the number they saved is out of date. Durations are read again as parts run, since a
 * part's length may change.
 */
#include "engine/scene/actions/CompositeActions.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/PropertyActions.h"

namespace ze {

namespace {

// Children must exist and must end.
bool acceptableChild(const FiniteTimeAction* a, const char* who) {
    if (!a) {
        ZE_LOG("%s: null action", who);
        return false;
    }
    // An endless action is set up with duration 0, so a parent would take it for an instant part
    // and end it at once.
    if (dynamic_cast<const RepeatForever*>(a)) {
        ZE_LOG("%s: an action repeated forever never ends and cannot be a part", who);
        return false;
    }
    return true;
}

// finish overrides the comparison, so rounding in t times the duration cannot leave a part
// unfinished on the last update. The epsilon does the same for ends reached in mid-run.
inline bool reaches(bool finish, double time, double end) { return finish || time + kTimeEpsilon >= end; }

// A clone of every part, in order; false when one of them cannot be cloned.
bool cloneParts(const std::vector<RefPtr<FiniteTimeAction>>& parts, std::vector<FiniteTimeAction*>& copies) {
    copies.reserve(parts.size());
    for (const auto& a : parts) {
        FiniteTimeAction* c = a->clone();
        if (!c) return false;
        copies.push_back(c);
    }
    return true;
}

} // namespace

// --- Sequence --------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) { return createObject<Sequence>(actions); }

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions)
        if (!acceptableChild(a, "Sequence")) return false;
    // Stored only after every part has passed the check, so a rejected list leaves nothing behind.
    actions_.assign(actions.begin(), actions.end());
    ActionInterval::initWithDuration(0);
    syncDuration();
    return true;
}

// Summed in double to limit rounding over many parts, then narrowed once.
void Sequence::syncDuration() {
    double total = 0;
    for (const auto& a : actions_) total += a->getDuration();
    setDuration(static_cast<float>(total));
}

void Sequence::startCurrent() {
    actions_[current_]->startWithTarget(target_);
    currentStarted_ = true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Raised before any part starts, so a loop still active from an earlier run sees that it is
    // over.
    ++run_;
    current_ = 0;
    currentStart_ = 0;
    currentStarted_ = false;
    if (!target || actions_.empty()) return;
    unsigned run = run_;
    startCurrent();
    // The first part may have set its length while starting. The total is left alone if that start
    // stopped or restarted the sequence.
    if (stillRunning(run)) syncDuration();
}

void Sequence::stop() {
    ++run_;
    if (currentStarted_ && current_ < actions_.size()) {
        // Cleared before the call, so a part that stops the sequence from its own stop() is not
        // stopped twice.
        currentStarted_ = false;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!target_) return;
    const unsigned run = run_;
    const bool finish = t >= 1.0f;
    // Fixed before the loop, because syncDuration() may change the duration while t still refers
    // to the old one.
    const double time = static_cast<double>(t) * duration_;
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_].get();
        if (!currentStarted_) {
            startCurrent();
            if (!stillRunning(run)) return;
            syncDuration();
        }
        const double d = a->getDuration();
        // The zero test also protects the division by d below.
        if (d <= 0 || reaches(finish, time, currentStart_ + d)) {
            a->update(1.0f);
            if (!stillRunning(run)) return;
            currentStarted_ = false;
            a->stop();
            if (!stillRunning(run)) return;
            currentStart_ += d;
            ++current_;
            continue;
        }
        double local = (time - currentStart_) / d;
        // An end accepted within the epsilon leaves the next part with a slightly negative time,
        // which is raised to 0. The first part still receives a negative t unchanged.
        if (current_ > 0 && local < 0) local = 0;
        a->update(static_cast<float>(local));
        // A part that is itself a composite can change length during its update, so the total
        // follows.
        if (stillRunning(run) && a->getDuration() != d) syncDuration();
        return;
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    return cloneParts(actions_, copies) ? Sequence::create(copies) : nullptr;
}

// Both the order and each part are reversed; a single part without a reverse makes the whole fail.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(actions_.size());
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) {
            ZE_LOG("Sequence::reverse: a part has no reverse");
            return nullptr;
        }
        reversed.push_back(r);
    }
    return Sequence::create(reversed);
}

// --- Spawn -----------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createObject<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions)
        if (!acceptableChild(a, "Spawn")) return false;
    actions_.assign(actions.begin(), actions.end());
    // Runs parallel to actions_, one flag for each part.
    finished_.assign(actions_.size(), false);
    ActionInterval::initWithDuration(0);
    syncDuration();
    return true;
}

// The longest part sets the length, and an empty list gives 0.
void Spawn::syncDuration() {
    float longest = 0;
    for (const auto& a : actions_) longest = std::max(longest, a->getDuration());
    setDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++run_;
    finished_.assign(actions_.size(), false);
    started_ = false;
    if (!target) return;
    const unsigned run = run_;
    // Set before the loop, so a stop() made while a part is starting still reaches the parts
    // already started.
    started_ = true;
    for (auto& a : actions_) {
        a->startWithTarget(target);
        if (!stillRunning(run)) return;
    }
    syncDuration();
}

void Spawn::stop() {
    ++run_;
    if (started_) {
        started_ = false;
        for (size_t i = 0; i < actions_.size(); ++i)
            if (!finished_[i]) {
                finished_[i] = true;
                actions_[i]->stop();
            }
    }
    ActionInterval::stop();
}

// All parts share one time in seconds. With lengths 1 and 2, t = 0.5 is 1 s: the first part ends
// and is stopped, the second gets 0.5.
void Spawn::update(float t) {
    if (!target_) return;
    const unsigned run = run_;
    const bool finish = t >= 1.0f;
    const double time = static_cast<double>(t) * duration_;
    bool changed = false;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        const float d = a->getDuration();
        if (d <= 0 || reaches(finish, time, d)) {
            a->update(1.0f);
            if (!stillRunning(run)) return;
            // Marked before stop(), so a nested Spawn::stop() does not stop this part a second
            // time.
            finished_[i] = true;
            a->stop();
            if (!stillRunning(run)) return;
        } else {
            a->update(static_cast<float>(time / d));
            if (!stillRunning(run)) return;
            // Only noted here and applied once after the loop, since the shared time does not
            // depend on the new length.
            changed = changed || a->getDuration() != d;
        }
    }
    if (changed) syncDuration();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    return cloneParts(actions_, copies) ? Spawn::create(copies) : nullptr;
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(actions_.size());
    for (const auto& a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r) {
            ZE_LOG("Spawn::reverse: a part has no reverse");
            return nullptr;
        }
        // Shorter parts wait first, so that the reverse mirrors the timing. Of parts lasting 1 and
        // 3 seconds, the first began with the other and ended 2 seconds early, so its reverse
        // starts after 2 seconds.
        float wait = duration_ - a->getDuration();
        if (wait > 0) r = Sequence::create(DelayTime::create(wait), r);
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return Spawn::create(reversed);
}

// --- Repeat ----------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createObject<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!acceptableChild(action, "Repeat")) return false;
    inner_ = action;
    times_ = times;
    // Both counters must be set before syncDuration(), which computes from them.
    pass_ = 0;
    passStart_ = 0;
    ActionInterval::initWithDuration(0);
    syncDuration();
    return true;
}

// Time used by finished passes plus the remaining passes at the present length. If the first of 3
// passes took 1 s and the inner action now lasts 2 s, the total is 1 + 2 * 2 = 5. The unsigned
// subtraction cannot wrap, as pass_ stops at times_.
void Repeat::syncDuration() {
    setDuration(static_cast<float>(passStart_ + static_cast<double>(times_ - pass_) * inner_->getDuration()));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++run_;
    pass_ = 0;
    passStart_ = 0;
    innerStarted_ = false;
    // With no passes the inner action is never started, and the duration comes to 0.
    if (!target || times_ == 0) {
        syncDuration();
        return;
    }
    const unsigned run = run_;
    inner_->startWithTarget(target);
    innerStarted_ = true;
    if (stillRunning(run)) syncDuration();
}

void Repeat::stop() {
    ++run_;
    if (innerStarted_) {
        innerStarted_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

// Several passes may end in one call. For 3 passes of 2 s, t = 0.75 is 4.5 s: two passes end at 2
// and 4, and the third gets 0.5 / 2 = 0.25.
void Repeat::update(float t) {
    if (!target_) return;
    const unsigned run = run_;
    const bool finish = t >= 1.0f;
    const double time = static_cast<double>(t) * duration_;
    while (pass_ < times_) {
        if (!innerStarted_) {
            inner_->startWithTarget(target_);
            innerStarted_ = true;
            if (!stillRunning(run)) return;
            syncDuration();
        }
        const double d = inner_->getDuration();
        if (d <= 0 || reaches(finish, time, passStart_ + d)) {
            inner_->update(1.0f);
            if (!stillRunning(run)) return;
            innerStarted_ = false;
            inner_->stop();
            if (!stillRunning(run)) return;
            // Adds the length this pass was measured against, so the next one begins exactly where
            // it ended.
            passStart_ += d;
            ++pass_;
            syncDuration();
            continue;
        }
        double local = (time - passStart_) / d;
        if (pass_ > 0 && local < 0) local = 0;
        inner_->update(static_cast<float>(local));
        if (stillRunning(run) && inner_->getDuration() != d) syncDuration();
        return;
    }
}

Repeat* Repeat::clone() const {
    FiniteTimeAction* c = inner_->clone();
    return c ? Repeat::create(c, times_) : nullptr;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? Repeat::create(r, times_) : nullptr;
}

// --- RepeatForever ---------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) { return createObject<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) {
        ZE_LOG("RepeatForever: null action");
        return false;
    }
    // An inner action that repeats forever would give no pass end to restart from.
    if (dynamic_cast<RepeatForever*>(action)) {
        ZE_LOG("RepeatForever: the action repeats forever already");
        return false;
    }
    inner_ = action;
    ActionInterval::initWithDuration(0);
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++run_;
    passElapsed_ = 0;
    if (target) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    ++run_;
    inner_->stop();
    ActionInterval::stop();
}

// Keeps its own clock for the current pass, because an endless action has no overall fraction to
// work from. The first tick counts as time 0, whatever dt is.
void RepeatForever::step(float dt) {
    if (!target_) return;
    const unsigned run = run_;
    if (firstTick_) {
        firstTick_ = false;
        passElapsed_ = 0;
    } else {
        passElapsed_ += dt;
        elapsed_ += dt;
    }
    const double d = inner_->getDuration();
    // With a length of 0 this test fails, so the division is never reached and the pass ends at
    // once.
    if (passElapsed_ + kTimeEpsilon < d) {
        inner_->update(static_cast<float>(passElapsed_ / d));
        return;
    }
    // This pass ends; the next one starts at once with the time left over.
    inner_->update(1.0f);
    if (!stillRunning(run)) return;
    inner_->stop();
    if (!stillRunning(run)) return;
    // The surplus carries over to keep the rhythm: with a length of 1 s, 0.9 s elapsed and dt 0.3,
    // the next pass starts at 0.2.
    passElapsed_ = std::max(0.0, passElapsed_ - d);
    inner_->startWithTarget(target_);
    if (!stillRunning(run)) return;
    const double next = inner_->getDuration();
    // At most one pass ends per step. If the surplus already covers the new pass, its update is
    // left to the next step.
    if (next > 0 && passElapsed_ + kTimeEpsilon < next) inner_->update(static_cast<float>(passElapsed_ / next));
}

RepeatForever* RepeatForever::clone() const {
    ActionInterval* c = inner_->clone();
    return c ? RepeatForever::create(c) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? RepeatForever::create(r) : nullptr;
}

// --- TargetedAction --------------------------------------------------------------

TargetedAction::~TargetedAction() = default;

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    return createObject<TargetedAction>(target, action);
}

bool TargetedAction::init(Node* target, FiniteTimeAction* action) {
    if (!target) {
        ZE_LOG("TargetedAction: null target");
        return false;
    }
    if (!acceptableChild(action, "TargetedAction")) return false;
    forced_ = target;
    inner_ = action;
    // Takes over the inner duration, so t can be passed on without conversion.
    return ActionInterval::initWithDuration(action->getDuration());
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    started_ = true;
    // The inner action acts on the fixed node, while target_ remains the node that runs this
    // action.
    inner_->startWithTarget(forced_.get());
    setDuration(inner_->getDuration());
}

void TargetedAction::stop() {
    if (started_) {
        started_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void TargetedAction::update(float t) {
    if (!target_ || !started_) return;
    inner_->update(t);
    // The length may have changed during the update, and both must stay equal for t to mean the
    // same to each.
    setDuration(inner_->getDuration());
}

TargetedAction* TargetedAction::clone() const {
    FiniteTimeAction* c = inner_->clone();
    return c ? TargetedAction::create(forced_.get(), c) : nullptr;
}

// The fixed node stays the same; only what is done to it is reversed.
TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? TargetedAction::create(forced_.get(), r) : nullptr;
}

} // namespace ze
