#pragma once
// A running scene on a manual clock, with touch and key injection in world
// coordinates. Frames are stepped by the test.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace zt {

// Brings the scene singletons back to their start state.
inline void resetSceneSingletons() {
    ze::Director::getInstance()->reset();
    ze::ActionManager::getInstance()->reset();
    ze::Scheduler::getInstance()->reset();
    ze::Scheduler::getInstance()->setActionPass([](float dt) { ze::ActionManager::getInstance()->update(dt); });
    ze::EventDispatcher::getInstance()->reset();
    ze::AutoreleasePool::framePool().clear();
}

// Queues a touch phase at a world point; dispatched at the next frame.
inline void injectTouch(ze::TouchPhase phase, int id, float x, float y) {
    ze::Vec2 view = ze::Director::getInstance()->convertToUI(ze::Vec2(x, y));
    ze::EventDispatcher::getInstance()->queueTouches(phase, {{id, view.x, view.y}});
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_unique<ze::ManualClock>();
        ze::installClock(clock_.get());
        resetSceneSingletons();
        scene_ = ze::Scene::create();
        director()->runWithScene(scene_.get());
        director()->stepFrame();
    }

    void TearDown() override {
        scene_ = nullptr;
        resetSceneSingletons();
        ze::installClock(nullptr);
    }

    ze::Director* director() { return ze::Director::getInstance(); }
    ze::Scene* scene() { return scene_.get(); }
    void step(int frames = 1) { director()->stepFrames(frames); }

    // Touch injection in world coordinates; dispatched at the next frame.
    void touch(ze::TouchPhase phase, int id, float x, float y) { injectTouch(phase, id, x, y); }
    void down(int id, float x, float y) { touch(ze::TouchPhase::Began, id, x, y); }
    void move(int id, float x, float y) { touch(ze::TouchPhase::Moved, id, x, y); }
    void up(int id, float x, float y) { touch(ze::TouchPhase::Ended, id, x, y); }
    void tap(float x, float y) {
        down(0, x, y);
        step();
        up(0, x, y);
        step();
    }

    std::unique_ptr<ze::ManualClock> clock_;
    ze::RefPtr<ze::Scene> scene_;
};

} // namespace zt
