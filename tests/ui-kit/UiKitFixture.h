#pragma once
// The UI kit's tests: the game fixture (the engine on the generated resources,
// a manual clock, the shell's state and the toolbars' shared key state reset)
// with a running empty scene and the desktop platform side installed. Frames
// are drawn (pictures load only with a GL context), at the design size unless
// a test asks for a smaller frame (which keeps golden images small). Keys are
// dispatched at once at the clock's time.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "framework/QXBase.h"
#include "platform/DesktopPlatform.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SceneFixture.h"
#include "ui-kit/KVToolbar.h"

namespace zt {

class UiKitTest : public GameTest {
protected:
    explicit UiKitTest(int frameWidth = 1363, int frameHeight = 768)
        : frameWidth_(frameWidth), frameHeight_(frameHeight) {}

    void SetUp() override {
        resetShellSingletons();
        KVToolbar::resetKeyState();
        QXBase::globalMovingTouchId = -1;
        ze::EngineConfig config;
        config.drawing = true;
        config.frameWidth = frameWidth_;
        config.frameHeight = frameHeight_;
        config.searchPaths = {ZOO_GAME_RESOURCES};
        config.writablePath = data_.path();
        config.clock = &clock_;
        ASSERT_TRUE(ze::Engine::start(config));
        ze::setActivitySink(
            [this](const std::string& kind, const std::string& text) { activity_.push_back(kind + " " + text); });
        QXUtils::resetPlatformState();
        platform_.install();
        scene_ = ze::Scene::create();
        ze::Director::getInstance()->runWithScene(scene_.get());
        step();
        originMs_ = QXUtils::millisecond() + 1000;
    }

    void TearDown() override {
        scene_ = nullptr;
        QXUtils::releaseLastScreenShot();
        platform_.uninstall();
        QXUtils::resetPlatformState();
        KVToolbar::resetKeyState();
        QXBase::globalMovingTouchId = -1;
        GameTest::TearDown();
    }

    ze::Scene* scene() { return scene_.get(); }

    // The clock at ms after the test's time origin (never backwards); the next
    // stepped frame runs one frame later.
    void at(int64_t ms) {
        const int64_t target = (originMs_ + ms) * 1000;
        if (target > clock_.nowMicros()) clock_.setMicros(target);
    }
    // Milliseconds since the test's time origin.
    int64_t sinceOrigin() const { return QXUtils::millisecond() - originMs_; }

    // A key released now, dispatched at once.
    void release(ze::KeyCode key) {
        ze::EventKeyboard event(key, false);
        ze::EventDispatcher::getInstance()->dispatchEvent(&event);
    }
    void backKey() { release(ze::KeyCode::Back); }

    // A tap at a world point over two frames.
    void tap(float x, float y) {
        injectTouch(ze::TouchPhase::Began, 0, x, y);
        step();
        injectTouch(ze::TouchPhase::Ended, 0, x, y);
        step();
    }

    int frameWidth_, frameHeight_;
    zoo::platform::DesktopPlatform platform_;
    ze::RefPtr<ze::Scene> scene_;
    int64_t originMs_ = 0;
};

} // namespace zt
