#pragma once
// The shell's tests: the UI kit's fixture (the engine drawing on the generated
// resources, a manual clock, the desktop platform side, a running empty
// scene) with the loading state back to idle and the platform bridge started,
// as the launch starts it. Helpers run scenes by number through the registry,
// step until a condition holds, and read the activity record.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/QXLayerJsonPreload.h"
#include "shell/Loading.h"
#include "shell/PBase.h"
#include "shell/core/PLoader.h"
#include "tests/ui-kit/UiKitFixture.h"

namespace zt {

class ShellTest : public UiKitTest {
protected:
    explicit ShellTest(int frameWidth = 1363, int frameHeight = 768) : UiKitTest(frameWidth, frameHeight) {}

    void SetUp() override {
        Loading::resetState();
        UiKitTest::SetUp();
        QXUtils::start();
        activity_.clear();
    }

    void TearDown() override {
        // The scenes leave while the platform side is still there.
        if (ze::Scene* empty = ze::Scene::create()) director()->replaceScene(empty);
        step();
        Loading::resetState();
        UiKitTest::TearDown();
    }

    ze::Director* director() { return ze::Director::getInstance(); }

    // Frames as the headless host steps them: before each, the preloader's
    // workers finish what is queued, so what a preload brings arrives in the
    // same frame however fast the machine (and whatever an earlier test of
    // the same program left queued).
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            if (QXLayerJsonPreload* preloader = QXLayerJsonPreload::getInstanceIfMade()) preloader->waitForWorkersIdle();
            director()->stepFrames(1);
        }
    }

    // The registered scene of the number, running from the next frame (its
    // entrance done).
    PBase* runScene(GameNumber number) {
        PLoader* record = PLoader::getLoader(number);
        EXPECT_NE(record, nullptr) << number;
        if (!record) return nullptr;
        ze::Scene* scene = record->getCreateSceneSelector()(nullptr);
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        director()->replaceScene(scene);
        step();
        return PBase::getRunningBase();
    }

    // The first child of the running scene, or null.
    ze::Node* runningLayer() {
        ze::Scene* scene = director()->getRunningScene();
        return scene && scene->getChildrenCount() > 0 ? scene->getChildren()[0] : nullptr;
    }

    // Steps frames until the condition holds, at most `seconds` of virtual
    // time; the milliseconds since the test's origin when it held, or -1.
    int64_t stepUntil(const std::function<bool()>& condition, double seconds) {
        const int frames = static_cast<int>(seconds * 60) + 2;
        for (int i = 0; i <= frames; ++i) {
            if (condition()) return sinceOrigin();
            step();
        }
        return -1;
    }

    // The world centre of a node's content.
    static ze::Vec2 centreOf(ze::Node* node) {
        const ze::Size size = node->getContentSize();
        return node->convertToWorldSpace(ze::Vec2(size.width / 2, size.height / 2));
    }
    // A tap at that centre.
    void tapNode(ze::Node* node) {
        ASSERT_NE(node, nullptr);
        const ze::Vec2 at = centreOf(node);
        tap(at.x, at.y);
    }

    // stepUntil, answering the milliseconds since `startMs` (or -1).
    int64_t stepUntilSince(const std::function<bool()>& condition, int64_t startMs, double seconds) {
        const int64_t at = stepUntil(condition, seconds);
        return at < 0 ? -1 : at - startMs;
    }

    // Activity texts of a kind since the last clear.
    bool hasActivity(const std::string& kind, const std::string& text) const {
        const std::vector<std::string> lines = activity(kind);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    int countActivity(const std::string& kind, const std::string& text) const {
        const std::vector<std::string> lines = activity(kind);
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    // The platform calls of an action, as the activity record writes them.
    std::vector<std::string> platformCalls(int action) const {
        std::vector<std::string> out;
        const std::string prefix = " " + std::to_string(action) + " ";
        for (const std::string& line : activity("platform")) {
            const size_t space = line.find(' ');
            if (space != std::string::npos && line.compare(space, prefix.size(), prefix) == 0) out.push_back(line);
        }
        return out;
    }
};

} // namespace zt
