/*
 * Checks how the director fits a fixed 1363x768 design area into a window and how it drives
 * scenes, transitions, pausing and shutdown frame by frame. Named scenes append their lifecycle
 * calls to the shared g_log, so a test can compare the exact order of calls. Scene changes and
 * touches are requested first and show their effect once the fixture's step has run frames, so the
 * order of request, step and check matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Threads.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace {

std::vector<std::string> g_log;

// Each override logs before it calls Scene, so an entry stands ahead of anything the base call
// sets off.
struct NamedScene : ze::Scene {
    static NamedScene* make(const std::string& n) {
        auto* s = ze::createObject<NamedScene>();
        s->setName(n);
        return s;
    }
    void onEnter() override { g_log.push_back("enter " + getName()); Scene::onEnter(); }
    void onEnterTransitionDidFinish() override { g_log.push_back("entered " + getName()); Scene::onEnterTransitionDidFinish(); }
    void onExitTransitionDidStart() override { g_log.push_back("exiting " + getName()); Scene::onExitTransitionDidStart(); }
    void onExit() override { g_log.push_back("exit " + getName()); Scene::onExit(); }
    void cleanup() override { g_log.push_back("cleanup " + getName()); Scene::cleanup(); }
};

class DirectorTest : public zt::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The log is a global that outlives a single test, so entries left by an earlier one would
        // break the exact comparisons.
        g_log.clear();
    }
};

// The larger of the two axis ratios becomes the scale, so the window is covered and the design
// area overhangs on the other axis. For 2048x1536 that is max(1.503, 2) = 2: 1024x768 units are
// visible, the origin is (1363 - 1024) / 2 = 169.5, and the viewport starts at (2048 - 2726) / 2 =
// -339 pixels.
TEST(DirectorView, NoBorderTable) {
    struct Case {
        float w, h;
        float scale;
        ze::Size visible;
        ze::Vec2 origin;
        ze::Rect viewport;
    };
    const Case cases[] = {
        {1363, 768, 1.0f, {1363, 768}, {0, 0}, {0, 0, 1363, 768}},
        {2048, 1536, 2.0f, {1024, 768}, {169.5f, 0}, {-339, 0, 2726, 1536}},
        {2726, 1000, 2.0f, {1363, 500}, {0, 134}, {0, -268, 2726, 1536}},
        {800, 480, 0.625f, {1280, 768}, {41.5f, 0}, {-25.9375f, 0, 851.875f, 480}},
    };
    auto* d = ze::Director::getInstance();
    for (const Case& c : cases) {
        d->setFrameSize(c.w, c.h);
        EXPECT_FLOAT_EQ(d->getScaleX(), c.scale) << c.w << "x" << c.h;
        EXPECT_NEAR(d->getVisibleSize().width, c.visible.width, 1e-3);
        EXPECT_NEAR(d->getVisibleSize().height, c.visible.height, 1e-3);
        EXPECT_NEAR(d->getVisibleOrigin().x, c.origin.x, 1e-3);
        EXPECT_NEAR(d->getVisibleOrigin().y, c.origin.y, 1e-3);
        ze::Rect vp = d->getViewportRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-3);
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-3);
        EXPECT_EQ(d->getWinSize(), ze::Size(1363, 768));
        ze::Vec2 world(300, 200);
        // The round trip must cancel both the scale and the overhang offset, whichever axis is
        // cropped.
        ze::Vec2 back = d->convertToGL(d->convertToUI(world));
        EXPECT_NEAR(back.x, world.x, 1e-3);
        EXPECT_NEAR(back.y, world.y, 1e-3);
    }
    // The director is a shared instance and this test has no fixture, so the design size is put
    // back by hand.
    d->setFrameSize(1363, 768);
}

// Scene a is replaced while still pending, so it never enters and leaves nothing in the log. The
// second half shows the full hand-over: the old scene is exited and cleaned up before the new one
// enters.
TEST_F(DirectorTest, ReplaceTakesEffectAtTheSceneStepAndTheLastRequestWins) {
    ze::RefPtr<NamedScene> a = NamedScene::make("a");
    ze::RefPtr<NamedScene> b = NamedScene::make("b");
    director()->replaceScene(a.get());
    director()->replaceScene(b.get());
    EXPECT_EQ(director()->getRunningScene(), scene());
    step();
    EXPECT_EQ(director()->getRunningScene(), b.get());
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter b", "entered b"}));
    EXPECT_FALSE(a->isRunning());
    g_log.clear();
    director()->replaceScene(a.get());
    step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"exiting b", "exit b", "cleanup b", "enter a", "entered a"}));
}

TEST_F(DirectorTest, FadeTransitionTimingLifecycleAndDroppedInput) {
    ze::RefPtr<NamedScene> a = NamedScene::make("a");
    director()->replaceScene(a.get());
    step();
    g_log.clear();
    int touches = 0;
    auto* l = ze::EventListenerTouchOneByOne::create();
    // Returning false refuses the touch, so the counter sees beginnings only.
    l->onTouchBegan = [&](ze::Touch*, ze::Event*) { ++touches; return false; };
    ze::EventDispatcher::getInstance()->addEventListenerWithFixedPriority(l, 1);

    ze::RefPtr<NamedScene> b = NamedScene::make("b");
    auto* fade = ze::TransitionFade::create(1.0f, b.get(), ze::Color3B::WHITE);
    director()->replaceScene(fade);
    step();
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_EQ(g_log, (std::vector<std::string>{"exiting a", "enter b"}));
    EXPECT_EQ(ze::TransitionFade::overlayOpacity(0.5f), 255);
    // The overlay is opaque at the middle of the fade; a quarter of the way gives 127.5, which is
    // rounded up to 128.
    EXPECT_EQ(ze::TransitionFade::overlayOpacity(0.25f), 128);

    down(0, 5, 5);
    step(60);  // the zero first step plus 59 frames: not there yet
    EXPECT_TRUE(director()->isInTransition());
    step();
    EXPECT_EQ(director()->getRunningScene(), b.get());
    EXPECT_EQ(g_log, (std::vector<std::string>{"exiting a", "enter b", "exit a", "cleanup a", "entered b"}));
    EXPECT_EQ(touches, 0);
    down(1, 5, 5);
    step();
    EXPECT_EQ(touches, 1);
}

// A zero duration still takes one frame to start and one to finish, and the incoming scene must be
// left at full scale.
TEST_F(DirectorTest, ZeroSecondTransitionEndsInTheFrameAfterItStarts) {
    ze::RefPtr<NamedScene> b = NamedScene::make("b");
    director()->replaceScene(ze::TransitionShrinkGrow::create(0, b.get()));
    step();
    EXPECT_TRUE(director()->isInTransition());
    step();
    EXPECT_EQ(director()->getRunningScene(), b.get());
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
}

TEST_F(DirectorTest, PauseStopsTheSchedulerButNotInputOrTasks) {
    std::vector<float> dts;
    scene()->schedule([&](float dt) { dts.push_back(dt); }, "t");
    int tasks = 0, touches = 0;
    auto* l = ze::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](ze::Touch*, ze::Event*) { ++touches; return false; };
    ze::EventDispatcher::getInstance()->addEventListenerWithFixedPriority(l, 1);
    step();
    director()->pause();
    ze::runOnRenderThread([&] { ++tasks; });
    down(0, 1, 1);
    step(10);
    EXPECT_EQ(dts.size(), 1u);
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(touches, 1);
    director()->resume();
    step(2);
    // Stops the test here on a wrong count, because the next lines index the vector.
    ASSERT_EQ(dts.size(), 3u);
    EXPECT_FLOAT_EQ(dts[1], 0.0f);  // the paused time reaches no dt
    EXPECT_NEAR(dts[2], 1.0f / 60, 1e-4);
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFramesAndEndStopsTheLoop) {
    uint64_t frames = director()->getTotalFrames();
    director()->stopAnimation();
    step(5);
    EXPECT_EQ(director()->getTotalFrames(), frames);
    director()->startAnimation();
    step();
    EXPECT_EQ(director()->getTotalFrames(), frames + 1);
    // Ending is noticed at the next step, which runs no further frame: the total stays at the one
    // counted after the restart.
    director()->end();
    step();
    EXPECT_TRUE(director()->hasEnded());
    EXPECT_EQ(director()->getTotalFrames(), frames + 1);
}

} // namespace
