/*
 * Drives the scheduler singleton by hand with chosen frame times and checks which callbacks run,
 * on which tick and with what dt. The run() helper numbers the ticks and passes each dt to
 * update(), so results are exact and need no real clock. The singletons are reset before and after
 * each test, because timers left behind would hold references to locals of a finished test.
 * Targets are plain ints: their addresses serve as identities, and a timer is found by its key
 * together with its target.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "tests/support/SceneFixture.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Call {
    // Counted from 1, since run() raises the counter before it calls update().
    int tick;
    float dt;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { zt::resetSceneSingletons(); }
    void TearDown() override { zt::resetSceneSingletons(); }
    ze::Scheduler* s() { return ze::Scheduler::getInstance(); }
    int tick_ = 0;
    void run(const std::vector<float>& dts) {
        for (float dt : dts) {
            ++tick_;
            s()->update(dt);
        }
    }
    int target_ = 0;  // any object can be a target
};

TEST_F(SchedulerTest, TimingTable) {
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<float> dts;
        std::vector<Call> expected;
    };
    const unsigned forever = ze::Scheduler::kRepeatForever;
    std::vector<float> twelve(12, kFrame);
    // A timer passes the time gathered since its last call, not the nominal interval. Six frames
    // of 1/60 s make 0.1, so calls fall on ticks 6 and 12. A frame of 0.35 s gives one call with
    // 0.35 instead of three. With a delay of 0.05 the first call comes after 3 frames and the next
    // 6 frames later, on tick 9. Repeat counts the calls after the first, so 1 means two calls and
    // 0 means one.
    const Case cases[] = {
        {"every frame", 0, forever, 0, {kFrame, kFrame, 0.5f}, {{1, kFrame}, {2, kFrame}, {3, 0.5f}}},
        {"interval reached by frames", 0.1f, forever, 0, twelve, {{6, 0.1f}, {12, 0.1f}}},
        {"long frame does not catch up", 0.1f, forever, 0, {0.35f, kFrame, kFrame}, {{1, 0.35f}}},
        {"delay then interval, repeat 1", 0.1f, 1, 0.05f, std::vector<float>(20, kFrame), {{3, 0.05f}, {9, 0.1f}}},
        {"once on the next tick", 0, 0, 0, {kFrame, kFrame}, {{1, kFrame}}},
        {"once after a delay", 0, 0, 0.5f, {0.25f, 0.25f, 0.25f}, {{2, 0.5f}}},
    };
    for (const Case& c : cases) {
        // The callback holds calls by reference, and that vector dies with each pass of the loop,
        // so no timer may carry over into the next row.
        zt::resetSceneSingletons();
        tick_ = 0;
        std::vector<Call> calls;
        s()->schedule([&](float dt) { calls.push_back({tick_, dt}); }, &target_, c.interval, c.repeat, c.delay, false,
                      "key");
        run(c.dts);
        // Stops here on a mismatch, because the loop below indexes both lists by the same i.
        ASSERT_EQ(calls.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].tick, c.expected[i].tick) << c.name << " call " << i;
            EXPECT_NEAR(calls[i].dt, c.expected[i].dt, 1e-5) << c.name << " call " << i;
        }
    }
}

// Changes made inside a callback must respect the tick in progress. The first tick logs only "a":
// b is removed before its turn, and c waits although it was added during the tick. Since a also
// removes itself while running, the next two ticks log only c.
TEST_F(SchedulerTest, ChangesDuringATick) {
    std::vector<std::string> log;
    int other = 0;
    // "a" removes "b" (later in the order) and schedules "c"; "c" first runs next tick.
    s()->schedule(
        [&](float) {
            log.push_back("a");
            s()->unschedule("b", &other);
            s()->schedule([&](float) { log.push_back("c"); }, &other, 0, false, "c");
            s()->unschedule("a", &target_);
        },
        &target_, 0, false, "a");
    s()->schedule([&](float) { log.push_back("b"); }, &other, 0, false, "b");
    run({kFrame});
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    run({kFrame, kFrame});
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "c"}));
}

// The callback adds a new entry under the key of the entry that is just finishing. Ending the old
// one must not remove the new one, which is why isScheduled is true after the first tick. The
// third run schedules nothing, so the last of the four ticks is idle.
TEST_F(SchedulerTest, OneShotMayScheduleItsOwnKeyAgain) {
    int runs = 0;
    // Captures itself by reference, so the variable must outlive every tick that may call it.
    std::function<void(float)> again = [&](float) {
        if (++runs < 3) s()->schedule(again, &target_, 0, 0, 0, false, "once");
    };
    s()->schedule(again, &target_, 0, 0, 0, false, "once");
    run({kFrame});
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(s()->isScheduled("once", &target_));
    run({kFrame, kFrame, kFrame});
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(s()->isScheduled("once", &target_));
}

TEST_F(SchedulerTest, RescheduleKeepsOneEntryAndUpdatesInterval) {
    int runs = 0;
    auto cb = [&](float) { ++runs; };
    s()->schedule(cb, &target_, 0.1f, false, "k");
    // The same key and target update the existing entry. At 0.2 s the call is due on frame 12, so
    // 11 frames give none; the old 0.1 s would have fired on frame 6.
    s()->schedule(cb, &target_, 0.2f, false, "k");
    EXPECT_EQ(s()->timerCount(), 1u);
    run(std::vector<float>(11, kFrame));
    EXPECT_EQ(runs, 0);
    run({kFrame});
    EXPECT_EQ(runs, 1);
    s()->unschedule("unknown", &target_);  // harmless
}

TEST_F(SchedulerTest, PausedTargetsDoNotAccumulate) {
    int runs = 0;
    s()->schedule([&](float) { ++runs; }, &target_, 0.1f, false, "k");
    run({0.05f});
    s()->pauseTarget(&target_);
    // These 2 s pass while the target is paused and must not count. The 0.05 from before the pause
    // is kept: 0.05 + 0.04 is still short of 0.1, and the last 0.01 completes it.
    run({1.0f, 1.0f});
    EXPECT_EQ(runs, 0);
    s()->resumeTarget(&target_);
    run({0.04f});
    EXPECT_EQ(runs, 0);
    run({0.01f});
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, TickOrderIsActionsThenUpdatesByPriorityThenTimers) {
    std::vector<std::string> log;
    s()->setActionPass([&](float) { log.push_back("actions"); });
    int a = 0, b = 0, c = 0;
    // Registered before the updates yet expected last, so the order comes from the kind of entry
    // and not from arrival.
    s()->schedule([&](float) { log.push_back("timer"); }, &a, 0, false, "t");
    s()->scheduleUpdate(&b, [&](float) { log.push_back("update 5"); }, 5, false);
    s()->scheduleUpdate(&c, [&](float) { log.push_back("update -1"); }, -1, false);
    s()->scheduleUpdate(&a, [&](float) { log.push_back("update 5 later"); }, 5, false);
    // A target has one update entry, and the first one stays: a keeps priority 5. Had this call
    // replaced it, "duplicate" would run between -1 and 5.
    s()->scheduleUpdate(&a, [&](float) { log.push_back("duplicate"); }, 0, false);  // no-op
    run({kFrame});
    EXPECT_EQ(log, (std::vector<std::string>{"actions", "update -1", "update 5", "update 5 later", "timer"}));
}

TEST_F(SchedulerTest, TimeScaleScalesEveryDt) {
    float seen = 0;
    s()->setTimeScale(0.5f);
    s()->scheduleUpdate(&target_, [&](float dt) { seen = dt; }, 0, false);
    run({0.2f});
    EXPECT_FLOAT_EQ(seen, 0.1f);
}

} // namespace
