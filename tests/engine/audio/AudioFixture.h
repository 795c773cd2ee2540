#pragma once
// A clean audio engine on a manual clock, with sound files written into a
// temporary folder that is the only search path.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/data/FileUtils.h"
#include "tests/support/TempDir.h"
#include "tools/sound/SoundWriter.h"

namespace zt {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ze::installClock(&clock_);
        audio().end();
        audio().setOutput(ze::AudioEngine::Output::Null);
        ze::FileUtils::getInstance()->setSearchPaths({dir_.path()});
        // 441 Hz: a whole number of samples per period at 44.1 kHz and 22.05 kHz.
        ASSERT_TRUE(zoo::tools::writeToneWav(dir_.file("half.wav"), {441, 0.5, 44100, 1, 0.5}));
        ASSERT_TRUE(zoo::tools::writeToneMp3(dir_.file("half.mp3"), {441, 0.5, 44100, 1, 0.5}));
    }

    void TearDown() override {
        audio().end();
        audio().setOutput(ze::AudioEngine::Output::Null);
        ze::FileUtils::getInstance()->setSearchPaths({});
        ze::installClock(nullptr);
    }

    static ze::AudioEngine& audio() { return *ze::AudioEngine::getInstance(); }

    // One frame of the director: the clock moves, then the audio step runs.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            clock_.advanceSeconds(dt);
            audio().update();
        }
    }
    void advance(double seconds) {
        clock_.advanceSeconds(seconds);
        audio().update();
    }

    ze::ManualClock clock_;
    TempDir dir_;
};

} // namespace zt
