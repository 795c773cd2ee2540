// The sound controller on the manual clock with the real audio engine (null
// output) over the generated sound files: exclusion, delays, time limits, pause,
// file choice, preloading, looping keys played again, the reset between scenes,
// bad keys and files, and the activity record.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Scheduler.h"
#include "shell/core/Common.h"
#include "shell/core/ConfigDataTemplate.h"
#include "tests/support/GameFixture.h"

namespace {

using Controller = KVAudioControllerT<SoundTemplate>;
using ze::AudioState;

class SoundControllerTest : public zt::GameTest {
protected:
    ze::AudioEngine& audio() { return *ze::AudioEngine::getInstance(); }
    bool sounds(int id) { return QXUtils::isEffectPlayingOrPaused(id); }
    int state(const std::string& key) { return sound_->findConParam(key)->state; }
    const SoundTemplate* row(const std::string& key) { return ConfigDataTemplate<SoundTemplate>::Tem(key); }
    // How many entries the sound layer's registry holds: a new key's index is the
    // count before it (each probe stays registered, so it counts in later calls).
    int registered() {
        const std::string probe = "count-probe-" + std::to_string(probes_++);
        QXUtils::addEffect(probe, "sound/button.mp3");
        return QXUtils::getEffectIndexByKey(probe);
    }
    // Frames until the key's channel leaves the timed state; the seconds they took.
    double secondsUntilCut(const std::string& key) {
        int frames = 0;
        while (state(key) == ConParam::kTimed && frames < 1000) {
            step();
            ++frames;
        }
        return frames / 60.0;
    }

    ze::RefPtr<Controller> sound_ = ze::RefPtr<Controller>::adopt(new Controller());
    int probes_ = 0;
};

TEST_F(SoundControllerTest, ATimedKeyThatExcludesItselfIsRefusedUntilItIsCut) {
    const int first = sound_->play("Lion:tone");
    ASSERT_GE(first, 0);
    EXPECT_EQ(state("Lion:tone"), ConParam::kTimed);
    EXPECT_GT(audio().getDuration(first), 2.4) << "the file is longer than the limit";
    runFor(1.0);
    EXPECT_EQ(sound_->play("Lion:tone"), -1);
    EXPECT_EQ(sound_->findConParam("Lion:tone")->effectId, first) << "a refused play changes nothing";

    // Cut 2 s after the start, give or take one tick.
    const double cut = 1.0 + secondsUntilCut("Lion:tone");
    EXPECT_GE(cut, 2.0);
    EXPECT_LE(cut, 2.1 + 1 / 60.0);
    EXPECT_FALSE(sounds(first));
    const int second = sound_->play("Lion:tone");
    EXPECT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(activity("sound"), (std::vector<std::string>{"Lion:tone", "Lion:tone"}));

    // A key listed by another blocks it while its sound exists, timed or not.
    ASSERT_GE(sound_->play("P041:p011"), 0);
    EXPECT_EQ(sound_->play("P041:event"), -1);
    EXPECT_EQ(sound_->play("P041:p012"), -1);
    runFor(1.05);  // the 1 s voice has ended
    const int event = sound_->play("P041:event");
    EXPECT_GE(event, 0);
    EXPECT_EQ(sound_->play("P041:p011"), -1);
    EXPECT_EQ(sound_->play("Homepage:giraffe") >= 0, true) << "keys without a row block nothing";
}

TEST_F(SoundControllerTest, DelaysAndLimitsRunOnTheTickAndPausedChannelsKeepWhatIsLeft) {
    // A delayed start: nothing now, the previous id (none) answered, the start at
    // the first tick after the delay has run out.
    EXPECT_EQ(sound_->play("Common:button", 0, 0.35f, false, nullptr, 1.0f), -1);
    EXPECT_EQ(state("Common:button"), ConParam::kWaiting);
    runFor(0.3);
    EXPECT_TRUE(audio().playLog().empty());
    runFor(0.15);
    ASSERT_EQ(audio().playLog().size(), 1u);
    EXPECT_EQ(audio().playLog()[0].path, "sound/button.mp3");
    EXPECT_EQ(state("Common:button"), ConParam::kStarted);
    const int started = sound_->findConParam("Common:button")->effectId;
    EXPECT_EQ(sound_->play("Common:button", 0, 0.5f, false, nullptr, 1.0f), started) << "the id it held before";
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:button"}) << "recorded when it starts";

    // Paused while waiting: the delay stops counting until it is resumed.
    runFor(0.2);
    sound_->pause("Common:button");
    runFor(1.0);
    EXPECT_EQ(state("Common:button"), ConParam::kWaiting);
    EXPECT_FALSE(sound_->isPlaying("Common:button"));
    sound_->resume("Common:button");
    runFor(0.25);
    EXPECT_EQ(state("Common:button"), ConParam::kWaiting);
    runFor(0.1);
    EXPECT_EQ(state("Common:button"), ConParam::kStarted);

    // A timed key is playing while not paused, even once its file has ended; a
    // pause holds its limit.
    ASSERT_GE(sound_->play("Peacock:wrong"), 0);  // limit 6 s, a 3 s file
    runFor(3.2);
    EXPECT_FALSE(sounds(sound_->findConParam("Peacock:wrong")->effectId));
    EXPECT_TRUE(sound_->isPlaying("Peacock:wrong"));
    sound_->pause("Peacock:wrong");
    EXPECT_FALSE(sound_->isPlaying("Peacock:wrong"));
    const float left = sound_->findConParam("Peacock:wrong")->duration;
    runFor(5.0);
    EXPECT_FLOAT_EQ(sound_->findConParam("Peacock:wrong")->duration, left);
    sound_->resume("Peacock:wrong");
    EXPECT_NEAR(secondsUntilCut("Peacock:wrong"), left, 0.1 + 1 / 60.0);

    // A key without a limit that is paused is not playing; resumed, it is.
    const int loop = sound_->play("Common:sfx_16");
    sound_->pause("Common:sfx_16");
    EXPECT_EQ(audio().getState(loop), AudioState::Paused);
    EXPECT_FALSE(sound_->isPlaying("Common:sfx_16"));
    sound_->resume("Common:sfx_16");
    EXPECT_TRUE(sound_->isPlaying("Common:sfx_16"));
    EXPECT_FALSE(sound_->isPlaying("Common:close")) << "no channel";
}

TEST_F(SoundControllerTest, FileChoiceOverManySeededDraws) {
    ze::Random::instance().seed(2024);
    const SoundTemplate* scratch = row("P001:sfx_01");  // five files, no immediate repeat
    std::map<std::string, int> counts;
    std::string previous;
    std::vector<std::string> firstDraws;
    for (int i = 0; i < 1000; ++i) {
        const std::string path = sound_->getSoundFilePath("P001:sfx_01", scratch);
        EXPECT_NE(path, previous) << "draw " << i;
        previous = path;
        ++counts[path];
        if (i < 40) firstDraws.push_back(path);
    }
    ASSERT_EQ(counts.size(), 5u);
    for (const auto& c : counts) EXPECT_GT(c.second, 150) << c.first;

    // The same seed and a fresh memory draw the same sequence.
    sound_->reset();
    ze::Random::instance().seed(2024);
    for (size_t i = 0; i < firstDraws.size(); ++i)
        EXPECT_EQ(sound_->getSoundFilePath("P001:sfx_01", scratch), firstDraws[i]) << i;

    // "Order" takes the files in turn from the first; plain random may repeat
    // and leaves the memory alone; a single file is always that file.
    SoundTemplate ordered = *scratch;
    ordered.files = "sound/a.mp3:sound/b.mp3:sound/c.mp3";
    ordered.mode = "Order";
    std::string sequence;
    for (int i = 0; i < 7; ++i) sequence += sound_->getSoundFilePath("Test:order", &ordered).substr(6, 1);
    EXPECT_EQ(sequence, "abcabca");
    SoundTemplate random = ordered;
    random.mode = "Random";
    int repeats = 0;
    previous.clear();
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        const std::string path = sound_->getSoundFilePath("Test:order", &random);
        repeats += path == previous;
        previous = path;
        seen.insert(path);
    }
    EXPECT_GT(repeats, 0);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(sound_->getSoundFilePath("Test:order", &ordered), "sound/b.mp3") << "memory untouched by random";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sound_->getSoundFilePath("Common:button"), "sound/button.mp3");

    // Played for real: the files that start follow the choice.
    for (int i = 0; i < 8; ++i) {
        sound_->play("P001:sfx_01");
        runFor(0.5);
    }
    const auto& plays = audio().playLog();
    ASSERT_EQ(plays.size(), 8u);
    for (size_t i = 1; i < plays.size(); ++i) EXPECT_NE(plays[i].path, plays[i - 1].path) << i;

    // split keeps empty pieces and always the last one.
    std::vector<std::string> pieces;
    Controller::split("a,,b,", ',', pieces);
    Controller::split("", ',', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", "", ""}));
}

TEST_F(SoundControllerTest, SharedFilesArePreloadedOnceAndStayAcrossTheReset) {
    Common::loadCommonEffect();
    std::set<std::string> files;
    for (const char* group : {"Common", "Effect", "P031", "P032", "P047", "Lion", "Peacock", "Bear", "Dolphi",
                              "Squirrel", "Elephant", "Giraffe", "Crocodile", "Bird"})
        for (const SoundTemplate* r : ConfigDataTemplate<SoundTemplate>::Lis(group)) {
            std::vector<std::string> paths;
            Controller::split(r->files, ':', paths);
            files.insert(paths.begin(), paths.end());
            EXPECT_TRUE(Common::sound.findConParam(r->key)) << r->key;
        }
    EXPECT_EQ(Common::sound.preloadedFiles(), files);
    const int count = registered();
    EXPECT_EQ(count, static_cast<int>(files.size())) << "Common:sfx_03 and _04 share one file, registered once";
    EXPECT_TRUE(audio().isCached("sound/Common_sfx_04.mp3"));

    Common::sound.preload("Common");
    Common::sound.reset();
    EXPECT_EQ(Common::sound.channelCount(), 0u);
    Common::loadCommonEffect();
    EXPECT_GE(Common::sound.play("Common:sfx_03"), 0);
    EXPECT_GE(Common::sound.play("Common:sfx_04"), 0);
    EXPECT_EQ(registered(), count + 1) << "nothing registered again (the probe adds one)";

    // A file the sound layer lost (its registry emptied) is registered anew.
    QXUtils::clearEffect();
    Common::sound.reset();
    EXPECT_GE(Common::sound.play("Common:button"), 0);
}

TEST_F(SoundControllerTest, ALoopPlayedAgainReplacesItsOldLoopWhileOneShotsOverlap) {
    const int first = sound_->play("Common:sfx_16");
    ASSERT_GE(first, 0);
    EXPECT_TRUE(audio().isLoop(first));
    runFor(0.5);
    const int second = sound_->play("Common:sfx_16");
    ASSERT_GE(second, 0);
    EXPECT_FALSE(sounds(first)) << "the old loop is stopped";
    EXPECT_TRUE(sounds(second));
    sound_->stop("Common:sfx_16");
    EXPECT_FALSE(sounds(second));
    EXPECT_EQ(audio().soundCount(), 0) << "nothing left sounding";

    // A paused loop is replaced as well.
    const int paused = sound_->play("Crocodile:snoring");
    sound_->pause("Crocodile:snoring");
    sound_->play("Crocodile:snoring");
    EXPECT_FALSE(sounds(paused));

    const int a = sound_->play("Common:button");
    const int b = sound_->play("Common:button");
    EXPECT_TRUE(sounds(a) && sounds(b)) << "a one-shot played again does not stop the first";
}

TEST_F(SoundControllerTest, TheResetForgetsChannelsAndChoicesAndStopsEverySoundButTheMusic) {
    sound_->playBackgroundMusic("BGM:p041_main");
    const int music = QXUtils::getBackgroundMusicId();
    ASSERT_GE(music, 0);
    EXPECT_EQ(audio().getPath(music), "sound/BGM_01.mp3");
    const int loop = sound_->play("Common:sfx_21");
    const int timed = sound_->play("Lion:tone");
    sound_->play("Common:close", 0, 0.5f, false, nullptr, 1.0f);
    SoundTemplate ordered = *row("Common:tone");
    ordered.mode = "Order";
    sound_->getSoundFilePath("Common:tone", &ordered);
    EXPECT_EQ(sound_->getSoundFilePath("Common:tone", &ordered), "sound/voice_admin_tone02.mp3");
    const size_t preloaded = sound_->preloadedFiles().size();

    sound_->reset();
    EXPECT_EQ(sound_->channelCount(), 0u);
    EXPECT_FALSE(sounds(loop));
    EXPECT_FALSE(sounds(timed));
    EXPECT_TRUE(sounds(music)) << "the music goes on";
    EXPECT_EQ(sound_->preloadedFiles().size(), preloaded);
    EXPECT_TRUE(sound_->isTickScheduled());
    EXPECT_EQ(sound_->getSoundFilePath("Common:tone", &ordered), "sound/voice_admin_tone01.mp3");
    runFor(1.0);
    EXPECT_EQ(activity("sound"), (std::vector<std::string>{"Common:sfx_21", "Lion:tone"}))
        << "the waiting play was forgotten";
    EXPECT_EQ(activity("music"), std::vector<std::string>{"BGM:p041_main"});

    // stopAll ends the channels but keeps them.
    sound_->play("Common:sfx_21");
    sound_->stopAll();
    EXPECT_EQ(state("Common:sfx_21"), ConParam::kStarted);
    EXPECT_EQ(sound_->channelCount(), 1u);
    EXPECT_TRUE(sounds(music));

    // An engine restart drops the tick; the next play schedules it again.
    ze::Engine::shutdown();
    startEngine();
    EXPECT_FALSE(sound_->isTickScheduled());
    sound_->play("Common:close", 0, 0.2f, false, nullptr, 1.0f);
    EXPECT_TRUE(sound_->isTickScheduled());
    runFor(0.35);
    EXPECT_EQ(state("Common:close"), ConParam::kStarted);
}

TEST_F(SoundControllerTest, BadKeysAndBadFilesLogPlayNothingAndLeaveOtherChannelsAlone) {
    const int loop = sound_->play("Common:sfx_17");
    ASSERT_GE(loop, 0);
    {
        ze::LogCapture log;
        EXPECT_EQ(sound_->play("Effect:rainbow"), -1);
        EXPECT_TRUE(log.contains("Effect:rainbow"));
        sound_->playBackgroundMusic("BGM:none");
        EXPECT_EQ(QXUtils::getBackgroundMusicId(), -1);
        sound_->preloadOne("P001:sfx_007");
        EXPECT_EQ(sound_->findConParam("P001:sfx_007"), nullptr);
    }

    // Rows whose file is missing or undecodable.
    zt::TempDir extra;
    extra.write("sound/broken.mp3", "no mp3 frames here");
    ze::FileUtils::getInstance()->addSearchPath(extra.path());
    SoundTemplate missing = *row("Common:button");
    missing.files = "sound/missing.mp3";
    SoundTemplate broken = missing;
    broken.files = "sound/broken.mp3";
    broken.duration = 0.5f;
    {
        ze::LogCapture log;
        EXPECT_EQ(sound_->play("Test:missing", 0, 0, false, &missing, 1.0f), -1);
        EXPECT_TRUE(log.contains("sound/missing.mp3"));
        log.clear();
        EXPECT_EQ(sound_->play("Test:broken", 0.5f, 0, false, &broken, 1.0f), -1);
        EXPECT_TRUE(log.contains("broken.mp3"));
    }
    runFor(0.7);
    EXPECT_EQ(state("Test:broken"), ConParam::kStarted) << "the limit of a sound that never started runs out";
    EXPECT_TRUE(sounds(loop));
    EXPECT_EQ(audio().soundCount(), 1);
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:sfx_17"}) << "nothing else started";
}

} // namespace
