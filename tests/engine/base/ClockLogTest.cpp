/*
 * Checks the replaceable clock, the capture of log lines and the seeded random generator. The
 * clock and the generator are shared by the whole process, so the clock test puts the real clock
 * back before its local one goes away.
 */
#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace {

TEST(Clock, ManualClockDrivesTheInstalledClock) {
    ze::ManualClock manual(1000);
    ze::installClock(&manual);
    EXPECT_EQ(ze::nowMicros(), 1000);
    manual.advanceSeconds(1.0 / 60.0);
    // A sixtieth of a second is 16666.67 microseconds, rounded to the nearest.
    EXPECT_EQ(ze::nowMicros(), 1000 + 16667);
    EXPECT_EQ(ze::manualClock(), &manual);
    ze::installClock(nullptr);
    EXPECT_EQ(ze::manualClock(), nullptr);
    // The real clock counts from the Unix epoch, so any date after September 2020 passes.
    EXPECT_GT(ze::nowMicros(), 1'600'000'000'000'000LL);
}

TEST(Log, CaptureSeesTaggedFormattedLines) {
    ze::LogCapture capture;
    ze::logWrite(ze::LogLevel::Debug, "QXUtils", "%s: %s %d", "fn", "message", 7);
    std::string longText(2000, 'x');
    ze::logWrite(ze::LogLevel::Debug, "main", "%s", longText.c_str());
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "QXUtils: fn: message 7");
    // The 6 is the length of "main: "; the long text must arrive uncut.
    EXPECT_EQ(lines[1].size(), 6 + longText.size());
}

TEST(Random, SeededSequencesRepeat) {
    auto& r = ze::Random::instance();
    r.seed(42);
    double a = r.uniform01();
    int b = r.nextInt(10);
    // Reseeding restarts the sequence, so the draws must repeat in the same order.
    r.seed(42);
    EXPECT_EQ(r.uniform01(), a);
    EXPECT_EQ(r.nextInt(10), b);
    for (int i = 0; i < 1000; ++i) {
        double u = r.uniform01();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    EXPECT_EQ(r.nextInt(0), 0);
}

} // namespace
