// The bridge: the pending answer callback, next-tick delivery, the native answer
// entry's special results and actions, delayed functions, and the calls without
// a platform side.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/data/Value.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scheduler.h"
#include "framework/QXJniStrings.h"
#include "framework/QXUtilsJni.h"
#include "tests/framework/platform/PlatformFixture.h"
#include "tools/sound/SoundWriter.h"

namespace {

using zoo::platform::DesktopPlatform;

// One delivery as a callback saw it. The action is not recorded because callbacks get only the
// result and the text. Equality lets whole vectors be compared, so a missing, extra or reordered
// delivery fails the test too.
struct Answer {
    int result;
    std::string data;
    bool operator==(const Answer& o) const { return result == o.result && data == o.data; }
};

class BridgeTest : public zt::PlatformFixture {
protected:
    // The callback keeps a reference to the vector, so the vector must outlive every tick that can
    // still deliver to it.
    QXUtils::ActionCallback recorder(std::vector<Answer>& into) {
        return [&into](int result, const std::string& data) { into.push_back({result, data}); };
    }
};

TEST_F(BridgeTest, AnswersArriveOneTickLaterAndTheNewestWins) {
    std::vector<Answer> got;
    QXUtils::showMessageYesNo("Sure?", 7, recorder(got));
    // Both answers arrive before the next tick, and the expected delivery is the second alone: a
    // waiting answer is overwritten, not queued behind.
    DesktopPlatform::injectNow(1, QXUtils::ACTION_SHOW_MESSAGE_YES_NO, "first");
    DesktopPlatform::injectNow(2, QXUtils::ACTION_SHOW_MESSAGE_YES_NO, "second");
    EXPECT_TRUE(got.empty()) << "nothing runs inside the answer entry";
    step();
    EXPECT_EQ(got, (std::vector<Answer>{{2, "second"}}));
    // More ticks without a new answer must not deliver the old one again.
    step(3);
    EXPECT_EQ(got.size(), 1u);

    // The callback stays pending: a later answer with any action reaches it again.
    DesktopPlatform::inject(0, QXUtils::ACTION_TALKING_START_PLAY_LAST, "late");
    step();
    EXPECT_EQ(got, (std::vector<Answer>{{2, "second"}, {0, "late"}}));
}

// The platform side's call of the answer entry, on the calling thread.
void answerFromHere(int result, int action, const std::string& data) {
    // A JNI environment is valid only on its own thread, so it is fetched here and never handed
    // over from the test's thread.
    JNIEnv* env = DesktopPlatform::jniEnvironment();
    jstring text = QXJniStrings::toJava(env, data);
    // The entry takes the text before the action, the reverse of this helper's parameters.
    Java_qx_utils_QXUtils_cppcallback(env, nullptr, result, text, action);
    // The reference is gone before the next tick delivers, so the entry must have copied the text
    // by the time it returns.
    env->DeleteLocalRef(text);
}

TEST_F(BridgeTest, AnswersFromOtherThreadsReachTheCallbackOnTheNextFrame) {
    std::vector<Answer> got;
    QXUtils::showMessageYesNo("Sure?", 7, recorder(got));
    // Joining first guarantees that the answer has arrived, so the empty check below shows that it
    // is waiting and not merely late.
    std::thread([] { answerFromHere(3, QXUtils::ACTION_SHOW_MESSAGE_YES_NO, "from a thread \xf0\x9f\xa6\x93"); })
        .join();
    EXPECT_TRUE(got.empty());
    step();
    EXPECT_EQ(got, (std::vector<Answer>{{3, "from a thread \xf0\x9f\xa6\x93"}}));

    // The render thread's answer, then two from another thread: the newest wins.
    got.clear();
    answerFromHere(4, QXUtils::ACTION_SHOW_MESSAGE_YES_NO, "here");
    // One thread sends both answers, and only after the answer above, which fixes the order: 4, 5,
    // 6. Only 6 may come out.
    std::thread([] {
        answerFromHere(5, QXUtils::ACTION_SHOW_MESSAGE_YES_NO, "there a");
        answerFromHere(6, QXUtils::ACTION_SHOW_MESSAGE_YES_NO, "there b");
    }).join();
    step();
    EXPECT_EQ(got, (std::vector<Answer>{{6, "there b"}}));

    // Special answers from another thread act on the render thread too.
    std::vector<std::string> events;
    // The event's user data is read as a Value and its string is copied during dispatch, so the
    // test keeps no pointer into the event.
    ze::EventDispatcher::getInstance()->addCustomEventListener("gift", [&](ze::EventCustom* e) {
        events.push_back(static_cast<ze::Value*>(e->getUserData())->asString());
    });
    // The text splits at the comma into the event name "gift" and the value "3". Sent from another
    // thread, the event waits for the next tick, whereas the same action injected on the test's
    // own thread fires at once.
    std::thread([] { answerFromHere(0, QXUtils::ACTION_DISPATCH_EVENT, "gift,3"); }).join();
    EXPECT_TRUE(events.empty());
    step();
    EXPECT_EQ(events, std::vector<std::string>{"3"});

    // Threads answering while frames run: each frame delivers at most one answer.
    got.clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) answerFromHere(100 + t, QXUtils::ACTION_SHOW_MESSAGE_YES_NO, "many");
        });
    // These four ticks race with the 200 answers, so each may deliver one or none. With the tick
    // after the joins, that makes five deliveries at most.
    for (int frame = 0; frame < 4; ++frame) step();
    for (std::thread& thread : threads) thread.join();
    // All threads have finished, so this tick picks up whatever is still waiting. It is what makes
    // at least one delivery certain.
    step();
    ASSERT_GE(got.size(), 1u);
    EXPECT_LE(got.size(), 5u);
    // Which thread wins a frame depends on scheduling, so only the range of results, 100 to 103,
    // can be checked.
    for (const Answer& answer : got) {
        EXPECT_GE(answer.result, 100);
        EXPECT_LT(answer.result, 104);
        EXPECT_EQ(answer.data, "many");
    }
    const size_t delivered = got.size();
    step(2);
    EXPECT_EQ(got.size(), delivered);
}

TEST_F(BridgeTest, ACallbackMayAskAgainWhileItRuns) {
    std::vector<Answer> second;
    std::vector<std::string> seen;
    // The request made inside the callback replaces the pending function, which is the one now
    // running. Reading the captured string afterwards gives 100 only if delivery runs a copy that
    // survives the replacement.
    const std::string kept(100, 'x');  // lives in the running callback's copy
    QXUtils::talkingStartPlayLast(3, 0, [&, kept](int, const std::string& data) {
        QXUtils::showMessageYesNo("Title", "Again?", 1, recorder(second));
        seen.push_back(data + ":" + std::to_string(kept.size()));
    });
    // Drops the record of the play request, so that the call list below holds only what the
    // callback itself sends.
    platform_.clearCalls();
    step(2);  // the stand-in answers "started" at the next tick, delivered one tick later
    EXPECT_EQ(seen, (std::vector<std::string>{"started:100"}));
    EXPECT_EQ(lines(), (std::vector<std::string>{R"(callback 3 tag 1 "Title|Again?")"}));
    DesktopPlatform::inject(1, QXUtils::ACTION_SHOW_MESSAGE_YES_NO, "Y");
    step();
    EXPECT_EQ(second, (std::vector<Answer>{{1, "Y"}}));
    // The later answer went to the new callback, so the first one still has its single entry.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(BridgeTest, AMessageBoxClearsThePendingCallbackAndOwnersClearOnlyTheirOwn) {
    std::vector<Answer> got;
    QXUtils::talkingStartRecord(1, 1, 1.15f, false, 2, 0, recorder(got));
    QXUtils::showMessage("Hello");
    EXPECT_FALSE(QXUtils::hasActionCallback());
    DesktopPlatform::injectNow(0, QXUtils::ACTION_TALKING_START_RECORD, "late");
    step();
    EXPECT_TRUE(got.empty());

    // Only the addresses matter: they stand for two owners, and the values are never read.
    int sceneA = 0, sceneB = 0;
    QXUtils::showMessageYesNo("A?", 1, recorder(got), &sceneA);
    EXPECT_FALSE(QXUtils::clearActionCallback(&sceneB)) << "not B's callback";
    EXPECT_FALSE(QXUtils::clearActionCallback(nullptr));
    EXPECT_TRUE(QXUtils::hasActionCallback());
    QXUtils::showMessageYesNo("B?", 2, recorder(got), &sceneB);
    EXPECT_FALSE(QXUtils::clearActionCallback(&sceneA)) << "B replaced A's request";
    EXPECT_TRUE(QXUtils::clearActionCallback(&sceneB));
    EXPECT_FALSE(QXUtils::hasActionCallback());

    // An answer already on its way when the owner clears reaches nobody.
    QXUtils::showMessageYesNo("C?", 3, recorder(got), &sceneA);
    DesktopPlatform::injectNow(0, QXUtils::ACTION_SHOW_MESSAGE_YES_NO, "Y");
    // Without an argument the callback is cleared whoever owns it, here sceneA. The answer
    // injected just before is still waiting for its tick and must find no receiver.
    QXUtils::clearActionCallback();
    step();
    EXPECT_TRUE(got.empty());
}

TEST_F(BridgeTest, EventActionFiresTheNamedEventAtOnceWithTheRestAsValue) {
    std::vector<std::pair<std::string, std::string>> events;
    // The listeners for the empty name and for "x" catch a wrong split of ",x", which must fire
    // neither of them.
    for (const char* name : {"gift", "", "x"})
        ze::EventDispatcher::getInstance()->addCustomEventListener(name, [&](ze::EventCustom* e) {
            events.emplace_back(e->getEventName(), static_cast<ze::Value*>(e->getUserData())->asString());
        });
    std::vector<Answer> got;
    QXUtils::showMessageYesNo("Q", 1, recorder(got));

    // The first comma separates name and value, so "gift,3,red" gives "gift" and "3,red". A
    // trailing comma gives an empty value, while an empty name or a missing comma fires nothing.
    struct Case {
        std::string data;
        std::vector<std::pair<std::string, std::string>> events;
    } cases[] = {
        {"gift,3,red", {{"gift", "3,red"}}},
        {"gift,", {{"gift", ""}}},
        {",x", {}},
        {"gift", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        events.clear();
        DesktopPlatform::injectNow(0, QXUtils::ACTION_DISPATCH_EVENT, c.data);
        EXPECT_EQ(events, c.events) << c.data;
    }
    step();
    EXPECT_TRUE(got.empty()) << "events reach no answer callback";
}

TEST_F(BridgeTest, RestoreVolumeBringsBackMusicAndFactorUnlessMutedAndReachesNoCallback) {
    dir_.write("music.wav", zoo::tools::encodeWav(zoo::tools::makeTone({441, 2.0, 22050, 1, 0.5})));
    ze::AudioEngine* audio = ze::AudioEngine::getInstance();
    const int music = QXUtils::playBackgroundMusic("music.wav", 0.6f);
    ASSERT_NE(music, ze::AudioEngine::kInvalidId);
    std::vector<Answer> got;
    QXUtils::showMessageYesNo("Q", 1, recorder(got));
    // What the platform side does while it holds the audio (a call, a video).
    auto duck = [&] {
        audio->setVolume(music, 0.1f, true);
        audio->setVolumeFactorExcept(0.2f, music);
    };

    // Restoring returns the music from 0.1 to the 0.6 it was started with, and the factor from 0.2
    // to 1.
    duck();
    DesktopPlatform::injectNow(0, QXUtils::ACTION_RESTORE_VOLUME, "");
    EXPECT_FLOAT_EQ(audio->getVolume(music), 0.6f);
    EXPECT_FLOAT_EQ(audio->volumeFactor(), 1.0f);

    // The two mute settings gate the two halves separately. With effects muted only the music
    // comes back; with music muted, further down, only the factor does. Each case ducks again
    // because the restore before it undid the levels.
    QXUtils::setIsEffectMute(true);
    duck();
    DesktopPlatform::injectNow(0, QXUtils::ACTION_RESTORE_VOLUME, "");
    EXPECT_FLOAT_EQ(audio->getVolume(music), 0.6f);
    EXPECT_FLOAT_EQ(audio->volumeFactor(), 0.2f) << "effects stay as the platform left them";

    QXUtils::setIsEffectMute(false);
    QXUtils::setIsBGMusicMute(true);
    duck();
    DesktopPlatform::injectNow(0, QXUtils::ACTION_RESTORE_VOLUME, "");
    EXPECT_FLOAT_EQ(audio->getVolume(music), 0.1f);
    EXPECT_FLOAT_EQ(audio->volumeFactor(), 1.0f);
    step();
    EXPECT_TRUE(got.empty());
}

TEST_F(BridgeTest, DelayedFunctionsRunOnceEachUnderNumberedKeys) {
    std::vector<std::string> ran;
    QXUtils::delayExecute(0.05f, [&](float) { ran.push_back("a"); });
    QXUtils::delayExecute(0.02f, [&](float) { ran.push_back("b"); });
    ze::Scheduler* scheduler = ze::Scheduler::getInstance();
    // Each delay gets its own key, counted from 1, so a second delay does not replace the first
    // under the shared timer target.
    EXPECT_TRUE(scheduler->isScheduled("_utilsTimer1", QXUtilsTimer::getInstance()));
    EXPECT_TRUE(scheduler->isScheduled("_utilsTimer2", QXUtilsTimer::getInstance()));
    // Two ticks get past the 0.02 delay but not the 0.05 one, so "b" runs first although it was
    // scheduled second. The ten ticks after that would expose a timer that repeats.
    step(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"b"}));
    step(10);
    EXPECT_EQ(ran, (std::vector<std::string>{"b", "a"}));
}

TEST_F(BridgeTest, WithoutAPlatformSideCallsSendNothingAndStringsAreEmpty) {
    platform_.uninstall();
    std::vector<Answer> got;
    QXUtils::showMessageYesNo("Q", 1, recorder(got));
    EXPECT_TRUE(QXUtils::hasActionCallback()) << "the request replaced the callback all the same";
    QXUtils::hideAds();
    EXPECT_EQ(QXUtils::getDeviceType(), "");
    EXPECT_EQ(QXUtils::callaction_retstr(QXUtils::ACTION_GET_APP_VERSION, nullptr), "");
    EXPECT_TRUE(platform_.calls().empty());
}

TEST_F(BridgeTest, StringCallsSendNullAsEmptyAndReadNullAnswersAsEmpty) {
    EXPECT_EQ(QXUtils::callaction_retstr(QXUtils::ACTION_GET_APP_VERSION, nullptr), "1.0");
    platform_.setNullAnswer(QXUtils::ACTION_GET_DEVICE_TYPE);
    EXPECT_EQ(QXUtils::getDeviceType(), "");
    platform_.setAnswer(QXUtils::ACTION_GET_DEVICE_TYPE, "iPad2");
    EXPECT_EQ(QXUtils::getDeviceType(), "iPad2") << "an empty answer is asked again";
    platform_.setAnswer(QXUtils::ACTION_GET_DEVICE_TYPE, "iPhone");
    EXPECT_EQ(QXUtils::getDeviceType(), "iPad2") << "kept once known";
    // Three device type requests leave only two records, because the last is answered from the
    // kept value. The middle literal needs its own delimiter, since the text (null) followed by a
    // quote would end a plain raw string.
    EXPECT_EQ(lines(), (std::vector<std::string>{R"(string 18 "" -> "1.0")", R"x(string 33 "" -> "(null)")x",
                                                 R"(string 33 "" -> "iPad2")"}));

    JNIEnv* env = DesktopPlatform::jniEnvironment();
    // The string entry must return a real empty string for these actions, not null, and the
    // characters are released before the reference they came from.
    for (jint action : {0, 33, 102}) {
        jstring text = Java_qx_utils_QXUtils_javaActionRetString(env, nullptr, action);
        ASSERT_NE(text, nullptr);
        const char* utf = env->GetStringUTFChars(text, nullptr);
        EXPECT_STREQ(utf, "");
        env->ReleaseStringUTFChars(text, utf);
        env->DeleteLocalRef(text);
    }
}

class BridgeDrawingTest : public zt::PlatformFixture {
protected:
    BridgeDrawingTest() : PlatformFixture(true) {}
};

TEST_F(BridgeDrawingTest, MemoryWarningPurgesUnusedTexturesOnly) {
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    image->initWithSize(4, 4, false);
    ze::TextureCache* cache = ze::TextureCache::getInstance();
    // This reference keeps the texture in use. The result of the next call is dropped, so after a
    // frame nothing in the test holds "unused".
    ze::RefPtr<ze::Texture2D> used = cache->addImage(image.get(), "used");
    cache->addImage(image.get(), "unused");
    std::vector<Answer> got;
    QXUtils::showMessageYesNo("Q", 1, [&](int r, const std::string& d) { got.push_back({r, d}); });
    step();  // the frame gives back the textures' autorelease references

    // The result value alone selects the purge, even with a message box action. It runs inside the
    // call, as the cache is checked before any tick.
    DesktopPlatform::injectNow(QXUtils::RESULT_MEMORY_WARNING, QXUtils::ACTION_SHOW_MESSAGE_YES_NO, "Y");
    EXPECT_NE(cache->getTextureForKey("used"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("unused"), nullptr);
    step(2);
    EXPECT_TRUE(got.empty()) << "a memory warning reaches no callback, whatever its action";
}

} // namespace
