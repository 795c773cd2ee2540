// What the mixer puts out: levels of a known tone, resampling, loops and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "tests/engine/audio/AudioFixture.h"

namespace zt {
namespace {

// Keeps absolute values, so a swing to -0.5 counts the same as one to 0.5.
struct Peaks {
    float left = 0, right = 0;
};

// Walks interleaved left and right samples in pairs. The i + 1 bound drops an odd sample at the
// end, and an empty buffer gives 0 on both sides.
Peaks peaks(const std::vector<float>& stereo) {
    Peaks p;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        p.left = std::max(p.left, std::abs(stereo[i]));
        p.right = std::max(p.right, std::abs(stereo[i + 1]));
    }
    return p;
}

// The buffer starts at 7.0, far above any expected peak, so a sample that mix() leaves unwritten
// or only adds to shows up in the result. Each call moves the voices on, so two calls hear
// consecutive stretches of the sound.
std::vector<float> mixFrames(ze::AudioMixer& mixer, int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 7.0f);
    mixer.mix(out.data(), frames);
    return out;
}

// Builds the tone in memory, so the tests on a bare mixer need neither sound files nor the engine.
ze::PcmDataPtr pcmOf(const zoo::tools::ToneSpec& tone) {
    auto pcm = std::make_shared<ze::PcmData>();
    zoo::tools::Pcm16 p = zoo::tools::makeTone(tone);
    pcm->sampleRate = p.sampleRate;
    pcm->channels = p.channels;
    pcm->samples = p.samples;
    return pcm;
}

// A 441 Hz tone of peak 0.5 through the engine: output peak = 0.5 * volume,
// times the factor unless exempt, on both channels, at any source rate.
TEST_F(AudioTest, MixedLevelOfAKnownTone) {
    // Row three works out as 0.5 * 0.8 * 0.5 = 0.2; row four is the same but exempt, so the factor
    // drops out and 0.5 * 0.8 = 0.4 remains.
    const struct {
        int rate, channels;
        bool mp3;
        float volume, factor;
        bool exempt;
        float peak;
    } cases[] = {
        {44100, 1, false, 1.0f, 1.0f, false, 0.5f},  {44100, 1, false, 0.5f, 1.0f, false, 0.25f},
        {44100, 1, false, 0.8f, 0.5f, false, 0.2f},  {44100, 1, false, 0.8f, 0.5f, true, 0.4f},
        {44100, 2, false, 1.0f, 0.0f, false, 0.0f},  {22050, 2, false, 1.0f, 0.25f, false, 0.125f},
        {48000, 1, false, 0.6f, 1.0f, false, 0.3f},  {44100, 1, true, 1.0f, 0.5f, false, 0.25f},
        {22050, 2, true, 0.5f, 1.0f, false, 0.25f},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " channels " << c.channels << " mp3 " << c.mp3
                                        << " volume " << c.volume << " factor " << c.factor);
        // The counter gives each row its own file name, so no row can pick up a sound loaded for
        // an earlier one.
        const std::string file = "tone" + std::to_string(n++) + (c.mp3 ? ".mp3" : ".wav");
        const zoo::tools::ToneSpec tone{441, 0.5, c.rate, c.channels, 0.5};
        ASSERT_TRUE(c.mp3 ? zoo::tools::writeToneMp3(dir_.file(file), tone, 128)
                          : zoo::tools::writeToneWav(dir_.file(file), tone));
        // A row mixes 8820 frames, less than the half second the tone lasts, so without this the
        // voice of the row before would add to the peak.
        audio().stopAll();
        const int id = audio().play(file, false, c.volume, nullptr, c.exempt);
        ASSERT_GE(id, 0);
        // Set after play(), so the factor has to reach a voice that is already sounding. Ids from
        // play() are checked to be at least 0, so -1 spares none of them here.
        audio().setVolumeFactorExcept(c.factor, -1);
        mixFrames(audio().mixer(), 4410);  // past the encoder's soft start
        const Peaks p = peaks(mixFrames(audio().mixer(), 4410));
        // MP3 is lossy, so its decoded peak may stray further from the written one.
        const float tolerance = c.mp3 ? 0.02f : 0.003f;
        EXPECT_NEAR(p.left, c.peak, tolerance);
        EXPECT_NEAR(p.right, c.peak, tolerance);
    }
}

// The voices share one tone in phase, so their peaks add up: 0.5 + 0.25 = 0.75. The third would
// bring 1.25, which the mixer cuts to 1.0.
TEST(AudioMixer, SumsVoicesAndClampsTheResult) {
    ze::AudioMixer mixer;
    auto tone = pcmOf({441, 1.0, 44100, 1, 0.5});
    mixer.addVoice(1, tone, false, 1.0f);
    mixer.addVoice(2, tone, false, 0.5f);
    EXPECT_NEAR(peaks(mixFrames(mixer, 400)).left, 0.75f, 0.001f);
    mixer.addVoice(3, tone, false, 1.0f);  // in phase again: 400 frames are 4 periods
    EXPECT_EQ(peaks(mixFrames(mixer, 400)).left, 1.0f);
    mixer.removeVoice(1);
    mixer.removeVoice(3);
    // Voice 2 is the only one left; at gain 0 it is silent but still counts as a voice.
    mixer.setGain(2, 0.0f);
    EXPECT_EQ(peaks(mixFrames(mixer, 441)).left, 0.0f);
    EXPECT_EQ(mixer.voiceCount(), 1);
}

// Positions count source frames: 4410 output frames are 0.1 s, which is 2205 frames at 22050 Hz
// and 4800 at 48000 Hz.
TEST(AudioMixer, ResamplesAtTheRateRatio) {
    ze::AudioMixer mixer(44100);
    mixer.addVoice(1, pcmOf({441, 1.0, 22050, 1, 0.5}), false, 1.0f);
    mixer.addVoice(2, pcmOf({441, 1.0, 48000, 2, 0.5}), false, 1.0f);
    mixFrames(mixer, 4410);
    EXPECT_NEAR(mixer.voicePosition(1), 2205.0, 1e-6);
    EXPECT_NEAR(mixer.voicePosition(2), 4800.0, 1e-3);

    // A 441 Hz tone keeps its pitch: zero crossings every 50 output frames.
    ze::AudioMixer single(44100);
    single.addVoice(1, pcmOf({441, 1.0, 22050, 1, 0.5}), false, 1.0f);
    const std::vector<float> out = mixFrames(single, 4410);
    int crossings = 0;
    // Compares the left samples of neighbouring frames; 4410 / 50 gives about 88 sign changes,
    // with 2 allowed for the ends.
    for (size_t i = 2; i < out.size(); i += 2)
        if ((out[i - 2] < 0) != (out[i] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 2 * 44, 2);
}

TEST(AudioMixer, LoopsWrapAndOneShotsFallSilentUntilRemoved) {
    ze::AudioMixer mixer;
    mixer.addVoice(1, pcmOf({441, 0.01, 44100, 1, 0.5}), true, 1.0f);   // 441 frames
    mixer.addVoice(2, pcmOf({441, 0.01, 44100, 2, 0.5}), false, 1.0f);
    mixFrames(mixer, 1000);
    // The loop has wrapped twice: 1000 - 882 = 118. The one-shot, also 441 frames long, ran out on
    // the way.
    EXPECT_NEAR(mixer.voicePosition(1), 1000.0 - 2 * 441, 1e-9);
    const std::vector<float> late = mixFrames(mixer, 441);
    Peaks onlyLoop;
    for (size_t i = 0; i < late.size(); i += 2) onlyLoop.left = std::max(onlyLoop.left, std::abs(late[i]));
    EXPECT_NEAR(onlyLoop.left, 0.5f, 0.001f) << "the loop still sounds";
    EXPECT_EQ(mixer.voiceCount(), 2) << "the drained one-shot stays until it is removed";

    // A paused voice gives silence and keeps its position, while an unknown id answers -1.
    mixer.setPaused(1, true);
    const double frozen = mixer.voicePosition(1);
    EXPECT_EQ(peaks(mixFrames(mixer, 441)).left, 0.0f);
    EXPECT_EQ(mixer.voicePosition(1), frozen);
    EXPECT_EQ(mixer.voicePosition(99), -1.0);
    mixer.clear();
    EXPECT_EQ(mixer.voiceCount(), 0);
    EXPECT_EQ(peaks(mixFrames(mixer, 16)).left, 0.0f);
}

} // namespace
} // namespace zt
