// The sound layer against the real audio engine (null output, manual clock):
// mute switches in the key-value store, the exempt music, the effect registry.
#include <gtest/gtest.h>

#include "engine/base/Activity.h"

#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "framework/QXUtils.h"
#include "tests/support/TempDir.h"
#include "tools/sound/SoundWriter.h"

namespace {

using ze::AudioEngine;
using ze::AudioState;

// Runs the sound helpers of QXUtils against the audio engine with null output. The helpers, the
// engine and the store keep state beyond a single test, so SetUp and TearDown both clear all
// three. A mute switch goes into the store and, once the engine is up, to the sounds: the music
// through its own volume, the effects through a factor on their audible volume, from which the
// music is exempt. Time moves only in frames, which advances clock_ and then lets the engine
// update.
class QXUtilsSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ze::installClock(&clock_);
        // Ends whatever is still running, since several tests expect an engine that is not
        // initialised until the first music or preload.
        audio().end();
        audio().setOutput(AudioEngine::Output::Null);
        ze::FileUtils::getInstance()->setSearchPaths({dir_.path() + "/res"});
        ze::FileUtils::getInstance()->setWritablePath(dir_.file("writable"));
        // The store file lies under the writable path, so that path has to be in place first. The
        // reset drops the values held in memory; the file itself survives it, which the tests use
        // to imitate a new run.
        store()->reset();
        QXUtils::resetSoundState();
        // Half a second each, a length the frame counts in the tests rely on.
        for (const char* name : {"music_a.wav", "music_b.wav", "tone.wav", "sound/Common_get.wav", "sound/other.wav"})
            writeTone(name, 0.5);
    }

    void TearDown() override {
        QXUtils::resetSoundState();
        audio().end();
        store()->reset();
        ze::FileUtils::getInstance()->reset();
        // clock_ goes away with the fixture, so it is withdrawn last, after the engine that runs
        // on it has ended.
        ze::installClock(nullptr);
    }

    // A 441 Hz tone of the given length under the resource root.
    void writeTone(const std::string& name, double seconds) {
        dir_.write("res/" + name, zoo::tools::encodeWav(zoo::tools::makeTone({441, seconds, 22050, 1, 0.5})));
    }
    static AudioEngine& audio() { return *AudioEngine::getInstance(); }
    static ze::UserDefault* store() { return ze::UserDefault::getInstance(); }
    // The switches as a fresh run would read them from the store file.
    int persisted(const char* key) const {
        // A second store object on the same file sees only what was really written, not what the
        // shared one holds in memory. The default -7 tells a missing key from a stored 0 or 1.
        ze::UserDefault fresh(dir_.file("writable/UserDefault.xml"));
        return fresh.getIntegerForKey(key, -7);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the update, so that the engine sees the new time; 30 frames
            // make half a second.
            clock_.advanceSeconds(1.0 / 60.0);
            audio().update();
        }
    }

    ze::ManualClock clock_;
    zt::TempDir dir_;
};

TEST_F(QXUtilsSoundTest, SwitchesAreReadOnceAndEveryChangeIsFlushed) {
    store()->setIntegerForKey("isBGMusicMute", 1);
    EXPECT_TRUE(QXUtils::getIsBGMusicMute());
    EXPECT_FALSE(QXUtils::getIsEffectMute());  // default 0
    // Changes the store behind the back of the helper, which goes on answering with the value it
    // has kept.
    store()->setIntegerForKey("isBGMusicMute", 0);
    EXPECT_TRUE(QXUtils::getIsBGMusicMute()) << "read on first use, then kept";

    // The first set of a run always writes, even when it matches the store.
    QXUtils::resetSoundState();
    store()->setIntegerForKey("isEffectMute", 0);
    QXUtils::setIsEffectMute(false);
    EXPECT_EQ(persisted("isEffectMute"), 0);
    QXUtils::setIsEffectMute(true);
    QXUtils::setIsBGMusicMute(true);
    EXPECT_EQ(persisted("isEffectMute"), 1);
    EXPECT_EQ(persisted("isBGMusicMute"), 1);

    // Without music ever started only the switch and its key change.
    EXPECT_FALSE(audio().isInitialised());
    EXPECT_EQ(audio().soundCount(), 0);

    // A new run reads the persisted values.
    store()->reset();
    // Both copies in memory must go, the store's above and the kept switches here, or the getters
    // could answer without the file.
    QXUtils::resetSoundState();
    EXPECT_TRUE(QXUtils::getIsBGMusicMute());
    EXPECT_TRUE(QXUtils::getIsEffectMute());
}

TEST_F(QXUtilsSoundTest, EffectsMutedBeforeTheAudioEngineIsUpStartSilent) {
    QXUtils::setIsEffectMute(true);
    EXPECT_FALSE(audio().isInitialised());
    EXPECT_FLOAT_EQ(audio().volumeFactor(), 1.0f) << "the factor cannot be set before initialisation";

    QXUtils::addEffect("tone", "tone.wav");  // the preload brings the engine up
    ASSERT_TRUE(audio().isInitialised());
    // The preload alone leaves the factor at 1; the mute set earlier shows its effect from the
    // first play on.
    EXPECT_FLOAT_EQ(audio().volumeFactor(), 1.0f);

    const int muted = QXUtils::playEffect("tone", true, 0.8f);
    ASSERT_GE(muted, 0);
    // Two separate volumes: the sound keeps the 0.8 it was given, while the audible one is 0. That
    // is why unmuting can bring it back without a new play.
    EXPECT_FLOAT_EQ(audio().getVolume(muted), 0.8f);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(muted), 0.0f);

    QXUtils::setIsEffectMute(false);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(muted), 0.8f);
    const int audible = QXUtils::playEffect("tone", false, 0.5f);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(audible), 0.5f);
    // An unknown key yields -1 in place of a sound id.
    EXPECT_EQ(QXUtils::playEffect("not-registered"), -1);
}

TEST_F(QXUtilsSoundTest, MutingEffectsSilencesARunningLoopAndLeavesTheMusicAlone) {
    const int music = QXUtils::playBackgroundMusic("music_a.wav", 0.6f);
    QXUtils::addEffect("tone", "tone.wav");
    const int loop = QXUtils::playEffect("tone", true, 0.8f);
    ASSERT_GE(music, 0);
    ASSERT_GE(loop, 0);
    EXPECT_TRUE(audio().isExempt(music));
    EXPECT_TRUE(audio().isLoop(music));
    EXPECT_FALSE(audio().isExempt(loop));

    QXUtils::setIsEffectMute(true);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(loop), 0.0f);
    EXPECT_FLOAT_EQ(audio().getVolume(loop), 0.8f);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(music), 0.6f);
    // A sound started while muted is silent as well, yet it gets an id and runs like the others.
    const int later = QXUtils::playEffect("tone", false, 1.0f);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(later), 0.0f);
    // Ten frames are a sixth of a second. The loop runs on in silence, and the half-second
    // one-shot is still alive when the switch is turned back below.
    frames(10);
    EXPECT_TRUE(QXUtils::isEffectPlaying(loop));

    QXUtils::setIsEffectMute(false);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(loop), 0.8f);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(later), 1.0f);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(music), 0.6f);
    EXPECT_EQ(QXUtils::getBackgroundMusicId(), music);

    // The music switch touches the music only.
    QXUtils::setIsBGMusicMute(true);
    // The effects keep their volume because this switch does not go through the shared factor.
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(music), 0.0f);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(loop), 0.8f);
    QXUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(music), 0.6f);
}

TEST_F(QXUtilsSoundTest, BackgroundMusicStartsOnceAndFollowsItsSwitch) {
    const int first = QXUtils::playBackgroundMusic("music_a.wav", 0.5f);
    ASSERT_GE(first, 0);
    frames(30);
    // The same file, playing or paused: same id, neither restarted nor re-volumed.
    EXPECT_EQ(QXUtils::playBackgroundMusic("music_a.wav", 0.9f), first);
    // A restart would have put the played time back to 0, and a new volume would read 0.9.
    EXPECT_FLOAT_EQ(audio().getVolume(first), 0.5f);
    EXPECT_NEAR(audio().getPlayedTime(first), 0.5, 1e-3);
    QXUtils::pauseBackgroundMusic();
    // Asking for paused music again returns its id but does not resume it; that takes
    // resumeBackgroundMusic.
    EXPECT_EQ(QXUtils::playBackgroundMusic("music_a.wav", 0.9f), first);
    EXPECT_EQ(audio().getState(first), AudioState::Paused);
    QXUtils::resumeBackgroundMusic();
    EXPECT_EQ(audio().getState(first), AudioState::Playing);

    // Another file while muted starts at 0; unmuting brings the volume it was given.
    QXUtils::setIsBGMusicMute(true);
    // Unlike with the effects, muting sets the volume of the music itself to 0, so the intended
    // one has to be remembered outside the engine.
    EXPECT_FLOAT_EQ(audio().getVolume(first), 0.0f);
    const int second = QXUtils::playBackgroundMusic("music_b.wav", 0.7f);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(audio().getState(first), AudioState::None) << "the old music stops";
    EXPECT_FLOAT_EQ(audio().getVolume(second), 0.0f);
    QXUtils::setBackgroundMusicVolume(0.4f);  // remembered, not applied while muted
    EXPECT_FLOAT_EQ(audio().getVolume(second), 0.0f);
    // The getter reports the remembered volume, not the 0 in the engine. It has replaced the 0.7
    // from the start, so unmuting brings 0.4.
    EXPECT_FLOAT_EQ(QXUtils::getBackgroundMusicVolume(), 0.4f);
    QXUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(audio().getVolume(second), 0.4f);
    QXUtils::setBackgroundMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(audio().getAudibleVolume(second), 0.2f);

    // After a stop the switch no longer touches a sound; the same file starts anew.
    QXUtils::stopBackgroundMusic();
    EXPECT_EQ(QXUtils::getBackgroundMusicId(), -1);
    EXPECT_EQ(audio().getState(second), AudioState::None);
    // Turned on and off with no music present: nothing is revived and the sound count stays at 0.
    QXUtils::setIsBGMusicMute(true);
    QXUtils::setIsBGMusicMute(false);
    EXPECT_EQ(audio().soundCount(), 0);
    const int third = QXUtils::playBackgroundMusic("music_b.wav", 1.0f);
    // A higher id shows a new sound, not the stopped one continued.
    EXPECT_GT(third, second);

    // A missing file: no music id, and nothing left playing.
    ze::LogCapture log;
    // The old music is stopped although the new file cannot start, so a failed change ends in
    // silence.
    EXPECT_EQ(QXUtils::playBackgroundMusic("missing.wav", 1.0f), -1);
    EXPECT_EQ(audio().getState(third), AudioState::None);
    EXPECT_EQ(QXUtils::getBackgroundMusicId(), -1);
}

// Sounds that start, the music and every write of a switch go to the activity
// record; a play that starts nothing writes no line.
TEST_F(QXUtilsSoundTest, SoundsMusicAndSwitchWritesGoToTheActivityRecord) {
    std::vector<std::string> record;
    // The sink holds a reference to the local record, so it is removed again before the test ends.
    ze::setActivitySink([&](const std::string& kind, const std::string& text) { record.push_back(kind + " " + text); });
    writeTone("sound/click.wav", 0.1);
    // The file exists, so it can be registered, but it holds no sound and the play starts nothing.
    dir_.write("res/sound/broken.wav", "not a sound");
    QXUtils::addEffect("Common:button", "sound/click.wav");
    QXUtils::addEffect("broken", "sound/broken.wav");
    {
        ze::LogCapture log;
        QXUtils::playEffect("Common:button");
        QXUtils::playEffect("Common:none");   // not registered
        QXUtils::playEffect("broken");        // registered, undecodable
        // A fourth argument replaces the key as the text of the record; for music the third one
        // replaces the file name in the same way.
        QXUtils::playEffect("Common:button", false, 1.0f, "Table:click");
        QXUtils::playBackgroundMusic("sound/click.wav", 0.5f);
        QXUtils::playBackgroundMusic("music_a.wav", 0.5f, "BGM:title");
        QXUtils::playBackgroundMusic("missing.wav", 0.5f, "BGM:none");
    }
    QXUtils::setIsBGMusicMute(true);
    QXUtils::setIsBGMusicMute(true);   // unchanged: no write
    QXUtils::setIsEffectMute(true);
    ze::setActivitySink(nullptr);
    // Seven plays leave four lines, because the unregistered key, the broken file and the missing
    // music started nothing. Three switch calls leave two, because the repeated one wrote nothing.
    EXPECT_EQ(record, (std::vector<std::string>{"sound Common:button", "sound Table:click", "music sound/click.wav",
                                                "music BGM:title", "store isBGMusicMute=1", "store isEffectMute=1"}));
}

TEST_F(QXUtilsSoundTest, RegistryKeysLookupsAndRelease) {
    {
        ze::LogCapture log;
        QXUtils::addEffect("gone", "sound/missing.wav");
        EXPECT_TRUE(log.contains("QXUtils: WARNING addEffect: Not found sound file: sound/missing.wav"));
    }
    // A file that is not found leaves no entry behind, so the next effect added takes index 0.
    EXPECT_EQ(QXUtils::getEffectIndexByKey("gone"), -1);
    EXPECT_EQ(QXUtils::playEffect("gone"), -1);
    EXPECT_EQ(QXUtils::getEffectFileNameByKey("gone"), "");

    // Base-name keys.
    writeTone("plain", 0.1);
    writeTone("a.b.wav", 0.1);
    // Without a key the file name serves, less its folder and its last extension: "a.b.wav"
    // becomes "a.b", and "plain" stays whole.
    QXUtils::addEffect("sound/Common_get.wav");
    QXUtils::addEffect("plain");
    QXUtils::addEffect("a.b.wav");
    EXPECT_EQ(QXUtils::getEffectIndexByKey("Common_get"), 0);
    EXPECT_EQ(QXUtils::getEffectIndexByKey("plain"), 1);
    EXPECT_EQ(QXUtils::getEffectIndexByKey("a.b"), 2);
    // Adding an effect also loads it, before any play.
    EXPECT_TRUE(audio().isCached("sound/Common_get.wav"));

    // The same key twice keeps both entries; plays use the first file.
    QXUtils::addEffect("Common_get", "sound/other.wav");
    EXPECT_EQ(QXUtils::getEffectIndexByKey("Common_get"), 0);
    EXPECT_EQ(QXUtils::getEffectFileNameByKey("Common_get"), "sound/Common_get.wav");
    const int id = QXUtils::playEffect("Common_get");
    EXPECT_EQ(audio().getPath(id), "sound/Common_get.wav");
    // The second entry under the key can still be reached by its index: three effects came before
    // it, so it is number 3. With four entries, index 4 is out of range.
    EXPECT_EQ(audio().getPath(QXUtils::playEffectByIndex(3)), "sound/other.wav");
    EXPECT_EQ(QXUtils::playEffectByIndex(4), -1);
    EXPECT_EQ(QXUtils::playEffectForceByIndex(-1), -1);

    // Once: only when the base name is new.
    QXUtils::addEffectOnce("sound/Common_get.wav");
    EXPECT_EQ(QXUtils::playEffectByIndex(4), -1);
    QXUtils::addEffectOnce("tone.wav");
    EXPECT_EQ(QXUtils::getEffectIndexByKey("tone"), 4);

    // Releasing uncaches but keeps the entry; clearing forgets everything.
    QXUtils::releaseEffectByKey("Common_get");
    EXPECT_FALSE(audio().isCached("sound/Common_get.wav"));
    EXPECT_EQ(QXUtils::getEffectIndexByKey("Common_get"), 0);
    // This one takes the file name, not the key.
    QXUtils::releaseEffect("tone.wav");
    EXPECT_FALSE(audio().isCached("tone.wav"));
    EXPECT_TRUE(audio().isCached("sound/other.wav"));
    QXUtils::clearEffect();
    EXPECT_FALSE(audio().isCached("sound/other.wav"));
    EXPECT_EQ(QXUtils::getEffectIndexByKey("plain"), -1);
    EXPECT_EQ(QXUtils::playEffect("tone"), -1);
}

TEST_F(QXUtilsSoundTest, AllButTheMusicAndTheStatesOfSounds) {
    const int music = QXUtils::playBackgroundMusic("music_a.wav", 1.0f);
    QXUtils::addEffect("tone", "tone.wav");
    // One loop and one half-second one-shot, so that the end of a sound can be told from a pause
    // or a stop.
    const int a = QXUtils::playEffect("tone", true);
    const int b = QXUtils::playEffect("tone");

    QXUtils::pauseAllEffect();
    EXPECT_TRUE(QXUtils::isEffectPaused(a));
    EXPECT_TRUE(QXUtils::isEffectPaused(b));
    // The queries work on any sound id, the music included, which the pause of the effects leaves
    // running.
    EXPECT_TRUE(QXUtils::isEffectPlaying(music));
    QXUtils::resumeAllEffect();
    EXPECT_TRUE(QXUtils::isEffectPlaying(b));

    // This pause takes in the music as well, unlike pauseAllEffect.
    QXUtils::pauseSound3x();
    for (int id : {music, a, b}) {
        EXPECT_FALSE(QXUtils::isEffectPlaying(id));
        EXPECT_TRUE(QXUtils::isEffectPaused(id));
        EXPECT_TRUE(QXUtils::isEffectPlayingOrPaused(id));
    }
    // A whole second, twice the length of the one-shot, which would be over by now if the pause
    // did not hold its time.
    frames(60);  // paused time does not count
    QXUtils::resumeSound();
    EXPECT_TRUE(QXUtils::isEffectPlaying(music));
    EXPECT_TRUE(QXUtils::isEffectPlaying(b));

    frames(30);  // the 0.5 s one-shot ends
    EXPECT_FALSE(QXUtils::isEffectPlaying(b));
    EXPECT_FALSE(QXUtils::isEffectPlayingOrPaused(b));
    EXPECT_TRUE(QXUtils::isEffectPlaying(a));

    QXUtils::pauseEffect(a);
    EXPECT_TRUE(QXUtils::isEffectPaused(a));
    QXUtils::resumeEffect(a);
    EXPECT_TRUE(QXUtils::isEffectPlaying(a));
    // A loop does not end by itself and no frame passes here, so only stopEffect can account for
    // its end.
    const int c = QXUtils::playEffect("tone", true);
    QXUtils::stopEffect(c);
    EXPECT_FALSE(QXUtils::isEffectPlayingOrPaused(c));
    QXUtils::stopAllEffect();
    EXPECT_FALSE(QXUtils::isEffectPlayingOrPaused(a));
    EXPECT_TRUE(QXUtils::isEffectPlaying(music));
    // The one sound left is the music.
    EXPECT_EQ(audio().soundCount(), 1);

    // Neither the id of no sound nor that of a finished one is an error: the queries answer false
    // and the stop does nothing.
    for (int gone : {-1, b}) {
        EXPECT_FALSE(QXUtils::isEffectPlaying(gone));
        EXPECT_FALSE(QXUtils::isEffectPaused(gone));
        EXPECT_FALSE(QXUtils::isEffectPlayingOrPaused(gone));
        QXUtils::stopEffect(gone);
    }
}

} // namespace
