// The framework clock, the seeded random integers and the per-key tap guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "framework/QXUtils.h"
#include "tests/support/SceneFixture.h"

namespace {

// Runs each test on a clock that moves only when told to. The clock is a member and dies with the
// fixture, so TearDown must uninstall it first.
class QXUtilsClockTest : public ::testing::Test {
protected:
    void SetUp() override { ze::installClock(&clock_); }
    void TearDown() override { ze::installClock(nullptr); }
    // Puts the clock at `ms` milliseconds after the test's start instant.
    void at(int64_t ms) { clock_.setMicros(start_ + ms * 1000); }

    // A whole number of seconds, so at(0) to at(999) fall within one clock second, which the
    // randomize check relies on. It must stay declared before clock_, which is initialised from
    // it.
    const int64_t start_ = 1'700'000'000'000'000LL;
    ze::ManualClock clock_{start_};
};

// Rounding goes towards minus infinity: -1 us gives -1 ms and -1001 us gives -2, where plain
// integer division would give 0 and -1.
TEST_F(QXUtilsClockTest, MillisecondIsTheEngineClockRoundedDown) {
    const struct {
        int64_t micros;
        int64_t ms;
    } cases[] = {{0, 0}, {999, 0}, {1000, 1}, {1'234'567, 1234}, {-1, -1}, {-1000, -1}, {-1001, -2}, {start_ + 999, start_ / 1000}};
    for (const auto& c : cases) {
        clock_.setMicros(c.micros);
        EXPECT_EQ(QXUtils::millisecond(), c.ms) << c.micros << " us";
    }
}

TEST_F(QXUtilsClockTest, CanClickTimelineOfOneKey) {
    // "playClick" with 3000 ms: a refused tap at 2500 does not move the window,
    // the wait must be exceeded, not merely reached.
    const struct {
        int64_t ms;
        bool accepted;
    } timeline[] = {{0, true}, {1, false}, {2500, false}, {2999, false}, {3000, false}, {3001, true},
                    {6001, false}, {6002, true}};
    // The tap accepted at 3001 starts a new window: at 6001 exactly 3000 ms have passed, so it is
    // refused, and at 6002 it is accepted.
    for (const auto& step : timeline) {
        at(step.ms);
        EXPECT_EQ(QXUtils::canClick("playClick", 3000), step.accepted) << "at " << step.ms << " ms";
    }
}

TEST_F(QXUtilsClockTest, CanClickKeysAreIndependentAndZeroIntervalNeedsTimeToPass) {
    at(0);
    EXPECT_TRUE(QXUtils::canClick("camera", 2000));
    EXPECT_TRUE(QXUtils::canClick("photos", 2000));
    EXPECT_FALSE(QXUtils::canClick("camera", 2000));
    at(1000);
    EXPECT_TRUE(QXUtils::canClick("guard-zero", 0));
    EXPECT_FALSE(QXUtils::canClick("guard-zero", 0));  // same millisecond
    at(1001);
    EXPECT_TRUE(QXUtils::canClick("guard-zero", 0));
    // A clock that steps back leaves the key refused until the time is passed again.
    at(500);
    // The last accepted tap was at 1001, so the elapsed time here is -501 ms, which does not
    // exceed 0.
    EXPECT_FALSE(QXUtils::canClick("guard-zero", 0));
}

TEST_F(QXUtilsClockTest, RandomIntStaysInRangeAndFollowsTheSeed) {
    EXPECT_EQ(QXUtils::randomInt(0), 0);
    EXPECT_EQ(QXUtils::randomInt(1), 0);

    ze::Random::instance().seed(7);
    std::vector<int> first;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int v = QXUtils::randomInt(3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        first.push_back(v);
        seen.insert(v);
    }
    // Two hundred draws are plenty for 0, 1 and 2 to turn up.
    EXPECT_EQ(seen.size(), 3u);

    ze::Random::instance().seed(7);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(QXUtils::randomInt(3), first[i]) << i;

    // randomize seeds with the clock's seconds: the same second gives the same run.
    at(250);
    QXUtils::randomize();
    // The wide range makes two equal draws by chance very unlikely, so a match below shows that
    // the seeds were equal.
    const int a = QXUtils::randomInt(1 << 30);
    at(750);
    QXUtils::randomize();
    EXPECT_EQ(QXUtils::randomInt(1 << 30), a);
}

} // namespace

namespace {

using QXUtilsScenes = zt::SceneTest;

TEST_F(QXUtilsScenes, ShowSceneDirectlyOrThroughAFade) {
    ze::RefPtr<ze::Scene> next = ze::Scene::create();
    QXUtils::showScene(next.get(), 0.0f);
    // The new scene is checked only after a step, as the director switches between frames.
    step();
    EXPECT_EQ(director()->getRunningScene(), next.get());

    ze::RefPtr<ze::Scene> faded = ze::Scene::create();
    QXUtils::showScene(faded.get(), 0.5f);
    step();
    // During the fade the running scene is the transition itself, which carries the target as its
    // incoming scene; the target takes over once the 40 steps below have outlasted the 0.5 s.
    auto* fade = dynamic_cast<ze::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_EQ(fade->getInScene(), faded.get());
    step(40);
    EXPECT_EQ(director()->getRunningScene(), faded.get());

    ze::RefPtr<ze::Scene> last = ze::Scene::create();
    QXUtils::showScene(ze::TransitionShrinkGrow::create(0.0f, last.get()));
    step(3);
    EXPECT_EQ(director()->getRunningScene(), last.get());

    ze::LogCapture log;
    QXUtils::showScene(nullptr, 1.0f);
    // The cast picks the overload that takes a transition. Both null calls leave the running scene
    // alone and log one line each.
    QXUtils::showScene(static_cast<ze::TransitionScene*>(nullptr));
    step();
    EXPECT_EQ(director()->getRunningScene(), last.get());
    EXPECT_EQ(log.lines().size(), 2u);
}

} // namespace
