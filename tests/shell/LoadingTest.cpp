// The loading sequence and scene changes: the three phases on their clock
// (iris 1 s, release 0.5 s into the loading scene, the 1500 ms floor from the
// loading scene's entrance, iris 1 s), the iris in pixels, a target that waits
// for its own preload and ignores everyone else's, requests that are ignored
// or refused, the direct fade, the back key until the iris has opened and the
// sound groups of the targets.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/EventDispatcher.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXSprite.h"
#include "shell/core/Common.h"
#include "tests/shell/ShellFixture.h"
#include "ui-kit/KVToolbar.h"

namespace {

constexpr int64_t kFrameMs = 17;
// An action's first step counts no time, so each action of a chain (the iris,
// then the 0.5 s wait, then the floor's wait) ends a frame after its clock time.
constexpr int64_t kChainMs = 3 * kFrameMs;

class LoadingTest : public zt::ShellTest {
protected:
    // Runs the old scene and puts the clock at the test's origin.
    void startOn(GameNumber number) {
        ASSERT_NE(runScene(number), nullptr);
        at(0);
        step();
        activity_.clear();
        requestMs_ = sinceOrigin();
    }

    int64_t sinceRequest() const { return sinceOrigin() - requestMs_; }

    // The scene base running as the first child, if it is one of the number.
    bool running(GameNumber number) {
        auto* base = dynamic_cast<PBase*>(runningLayer());
        return base && base->getGameNumber() == number;
    }
    Loading* loadingScene() { return dynamic_cast<Loading*>(runningLayer()); }
    // The overlay of the running scene (its last child), if there is one.
    Loading* overlay() {
        ze::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildrenCount() < 2) return nullptr;
        return dynamic_cast<Loading*>(scene->getChildren().back());
    }

    // Steps until the condition holds; the milliseconds since the request.
    int64_t untilMs(const std::function<bool()>& condition, double seconds = 5) {
        return stepUntilSince(condition, requestMs_, seconds);
    }

    // The colour of the last frame drawn at a design point (frame 1363 x 768).
    static ze::Color3B pixel(float x, float y) {
        ze::RefPtr<ze::Image> shot(ze::RenderSystem::readScreen());
        if (!shot) return ze::Color3B(1, 2, 3);
        const int row = shot->getHeight() - 1 - static_cast<int>(y);
        const uint8_t* p = shot->getData() + (static_cast<size_t>(row) * shot->getWidth() + static_cast<int>(x)) * 4;
        return ze::Color3B(p[0], p[1], p[2]);
    }
    static bool near(const ze::Color3B& a, const ze::Color3B& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 12;
    }

    int64_t requestMs_ = 0;
};

// The loading picture's colour (resources: "game/p045_loading1/bg.png").
const ze::Color3B kLoadingColour(40, 120, 200);

// Scene 3 queues nothing: it is created in the release frame and shown 1500 ms
// after the loading scene began, which began 1 s after the request.
TEST_F(LoadingTest, TheThreePhasesOnTheirClock) {
    startOn(GAME_P004);
    ze::LogCapture log;
    Loading::gotoScene(GAME_P003, nullptr, false);
    EXPECT_TRUE(hasActivity("goto", "3 accepted"));
    EXPECT_TRUE(Loading::s_isLoading);
    EXPECT_FALSE(KVToolbar::isBackKeyEnabled());
    Loading* before = overlay();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->getPhase(), Loading::PHASE_BEFORE);
    ASSERT_NE(before->getIrisMask(), nullptr);
    EXPECT_FLOAT_EQ(before->getIrisMask()->getScale(), Loading::kMaskCoverScale);
    EXPECT_TRUE(running(GAME_P004));

    // Half way: the iris has closed over the edges, the old scene shows in the middle.
    untilMs([&] { return sinceRequest() >= 500; });
    EXPECT_TRUE(near(pixel(20, 20), kLoadingColour));
    EXPECT_FALSE(near(pixel(681, 600), kLoadingColour));

    const int64_t loadMs = untilMs([&] { return loadingScene() != nullptr; });
    EXPECT_NEAR(loadMs, 1000, kChainMs);
    EXPECT_EQ(loadingScene()->getPhase(), Loading::PHASE_LOAD);
    EXPECT_EQ(activity("scene").back(), "Loading");
    step();
    EXPECT_TRUE(near(pixel(681, 600), kLoadingColour));
    EXPECT_TRUE(near(pixel(20, 20), kLoadingColour));

    const int64_t releaseMs = untilMs([&] { return log.contains("LOADING: release unused resources"); });
    EXPECT_NEAR(releaseMs, 1500, kChainMs);

    const int64_t shownMs = untilMs([&] { return running(GAME_P003); });
    EXPECT_NEAR(shownMs, 2500, kChainMs);
    Loading* after = overlay();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getPhase(), Loading::PHASE_AFTER);
    EXPECT_TRUE(Loading::s_isLoading);
    EXPECT_FALSE(KVToolbar::isBackKeyEnabled());

    const int64_t openMs = untilMs([&] { return overlay() == nullptr; });
    EXPECT_NEAR(openMs, 3500, kChainMs);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(KVToolbar::isBackKeyEnabled());
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"3 accepted"});
}

// With no floor, the creation comes in the frame in which the target's own
// preload completes; preloads of others, before the request or during the
// loading, neither hold it back nor bring it forward.
TEST_F(LoadingTest, TheTargetWaitsForItsOwnPreloadOnly) {
    Loading::s_min_wait_time = 0;
    startOn(GAME_P003);
    QXLayerJsonPreload::getInstance()->asyncPreload("game/json/p000_common.json", nullptr, nullptr);
    const std::string own = "game/json/p004_teethClean.json";
    int64_t completedMs = -1;
    ze::EventListenerCustom* listener = ze::EventDispatcher::getInstance()->addCustomEventListener(
        QXLayerJsonPreload::kCompleteNotification, [&](ze::EventCustom* e) {
            auto* n = dynamic_cast<QXPreloadNotification*>(e);
            if (n && n->getDocumentPath() == own) completedMs = sinceRequest();
        });
    ze::LogCapture log;
    Loading::gotoScene(GAME_P004, nullptr, false);
    untilMs([&] { return log.contains("LOADING: release unused resources"); });
    Loading* loading = loadingScene();
    ASSERT_NE(loading, nullptr);
    // A stray start posted during the loading and never completed.
    QXPreloadNotification stray(QXLayerJsonPreload::kStartNotification, nullptr, "game/json/elsewhere.json");
    ze::EventDispatcher::getInstance()->dispatchEvent(&stray);
    EXPECT_LE(loading->getPendingTasks(), 1);

    // Real time for the preloader's workers, one frame at a time.
    int64_t createdMs = -1;
    for (int i = 0; i < 200 && createdMs < 0; ++i) {
        step();
        if (running(GAME_P004)) createdMs = sinceRequest();
        if (createdMs < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ze::EventDispatcher::getInstance()->removeEventListener(listener);
    Loading::s_min_wait_time = 1500;
    ASSERT_GE(createdMs, 0);
    ASSERT_GE(completedMs, 1500 - kFrameMs);
    EXPECT_EQ(createdMs, completedMs);
}

// The same target with the floor: shown 1500 ms after the loading scene began.
TEST_F(LoadingTest, APreloadedTargetIsShownNoSoonerThanTheFloor) {
    startOn(GAME_P003);
    Loading::gotoScene(GAME_P004, nullptr, false);
    const int64_t loadMs = untilMs([&] { return loadingScene() != nullptr; });
    int64_t shownMs = -1;
    for (int i = 0; i < 400 && shownMs < 0; ++i) {
        step();
        if (running(GAME_P004)) shownMs = sinceRequest();
        if (sinceRequest() < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_NEAR(shownMs - loadMs, 1500, kChainMs);
}

TEST_F(LoadingTest, RequestsDuringASequenceAreIgnoredAndUnknownNumbersRefused) {
    startOn(GAME_P004);
    Common::sound.playBackgroundMusic("BGM:p004_teethClean");
    ze::LogCapture log;
    for (int number : {0, 17}) {
        Loading::gotoScene(static_cast<GameNumber>(number), nullptr, false);
        Loading::gotoScene(static_cast<GameNumber>(number), nullptr, true);
    }
    EXPECT_EQ(activity("goto"), std::vector<std::string>({"0 ignored", "0 ignored", "17 ignored", "17 ignored"}));
    EXPECT_TRUE(log.contains("no scene is registered for the number, refused: 17"));
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(QXUtils::isEffectPlaying(QXUtils::getBackgroundMusicId()));

    activity_.clear();
    Loading::gotoScene(GAME_P003, nullptr, false);
    untilMs([&] { return sinceRequest() >= 500; });
    Loading::gotoScene(GAME_P005, nullptr, false);
    untilMs([&] { return loadingScene() != nullptr; });
    Loading::gotoScene(GAME_P006, nullptr, false);
    untilMs([&] { return running(GAME_P003); });
    Loading::gotoScene(GAME_P007, nullptr, false);
    untilMs([&] { return overlay() == nullptr; });
    EXPECT_TRUE(running(GAME_P003));
    EXPECT_EQ(activity("goto"), std::vector<std::string>({"3 accepted", "5 ignored", "6 ignored", "7 ignored"}));
    EXPECT_EQ(countActivity("scene", "P003"), 1);
}

// Each layer of a sequence keeps the kind the sequence began with, whatever
// the global kind says later (a direct request sets it meanwhile): the loading
// scene and the opening overlay still have their iris.
TEST_F(LoadingTest, TheLayersOfASequenceKeepItsKind) {
    startOn(GAME_P004);
    Loading::gotoScene(GAME_P003, nullptr, false);
    Loading::s_loadingType = Loading::kTypeDirect;
    untilMs([&] { return loadingScene() != nullptr; });
    ASSERT_NE(loadingScene(), nullptr);
    EXPECT_EQ(loadingScene()->getLoadingType(), Loading::kTypeSequence);
    EXPECT_NE(loadingScene()->getIrisMask(), nullptr);
    untilMs([&] { return running(GAME_P003); });
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->getLoadingType(), Loading::kTypeSequence);
    ASSERT_NE(overlay()->getIrisMask(), nullptr);
    EXPECT_FLOAT_EQ(overlay()->getIrisMask()->getScale(), 0.0f);
    untilMs([&] { return overlay() == nullptr; });
    EXPECT_FALSE(Loading::s_isLoading);
}

// A direct change fades through white in 1 s: no loading scene, no release,
// no floor, the loading state untouched.
TEST_F(LoadingTest, ADirectChangeFadesStraightToTheNewScene) {
    startOn(GAME_P004);
    PBase* old = PBase::getRunningBase();
    ze::LogCapture log;
    Loading::gotoScene(GAME_P004, nullptr, true);
    EXPECT_TRUE(hasActivity("goto", "4 accepted"));
    EXPECT_FALSE(Loading::s_isLoading);
    const int64_t shownMs = untilMs([&] {
        PBase* base = PBase::getRunningBase();
        return base && base != old && !director()->isInTransition();
    });
    EXPECT_NEAR(shownMs, 1000, 2 * kFrameMs);
    EXPECT_TRUE(running(GAME_P004));
    EXPECT_FALSE(log.contains("LOADING: release unused resources"));
    EXPECT_EQ(activity("scene"), std::vector<std::string>{"P004"});
    EXPECT_TRUE(KVToolbar::isBackKeyEnabled());
}

// The back key does nothing from the request until the iris has opened; then
// the new game's back button takes it.
TEST_F(LoadingTest, TheBackKeyIsOffUntilTheIrisHasOpened) {
    // The band: a game that opens no story over its back button.
    startOn(GAME_P004);
    Loading::gotoScene(GAME_P013, nullptr, false);
    bool popupSeen = false;
    for (int ms : {100, 900, 1200, 2000, 2600, 3400}) {
        untilMs([&] { return sinceRequest() >= ms; });
        backKey();
        step();
        PBase* base = PBase::getRunningBase();
        popupSeen = popupSeen || (base && base->backPopup);
    }
    EXPECT_FALSE(popupSeen);
    untilMs([&] { return overlay() == nullptr; });
    step(60);
    backKey();
    step();
    PBase* game = PBase::getRunningBase();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameNumber(), GAME_P013);
    EXPECT_NE(game->backPopup, nullptr);
}

// The common groups for every target, plus its own: the map "P041", the bird
// rap "P001", the title none.
TEST_F(LoadingTest, EachTargetPreloadsItsSoundGroup) {
    struct Case {
        GameNumber target;
        const char* ownKey;       // a row of the group the target preloads
        const char* foreignKey;   // a row of a group it does not
    };
    const Case cases[] = {
        {GAME_MAIN_SCENE, "P041:sfx_00", "P001:sfx_01"},
        {GAME_P001_RECORDER, "P001:sfx_01", "P041:sfx_00"},
        {GAME_WELCOME, nullptr, "P041:sfx_00"},
        {GAME_P002, "P002:sfx_01", "P041:sfx_00"},
    };
    startOn(GAME_P003);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ze::LogCapture log;
        requestMs_ = sinceOrigin();
        Loading::gotoScene(c.target, nullptr, false);
        untilMs([&] { return log.contains("LOADING: release unused resources"); });
        EXPECT_NE(Common::sound.findConParam("Common:button"), nullptr);
        if (c.ownKey) {
            EXPECT_NE(Common::sound.findConParam(c.ownKey), nullptr);
        }
        EXPECT_EQ(Common::sound.findConParam(c.foreignKey), nullptr);
        untilMs([&] { return !Loading::s_isLoading; }, 10);
    }
}

} // namespace
