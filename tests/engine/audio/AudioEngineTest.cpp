// Sound ids, states and volumes on the manual clock, with the null output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "tests/engine/audio/AudioFixture.h"

namespace zt {
namespace {

using ze::AudioEngine;
using ze::AudioState;

// The engine starts lazily. The second half restarts it through a play that fails, which shows
// that start-up comes before the file is looked at and is not undone by the failure.
TEST_F(AudioTest, InitialisesAtTheFirstPreloadOrPlay) {
    EXPECT_FALSE(audio().isInitialised());
    EXPECT_EQ(audio().outputName(), "");
    ASSERT_TRUE(audio().preload("half.wav"));
    EXPECT_TRUE(audio().isInitialised());
    EXPECT_EQ(audio().outputName(), "null");

    audio().end();
    EXPECT_FALSE(audio().isInitialised());
    EXPECT_EQ(audio().play("missing.wav"), -1);  // even a failed play brings the engine up
    EXPECT_TRUE(audio().isInitialised());
}

TEST_F(AudioTest, OneShotEndsWhenItsPlayingTimeReachesItsDuration) {
    const int id = audio().play("half.wav");
    ASSERT_GE(id, 0);
    EXPECT_EQ(audio().getState(id), AudioState::Playing);
    EXPECT_DOUBLE_EQ(audio().getDuration(id), 0.5);

    // 1/60 s frames: 30 frames reach 0.5 s.
    int endedAt = -1;
    // The bound of 40 makes a sound that never ends fail the check below with -1 instead of
    // hanging the test.
    for (int frame = 1; frame <= 40 && endedAt < 0; ++frame) {
        frames(1);
        if (audio().getState(id) == AudioState::None) endedAt = frame;
    }
    EXPECT_EQ(endedAt, 30);

    // The ended id is gone: queries answer none, operations do nothing.
    EXPECT_EQ(audio().getDuration(id), 0.0);
    // A gone sound reports volume 0, not the 1.0 it was started with.
    EXPECT_EQ(audio().getVolume(id), 0.0f);
    EXPECT_EQ(audio().getPath(id), "");
    // Three ways for an id to name no sound: it has ended, it is the answer of a failed play, or
    // it was never handed out.
    for (int gone : {id, -1, 12345}) {
        audio().pause(gone);
        audio().resume(gone);
        audio().setVolume(gone, 0.3f, true);
        audio().stop(gone);
        EXPECT_EQ(audio().getState(gone), AudioState::None);
    }
    // The ignored calls above must not have created an entry, and the mixer's voice must have gone
    // together with the sound.
    EXPECT_EQ(audio().soundCount(), 0);
    EXPECT_EQ(audio().mixer().voiceCount(), 0);
}

// Moves the clock and calls update() separately. At 499999 microseconds an update still finds the
// sound playing; at 500000 the time is up, but the state changes only when the next update() looks
// at it.
TEST_F(AudioTest, EndIsDecidedAtUpdateOnTheExactDuration) {
    const int id = audio().play("half.mp3");
    ASSERT_GE(id, 0);
    clock_.advanceMicros(499'999);
    audio().update();
    EXPECT_EQ(audio().getState(id), AudioState::Playing);
    clock_.advanceMicros(1);
    EXPECT_EQ(audio().getState(id), AudioState::Playing) << "nothing ends between updates";
    audio().update();
    EXPECT_EQ(audio().getState(id), AudioState::None);
}

TEST_F(AudioTest, LoopsNeverEnd) {
    const int loop = audio().play("half.wav", true);
    ASSERT_GE(loop, 0);
    // Twenty passes of the 0.5 s file. The played time adds up over the passes, while the duration
    // stays that of a single pass.
    frames(600);  // 10 s
    EXPECT_EQ(audio().getState(loop), AudioState::Playing);
    EXPECT_TRUE(audio().isLoop(loop));
    EXPECT_NEAR(audio().getPlayedTime(loop), 10.0, 1e-3);
    EXPECT_DOUBLE_EQ(audio().getDuration(loop), 0.5);
    audio().stop(loop);
    EXPECT_EQ(audio().getState(loop), AudioState::None);
}

// Checks both sides of a pause: the played time that decides the end, and the mixer's position in
// the data. Either one running on alone would make the sound end early or resume at the wrong
// place.
TEST_F(AudioTest, PauseFreezesThePosition) {
    const int id = audio().play("half.wav");
    ASSERT_GE(id, 0);
    advance(0.2);
    audio().pause(id);
    EXPECT_EQ(audio().getState(id), AudioState::Paused);
    // The mixer writes two floats for each frame, so 441 frames need 882.
    std::vector<float> buf(2 * 441);
    audio().mixer().mix(buf.data(), 441);
    // Read after one mix in the paused state; the second mix, 5 s later, must leave it exactly
    // equal.
    const double position = audio().mixer().voicePosition(id);
    advance(5.0);  // far beyond the duration while paused
    audio().mixer().mix(buf.data(), 441);
    EXPECT_EQ(audio().getState(id), AudioState::Paused);
    EXPECT_NEAR(audio().getPlayedTime(id), 0.2, 1e-6);
    EXPECT_EQ(audio().mixer().voicePosition(id), position);

    audio().pause(id);  // twice changes nothing
    audio().resume(id);
    audio().resume(id);
    EXPECT_EQ(audio().getState(id), AudioState::Playing);
    // 0.2 s before the pause plus 0.299 s is just short of 0.5 s; the next 0.001 s completes it.
    // The 5 s spent paused count for nothing.
    advance(0.299);
    EXPECT_EQ(audio().getState(id), AudioState::Playing);
    advance(0.001);
    EXPECT_EQ(audio().getState(id), AudioState::None);
}

// Callers may hold on to an id after its sound is gone, so a new sound must not answer to it. The
// counter therefore goes on after a stop and also after end().
TEST_F(AudioTest, IdsIncreaseAndAreNeverReused) {
    const int a = audio().play("half.wav");
    const int b = audio().play("half.wav");
    ASSERT_GE(a, 0);
    EXPECT_GT(b, a);
    audio().stop(a);
    const int c = audio().play("half.wav");
    EXPECT_GT(c, b);
    EXPECT_EQ(audio().getState(a), AudioState::None);
    audio().end();
    const int d = audio().play("half.wav");
    EXPECT_GT(d, c) << "a restarted engine does not hand out old ids";
    EXPECT_EQ(audio().getState(b), AudioState::None);
}

// The two ways to set the factor differ before start-up: setVolumeFactorExcept() is dropped
// without starting the engine, while storeVolumeFactor() keeps its value, and the play that starts
// the engine then uses it.
TEST_F(AudioTest, FactorRulesBeforeInitialisation) {
    audio().setVolumeFactorExcept(0.25f, -1);
    EXPECT_FALSE(audio().isInitialised());
    EXPECT_EQ(audio().volumeFactor(), 1.0f) << "not even stored";

    audio().storeVolumeFactor(2.5f);  // stored as given
    EXPECT_EQ(audio().volumeFactor(), 2.5f);
    EXPECT_FALSE(audio().isInitialised());
    // Replaces the 2.5 before anything plays, so the first start sees factor 0: 0.8 * 0 is silent,
    // while the exempt music keeps its 0.6.
    audio().storeVolumeFactor(0.0f);

    const int effect = audio().play("half.wav", false, 0.8f);
    const int music = audio().play("half.mp3", true, 0.6f, nullptr, true);
    EXPECT_EQ(audio().getAudibleVolume(effect), 0.0f) << "a muted start is silent";
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(music), 0.6f);

    audio().end();
    // The factor was 0 before end(), so reading 1 afterwards shows both the reset and that this
    // 0.5 was ignored.
    audio().setVolumeFactorExcept(0.5f, -1);
    EXPECT_EQ(audio().volumeFactor(), 1.0f) << "a restarted engine starts at 1 and ignores it again";
}

// The audible volume is the sound's own volume times the factor held to 0..1, or the own volume
// alone if the sound is exempt or was excepted. The steps build on each other: each one starts
// from the factor and volumes the one before it left.
TEST_F(AudioTest, FactorAndExemptionAfterInitialisation) {
    const int a = audio().play("half.wav", true, 0.8f);
    const int b = audio().play("half.wav", true, 0.5f);
    const int music = audio().play("half.mp3", true, 0.6f, nullptr, true);
    ASSERT_GE(music, 0);
    EXPECT_TRUE(audio().isExempt(music));
    // Gives the audible volumes in the order a, b, music. They can be compared exactly because
    // factors of 0, 0.5 and 1 bring no rounding: 0.8f halved is 0.4f.
    auto audible = [&] {
        return std::vector<float>{audio().getAudibleVolume(a), audio().getAudibleVolume(b),
                                  audio().getAudibleVolume(music)};
    };
    EXPECT_EQ(audible(), (std::vector<float>{0.8f, 0.5f, 0.6f}));

    // Everything but b; the exempt music ignores the factor although not excepted.
    audio().setVolumeFactorExcept(0.5f, b);
    EXPECT_EQ(audio().volumeFactor(), 0.5f);
    EXPECT_EQ(audible(), (std::vector<float>{0.4f, 0.5f, 0.6f}));

    // Clamped when applied through the all-but-one operation.
    audio().setVolumeFactorExcept(1.7f, music);
    EXPECT_EQ(audio().volumeFactor(), 1.0f);
    EXPECT_EQ(audible(), (std::vector<float>{0.8f, 0.5f, 0.6f}));
    // Being excepted lasts for one call: b was passed by at 0.5 above but is silenced here, while
    // the music stays at 0.6 through its exempt flag.
    audio().setVolumeFactorExcept(-3.0f, -1);
    EXPECT_EQ(audio().volumeFactor(), 0.0f);
    EXPECT_EQ(audible(), (std::vector<float>{0.0f, 0.0f, 0.6f}));

    // Stored without applying: existing sounds keep their level, later starts
    // and re-volumes take it (clamped when used).
    audio().storeVolumeFactor(0.25f);
    EXPECT_EQ(audible(), (std::vector<float>{0.0f, 0.0f, 0.6f}));
    const int c = audio().play("half.wav", false, 0.8f);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(c), 0.2f);
    // Setting a volume takes up the stored factor: 0.4 * 0.25 = 0.1. Until then a stayed silent
    // from the factor of 0.
    audio().setVolume(a, 0.4f);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(a), 0.1f);
    audio().storeVolumeFactor(4.0f);
    EXPECT_EQ(audio().volumeFactor(), 4.0f);
    // The stored 4.0 counts as 1 when used, so 0.7 stays 0.7 instead of becoming 2.8.
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(audio().play("half.wav", false, 0.7f)), 0.7f);

    // The exempt flag of set-volume: exempt now, so later factors pass it by;
    // a plain set-volume makes the sound follow the factor again.
    audio().setVolume(a, 0.9f, true);
    audio().setVolumeFactorExcept(0.5f, -1);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(a), 0.9f);
    EXPECT_TRUE(audio().isExempt(a));
    // Takes effect at once with the current factor of 0.5: 0.9 * 0.5 = 0.45.
    audio().setVolume(a, 0.9f, false);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(a), 0.45f);
    EXPECT_FALSE(audio().isExempt(a));
}

// Own volumes are held to 0..1 on both ways in, play() and setVolume(). NaN needs its own row
// because every ordered comparison with it is false, so a clamp can let it through; here it must
// become 0.
TEST_F(AudioTest, OwnVolumesAreClamped) {
    const struct {
        float given, own;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.35f, 0.35f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const int id = audio().play("half.wav", false, c.given);
        EXPECT_EQ(audio().getVolume(id), c.own);
        // A different value in between, so the next check sees what setVolume() made of the given
        // volume and not what play() left behind.
        audio().setVolume(id, 0.5f);
        audio().setVolume(id, c.given);
        EXPECT_EQ(audio().getVolume(id), c.own);
        EXPECT_EQ(audio().getAudibleVolume(id), c.own);
        audio().stop(id);
    }
}

// Each row starts two plain loops and one exempt loop, applies one operation and compares the
// three states. Exemption concerns only the volume factor: the plain "all" operations reach the
// music too, and it is spared only when its id is passed. Loops are used so that no sound can end
// by itself.
TEST_F(AudioTest, OperationsOnAllAndOnAllButOne) {
    enum Op { StopAllExcept, PauseAllExcept, ResumeAllExcept, StopAll, PauseAll, ResumeAll };
    using S = AudioState;
    const S P = S::Playing, Z = S::Paused, N = S::None;
    const struct {
        const char* name;
        bool pauseFirst;  // every sound paused before the operation
        Op op;
        int except;       // index into {a, b, music}; -1 for id -1
        S a, b, music;
    } cases[] = {
        {"stop all but the music", false, StopAllExcept, 2, N, N, P},
        {"pause all but the music", false, PauseAllExcept, 2, Z, Z, P},
        {"resume all but the music", true, ResumeAllExcept, 2, P, P, Z},
        {"stop all but -1", false, StopAllExcept, -1, N, N, N},
        {"pause all but b", false, PauseAllExcept, 1, Z, P, Z},
        {"stop all, music included", false, StopAll, 0, N, N, N},
        {"pause all, music included", false, PauseAll, 0, Z, Z, Z},
        {"resume all, music included", true, ResumeAll, 0, P, P, P},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the sounds of the previous row, which would otherwise add to the counts compared
        // at the end.
        audio().stopAll();
        const int ids[] = {audio().play("half.wav", true), audio().play("half.wav", true),
                           audio().play("half.mp3", true, 1.0f, nullptr, true)};
        if (c.pauseFirst) audio().pauseAll();
        // Ids are new in each row, so the table holds an index that is turned into an id here. -1
        // matches no sound, so "all but -1" means all. The plain operations do not use the value.
        const int except = c.except < 0 ? -1 : ids[c.except];
        switch (c.op) {
        case StopAllExcept: audio().stopAllExcept(except); break;
        case PauseAllExcept: audio().pauseAllExcept(except); break;
        case ResumeAllExcept: audio().resumeAllExcept(except); break;
        case StopAll: audio().stopAll(); break;
        case PauseAll: audio().pauseAll(); break;
        case ResumeAll: audio().resumeAll(); break;
        }
        EXPECT_EQ(audio().getState(ids[0]), c.a);
        EXPECT_EQ(audio().getState(ids[1]), c.b);
        EXPECT_EQ(audio().getState(ids[2]), c.music);
        // Sounds and mixer voices must stay paired: a paused sound keeps its voice and a stopped
        // one gives it up.
        EXPECT_EQ(audio().mixer().voiceCount(), audio().soundCount());
    }
}

// The tolerance is one sample. That is strict for MP3, which stores whole frames: 0.5 s at 44100
// Hz is 22050 samples, no multiple of the 1152 in a frame, so counting the padding would give a
// longer sound.
TEST_F(AudioTest, DurationsComeFromTheDecoder) {
    const struct {
        const char* file;
        bool mp3;
        zoo::tools::ToneSpec tone;
    } cases[] = {
        {"a.wav", false, {441, 0.25, 44100, 1, 0.5}},  {"b.wav", false, {300, 1.3, 22050, 2, 0.5}},
        {"c.wav", false, {500, 0.01, 8000, 1, 0.5}},   {"a.mp3", true, {441, 0.5, 44100, 1, 0.5}},
        {"b.mp3", true, {300, 1.3, 22050, 2, 0.5}},    {"c.mp3", true, {700, 0.04, 48000, 2, 0.5}},
        {"d.mp3", true, {200, 2.0, 16000, 1, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir_.file(c.file);
        ASSERT_TRUE(c.mp3 ? zoo::tools::writeToneMp3(path, c.tone) : zoo::tools::writeToneWav(path, c.tone));
        const int id = audio().play(c.file);
        ASSERT_GE(id, 0);
        EXPECT_NEAR(audio().getDuration(id), c.tone.seconds, 1.0 / c.tone.sampleRate);
        // ... and the sound lasts exactly that long on the clock.
        const auto micros = static_cast<int64_t>(audio().getDuration(id) * 1e6);
        clock_.advanceMicros(micros - 1);
        audio().update();
        EXPECT_EQ(audio().getState(id), AudioState::Playing);
        clock_.advanceMicros(2);
        audio().update();
        EXPECT_EQ(audio().getState(id), AudioState::None);
    }
}

TEST_F(AudioTest, BadFilesAnswerMinusOneWithALogLine) {
    std::string mp3;
    ASSERT_TRUE(zoo::tools::encodeMp3(zoo::tools::makeTone({441, 0.5, 44100, 1, 0.5}), mp3));
    dir_.write("cut.mp3", mp3.substr(0, 100));
    dir_.write("cut.wav", zoo::tools::encodeWav(zoo::tools::makeTone({441, 0.5, 44100, 1, 0.5})).substr(0, 30));
    dir_.write("words.mp3", std::string(2000, 'x'));
    dir_.write("empty.wav", "");
    // Makes "folder.wav" a directory, a path that exists but cannot be read as a sound.
    dir_.write("folder.wav/inside", "");

    for (const char* file : {"missing.mp3", "cut.mp3", "cut.wav", "words.mp3", "empty.wav", "folder.wav", ""}) {
        SCOPED_TRACE(file);
        ze::LogCapture log;
        EXPECT_EQ(audio().play(file), -1);
        EXPECT_FALSE(audio().preload(file));
        EXPECT_FALSE(audio().isCached(file));
        // One line for play() and one for preload(): a file that failed once is reported again,
        // not refused silently.
        EXPECT_GE(log.lines().size(), 2u);
        EXPECT_TRUE(log.contains(file));
    }
    // Failed starts take up none of the limited places and leave nothing in the play log.
    EXPECT_EQ(audio().soundCount(), 0);
    EXPECT_TRUE(audio().playLog().empty());
}

TEST_F(AudioTest, AtMost32SoundsAtOnce) {
    std::vector<int> ids;
    // Even indexes loop and odd ones do not, which gives 16 loops and 16 one-shots for the count
    // further down.
    for (int i = 0; i < AudioEngine::kMaxSounds; ++i) ids.push_back(audio().play("half.wav", i % 2 == 0));
    for (int id : ids) ASSERT_GE(id, 0);
    {
        ze::LogCapture log;
        EXPECT_EQ(audio().play("half.wav"), -1);
        EXPECT_TRUE(log.contains("32 sounds"));
    }
    audio().pause(ids[0]);
    EXPECT_EQ(audio().play("half.wav"), -1) << "paused sounds still count";
    // ids[0] is a loop and the sound that takes its place is one too, so the split stays 16 and
    // 16.
    audio().stop(ids[0]);
    EXPECT_GE(audio().play("half.wav", true), 0);

    // The one-shots last 30 frames; one more leaves only the 16 loops.
    frames(31);  // the one-shots end and free their places
    EXPECT_EQ(audio().soundCount(), 16);
    EXPECT_GE(audio().play("half.wav"), 0);
}

// The cache and the playing sounds hold their data independently: playing does not fill the cache,
// and emptying the cache does not silence a sound.
TEST_F(AudioTest, CacheAndUncache) {
    ASSERT_TRUE(audio().preload("half.wav"));
    EXPECT_TRUE(audio().isCached("half.wav"));
    EXPECT_TRUE(audio().isCached(dir_.file("half.wav"))) << "names and full paths meet in the cache";

    const int cached = audio().play("half.wav", true);
    const int uncached = audio().play("half.mp3", true);
    EXPECT_FALSE(audio().isCached("half.mp3")) << "playing does not fill the cache";

    // Dropping the data of playing sounds leaves them playing and sounding.
    audio().uncache("half.wav");
    EXPECT_FALSE(audio().isCached("half.wav"));
    // Puts an entry back, so that uncacheAll() has something to drop while both sounds play.
    ASSERT_TRUE(audio().preload("half.mp3"));
    audio().uncacheAll();
    EXPECT_FALSE(audio().isCached("half.mp3"));
    // A name that was never cached is simply ignored.
    audio().uncache("missing.wav");
    std::vector<float> buf(2 * 4410);
    audio().mixer().mix(buf.data(), 4410);
    float peak = 0;
    for (float v : buf) peak = std::max(peak, std::abs(v));
    // Shows that both sounds still deliver data: one of them alone would peak near 0.5.
    EXPECT_NEAR(peak, 1.0f, 0.05f);  // two tones of 0.5, nearly in phase
    EXPECT_EQ(audio().getState(cached), AudioState::Playing);
    EXPECT_EQ(audio().getState(uncached), AudioState::Playing);

    // Files changed on disk are read again once dropped.
    ASSERT_TRUE(zoo::tools::writeToneWav(dir_.file("half.wav"), {441, 0.75, 44100, 1, 0.5}));
    // The new length of 0.75 s can only come from the rewritten file, since the old data lasted
    // 0.5 s.
    EXPECT_DOUBLE_EQ(audio().getDuration(audio().play("half.wav")), 0.75);
}

// An entry holds the path as the caller gave it, the clock time of the start and the volume after
// clamping, so the 3.0 below is recorded as 1.0. The missing file adds no entry, which leaves two.
TEST_F(AudioTest, PlayLogRecordsEachStart) {
    clock_.setMicros(1'000'000);
    audio().play("half.wav", false, 0.4f);
    clock_.setMicros(2'500'000);
    const int music = audio().play("half.mp3", true, 3.0f, nullptr, true);
    audio().play("missing.wav");
    ASSERT_EQ(audio().playLog().size(), 2u);
    const auto& first = audio().playLog()[0];
    const auto& second = audio().playLog()[1];
    EXPECT_EQ(first.path, "half.wav");
    EXPECT_FALSE(first.loop);
    EXPECT_FLOAT_EQ(first.volume, 0.4f);
    EXPECT_FALSE(first.exempt);
    EXPECT_EQ(first.micros, 1'000'000);
    EXPECT_EQ(second.path, "half.mp3");
    EXPECT_EQ(second.id, music);
    EXPECT_TRUE(second.loop);
    EXPECT_EQ(second.volume, 1.0f);
    EXPECT_TRUE(second.exempt);
    EXPECT_EQ(second.micros, 2'500'000);
    EXPECT_EQ(audio().getPath(music), "half.mp3");
}

// Gives the engine one of each thing it can hold (cached data, a playing loop, a factor, a log
// entry and an open output) and expects end() to drop them all. Only the id counter goes on, as
// the test of ids shows.
TEST_F(AudioTest, EndLeavesACleanEngine) {
    ASSERT_TRUE(audio().preload("half.wav"));
    audio().play("half.wav", true);
    audio().setVolumeFactorExcept(0.3f, -1);
    audio().end();
    EXPECT_FALSE(audio().isInitialised());
    EXPECT_EQ(audio().soundCount(), 0);
    EXPECT_EQ(audio().mixer().voiceCount(), 0);
    EXPECT_FALSE(audio().isCached("half.wav"));
    EXPECT_TRUE(audio().playLog().empty());
    EXPECT_EQ(audio().volumeFactor(), 1.0f);
    EXPECT_EQ(audio().outputName(), "");
    audio().end();  // twice is harmless
}

// The SDL output with SDL's device-less drivers: the device thread mixes, but
// states still follow the clock alone; a driver that cannot open falls back to
// the null output.
TEST_F(AudioTest, SdlOutputPlaysTheMixButNeverEndsSounds) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because the setenv() calls below may overwrite or free the text that getenv() points
    // to.
    const std::string saved = previous ? previous : "";
    struct Case {
        const char* driver;
        const char* output;
    };
    for (const Case& c : {Case{"dummy", "sdl"}, Case{"no-such-driver", "null"}}) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        // The output is opened when the engine starts, so the old engine must end before the new
        // driver name and output kind can count; the play() below then opens it.
        audio().end();
        audio().setOutput(AudioEngine::Output::Sdl);
        ze::LogCapture log;
        const int id = audio().play("half.wav");
        ASSERT_GE(id, 0);
        EXPECT_EQ(audio().outputName(), c.output);
        // Falling back to the null output must leave a log line, and opening SDL must leave none.
        EXPECT_EQ(log.lines().empty(), std::string(c.output) == "sdl");
        // 0.4 s and then 0.1 s on the manual clock reach the 0.5 s duration. Hardly any real time
        // passes, so a state that followed the device thread would still be playing at the end.
        advance(0.4);
        EXPECT_EQ(audio().getState(id), AudioState::Playing);
        advance(0.1);
        EXPECT_EQ(audio().getState(id), AudioState::None);
        audio().end();
    }
    // The environment is shared by the whole process, so later tests should find it as it was. A
    // variable that was not set is removed, because setting it to an empty text would not be the
    // same.
    if (previous) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace zt
