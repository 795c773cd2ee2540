#pragma once
// The engine on a manual clock with the desktop platform side installed, a
// running empty scene and a fresh data folder. Frames are stepped by the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/QXUtils.h"
#include "platform/DesktopPlatform.h"
#include "tests/support/TempDir.h"

namespace zt {

class PlatformFixture : public ::testing::Test {
protected:
    // Drawing is off unless a test needs pictures.
    explicit PlatformFixture(bool drawing = false, int frameWidth = 1363, int frameHeight = 768)
        : drawing_(drawing), frameWidth_(frameWidth), frameHeight_(frameHeight) {}

    void SetUp() override { launch(); }

    void TearDown() override {
        QXUtils::releaseLastScreenShot();
        platform_.uninstall();
        QXUtils::resetPlatformState();
        QXUtils::resetSoundState();
        ze::Engine::shutdown();
    }

    // Starts the engine over the same data folder (a new launch of the app).
    void launch() {
        ze::EngineConfig config;
        config.clock = &clock_;
        config.drawing = drawing_;
        config.frameWidth = frameWidth_;
        config.frameHeight = frameHeight_;
        config.searchPaths = {dir_.path() + "/"};
        config.writablePath = dir_.file("data");
        ASSERT_TRUE(ze::Engine::start(config));
        QXUtils::resetPlatformState();
        QXUtils::resetSoundState();
        platform_.install();
        scene_ = ze::Scene::create();
        ze::Director::getInstance()->runWithScene(scene_);
        step();
    }

    void relaunch() {
        TearDown();
        launch();
    }

    void step(int frames = 1) { ze::Director::getInstance()->stepFrames(frames); }

    // The calls made since the last clearCalls(), as activity lines.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& call : platform_.calls()) out.push_back(zoo::platform::describeCall(call));
        return out;
    }

    ze::ManualClock clock_;
    TempDir dir_;
    zoo::platform::DesktopPlatform platform_;
    ze::Scene* scene_ = nullptr;
    bool drawing_;
    int frameWidth_, frameHeight_;
};

} // namespace zt
