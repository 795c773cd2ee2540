#pragma once
// The engine started on the generated resource tree (<build>/resources) with a
// fresh data folder, a manual clock that the frame step advances, no drawing
// (headless drawing when a fixture asks for it) and the null audio output, and
// the shell's process-wide state brought back to a launch's: the sound
// controller's channels, the sound layer, the progress keeper's members and the
// language setting. The activity record is collected.
//
// The test target defines ZOO_GAME_RESOURCES (the resource tree) and links the
// shell libraries.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Activity.h"
#include "engine/base/Clock.h"
#include "engine/data/UserDefault.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "framework/QXUtils.h"
#include "shell/core/Common.h"
#include "shell/core/ConfigLanguageSetting.h"
#include "shell/core/GameManager.h"
#include "tests/support/TempDir.h"

namespace zt {

// The shell's state as at a launch; the persisted store is left alone.
inline void resetShellSingletons() {
    Common::sound.reset();
    QXUtils::resetSoundState();
    GameManager::getInstance()->resetMembers();
    ConfigLanguageSetting::release();
}

class GameTest : public ::testing::Test {
protected:
    // Drawing is off unless a test reads pixels back.
    explicit GameTest(bool drawing = false) : drawing_(drawing) {}

    void SetUp() override {
        resetShellSingletons();
        startEngine();
    }

    void TearDown() override {
        ze::setActivitySink(nullptr);
        ze::Engine::shutdown();
        resetShellSingletons();
    }

    // Starts the engine again over the same data folder, as a new run in the same
    // process would (the store is read from its file again).
    void startEngine() {
        ze::EngineConfig config;
        config.drawing = drawing_;
        config.searchPaths = {ZOO_GAME_RESOURCES};
        config.writablePath = data_.path();
        config.clock = &clock_;
        ze::Engine::start(config);
        ze::setActivitySink([this](const std::string& kind, const std::string& text) {
            activity_.push_back(kind + " " + text);
        });
    }

    // A first launch after installation: no store file, the shell's state reset.
    void freshInstall() {
        ze::Engine::shutdown();
        std::filesystem::remove(data_.file(ze::UserDefault::kFileName));
        resetShellSingletons();
        startEngine();
    }

    void step(int frames = 1) { ze::Director::getInstance()->stepFrames(frames); }
    // Frames of 1/60 s until at least the given time has passed.
    void runFor(double seconds) { ze::Director::getInstance()->runFor(seconds); }

    // The activity lines of one kind ("sound", "store", ...), texts only.
    std::vector<std::string> activity(const std::string& kind) const {
        std::vector<std::string> out;
        for (const std::string& line : activity_)
            if (line.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(line.substr(kind.size() + 1));
        return out;
    }

    bool drawing_;
    ze::ManualClock clock_;
    TempDir data_;
    std::vector<std::string> activity_;
};

} // namespace zt
