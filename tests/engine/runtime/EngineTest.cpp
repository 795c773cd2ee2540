/*
 * Starts and shuts down the engine twice over one writable folder, then once over another, and
 * checks what survives. The counter "runs" is flushed before each shutdown in the loop, so the
 * first run reads 0 and the second reads 1, while the search paths and the running scene are gone
 * once the engine stops. One manual clock serves the three starts.
 */
#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/Actions.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Engine, RestartsWithFreshStateAndKeepsWhatWasFlushed) {
    zt::TempDir first, second;
    ze::ManualClock clock;
    for (int run = 0; run < 2; ++run) {
        ze::EngineConfig config;
        config.clock = &clock;
        config.searchPaths = {first.path()};
        config.writablePath = first.path();
        ASSERT_TRUE(ze::Engine::start(config));
        EXPECT_TRUE(ze::RenderSystem::isRunning());
        auto* store = ze::UserDefault::getInstance();
        EXPECT_EQ(store->getIntegerForKey("runs", 0), run);
        store->setIntegerForKey("runs", run + 1);
        store->flush();

        ze::Scene* scene = ze::Scene::create();
        ze::Node* n = ze::Node::create();
        scene->addChild(n);
        n->runAction(ze::MoveBy::create(0.5f, {100, 0}));
        ze::Director::getInstance()->runWithScene(scene);
        // Twice the 0.5 s of the move, so its exact end position is due.
        ze::Director::getInstance()->runFor(1.0);
        EXPECT_EQ(n->getPosition(), ze::Vec2(100, 0));
        ze::Engine::shutdown();
        EXPECT_FALSE(ze::RenderSystem::isRunning());
        EXPECT_TRUE(ze::FileUtils::getInstance()->getSearchPaths().empty());
        EXPECT_EQ(ze::Director::getInstance()->getRunningScene(), nullptr);
    }

    ze::EngineConfig other;
    other.clock = &clock;
    other.drawing = false;
    other.writablePath = second.path();
    ze::Engine::start(other);
    // The counter stands at 2 in the first folder, so 0 here shows that the store follows
    // writablePath.
    EXPECT_EQ(ze::UserDefault::getInstance()->getIntegerForKey("runs", 0), 0);
    ze::Engine::shutdown();
}

} // namespace
