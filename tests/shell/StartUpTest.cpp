// The start-up: the library's start entry and the launch (design size and
// scale ratios, English, the first-run flags, the splash), the start timer's
// platform calls 2 s later, the splash giving way to the title 3000 ms after
// its set-up (or in the frame its build ends when that takes longer), and the
// returns from the background shorter and longer than 30 s.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/UserDefault.h"
#include "shell/GameApp.h"
#include "shell/ScaleRatios.h"
#include "shell/Splash.h"
#include "shell/core/Common.h"
#include "shell/core/ConfigLanguageSetting.h"
#include "shell/core/PLoader.h"
#include "tests/shell/ShellFixture.h"

namespace {

constexpr int64_t kFrameMs = 17;

class StartUpTest : public zt::ShellTest {
protected:
    explicit StartUpTest(int frameWidth = 1363, int frameHeight = 768) : zt::ShellTest(frameWidth, frameHeight) {}

    // Starts the library and launches it at the test's origin.
    void launch() {
        at(0);
        step();
        activity_.clear();
        app_ = startLibrary();
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        launchMs_ = sinceOrigin();
    }
    void TearDown() override {
        zt::ShellTest::TearDown();
        app_.reset();
    }
    int64_t untilMs(const std::function<bool()>& condition, double seconds = 5) {
        return stepUntilSince(condition, launchMs_, seconds);
    }
    std::vector<int> platformActions() const {
        std::vector<int> out;
        for (const std::string& line : activity("platform")) {
            const size_t space = line.find(' ');
            if (line.compare(0, 4, "void") == 0) out.push_back(std::atoi(line.c_str() + space + 1));
        }
        return out;
    }

    std::unique_ptr<GameApp> app_;
    int64_t launchMs_ = 0;
};

TEST_F(StartUpTest, TheLaunchSetsTheStageAndRunsTheSplash) {
    EXPECT_FLOAT_EQ(TO_SCALE_WIDTH, 1.0f);
    EXPECT_FLOAT_EQ(TO_SCALE_HEIGHT, 1.0f);
    // The first-run flags of a fresh install (the fixture started the bridge).
    ze::UserDefault::getInstance()->setBoolForKey("isFirstRunAfterInstall2", true);
    ze::UserDefault::getInstance()->setBoolForKey("isFirstRunAfterInstall", true);
    ze::LogCapture log;
    launch();
    EXPECT_TRUE(log.contains("the native library starts"));
    EXPECT_TRUE(log.contains("applicationDidFinishLaunching: -- APP TARGET Google --"));
    ze::Director* d = director();
    EXPECT_EQ(d->getWinSize(), ze::Size(1363, 768));
    EXPECT_FLOAT_EQ(TO_SCALE_WIDTH, d->getVisibleSize().width / 1363);
    EXPECT_FLOAT_EQ(TO_SCALE_HEIGHT, d->getVisibleSize().height / 768);
    ze::UserDefault* store = ze::UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("LanguageType", -1), ConfigLanguageSetting::kEnglish);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "English");
    EXPECT_FALSE(store->getBoolForKey("isFirstRunAfterInstall2", true));
    EXPECT_TRUE(store->getBoolForKey("isFirstRunAfterInstall", false));
    step();
    EXPECT_NE(dynamic_cast<Splash*>(runningLayer()), nullptr);
    EXPECT_EQ(activity("scene"), std::vector<std::string>{"Splash"});
    // The common groups are preloaded.
    EXPECT_NE(Common::sound.findConParam("Common:button"), nullptr);
}

// A frame of another shape: the ratios are the visible size over the design size.
class StartUpWideTest : public StartUpTest {
protected:
    StartUpWideTest() : StartUpTest(2048, 1536) {}
};

TEST_F(StartUpWideTest, TheScaleRatiosAreTheVisibleSizeOverTheDesignSize) {
    launch();
    EXPECT_FLOAT_EQ(TO_SCALE_WIDTH, 1024.0f / 1363);
    EXPECT_FLOAT_EQ(TO_SCALE_HEIGHT, 1.0f);
}

TEST_F(StartUpTest, TheStartTimerCallsThePlatformOnceTwoSecondsLaterAndTheSplashGivesWay) {
    launch();
    const int64_t timerMs = untilMs([&] { return !platformActions().empty(); });
    EXPECT_NEAR(timerMs, 2000, kFrameMs);
    // No interstitial at start-up, whatever the first-run flags say.
    EXPECT_EQ(platformActions(), std::vector<int>({21, 22, 41}));
    const int64_t titleMs = untilMs([&] {
        auto* base = dynamic_cast<PBase*>(runningLayer());
        return base && base->getGameNumber() == GAME_WELCOME;
    });
    EXPECT_NEAR(titleMs, 3000, kFrameMs);
    EXPECT_GE(titleMs, 3000);
    EXPECT_EQ(activity("scene"), std::vector<std::string>({"Splash", "Welcome"}));
    EXPECT_EQ(platformCalls(14), std::vector<std::string>{"void 14 \"\""});
    runFor(4);
    // The title shows the platform's more-games button at its entrance.
    EXPECT_EQ(platformActions(), std::vector<int>({21, 22, 41, 14, 19}));
}

// The title's build counts towards the splash's 3000 ms: a quick build waits
// for the rest, one that takes longer shows the title in the frame in which
// it ended.
TEST_F(StartUpTest, TheSplashShowsTheTitleNoSoonerThanThreeSecondsAfterItsSetUp) {
    at(0);
    step();
    for (const int buildMs : {400, 3500}) {
        SCOPED_TRACE(buildMs);
        PLoader* title = PLoader::getLoader(GAME_WELCOME);
        ASSERT_NE(title, nullptr);
        int64_t builtMs = -1;
        ze::Scene* splash = Splash::createScene([&] {
            at(sinceOrigin() + buildMs);
            builtMs = sinceOrigin();
            return title->getCreateSceneSelector()(nullptr);
        });
        ASSERT_NE(splash, nullptr);
        ze::RefPtr<ze::Scene> keep(splash);  // the splash, gone from the screen, is read below
        Splash* layer = dynamic_cast<Splash*>(splash->getChildren()[0]);
        ASSERT_NE(layer, nullptr);
        const int64_t setUpMs = layer->startTime - (QXUtils::millisecond() - sinceOrigin());
        director()->replaceScene(splash);
        activity_.clear();
        const int64_t shownMs = stepUntil([&] { return hasActivity("scene", "Welcome"); }, 5);
        ASSERT_GE(builtMs, 0);
        if (buildMs < 3000) {
            EXPECT_NEAR(shownMs - setUpMs, 3000, kFrameMs);
            EXPECT_GE(shownMs - setUpMs, 3000);
        } else {
            EXPECT_EQ(shownMs, builtMs);
        }
        EXPECT_EQ(platformCalls(14).size(), 1u);
        EXPECT_EQ(layer->nextScene, nullptr);
    }
}

// Back from the background: under 30 s only a log line; from 30 s the resume
// interstitial at once and the resume timer's calls 2 s later, for every such
// return. Frames stop and sounds pause while away.
TEST_F(StartUpTest, ReturnsFromTheBackgroundShorterAndLongerThanThirtySeconds) {
    launch();
    runFor(4);
    ze::LogCapture log;
    struct Case {
        int64_t awayMs;
        bool counts;
    };
    for (const Case& c : {Case{29999, false}, Case{30000, true}, Case{29999, false}, Case{45000, true}}) {
        SCOPED_TRACE(c.awayMs);
        activity_.clear();
        log.clear();
        const int64_t leftMs = sinceOrigin();
        app_->enterBackground();
        EXPECT_FALSE(director()->isAnimating());
        const uint64_t frames = director()->getTotalFrames();
        step(5);
        EXPECT_EQ(director()->getTotalFrames(), frames);
        at(leftMs + c.awayMs);
        app_->enterForeground();
        EXPECT_TRUE(director()->isAnimating());
        EXPECT_EQ(log.contains("applicationWillEnterForeground: session resume less than: 30000"), !c.counts);
        EXPECT_EQ(platformCalls(31), c.counts ? std::vector<std::string>{"void 31 \"2\""} : std::vector<std::string>{});
        const int64_t backMs = sinceOrigin();
        stepUntil([&] { return sinceOrigin() - backMs >= 2100; }, 3);
        EXPECT_EQ(platformActions(), c.counts ? std::vector<int>({31, 21, 22}) : std::vector<int>{});
    }
}

// A first return without a move to the background counts from the launch.
TEST_F(StartUpTest, AFirstReturnWithoutLeavingCountsFromTheLaunch) {
    launch();
    ze::LogCapture log;
    app_->applicationWillEnterForeground();
    EXPECT_TRUE(log.contains("session resume less than: 30000"));
    EXPECT_TRUE(platformCalls(31).empty());
}

} // namespace
