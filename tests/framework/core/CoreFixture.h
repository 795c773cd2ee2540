#pragma once
// A running engine with headless drawing on a manual clock, a temporary
// resource root with small generated images, and touch injection in world
// coordinates. Frames are stepped by the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "tests/support/TempDir.h"
#include "tests/support/ImageCheck.h"

namespace ze {
class Image;
}

namespace zt {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a w x h PNG of one colour under the resource root.
    void writePng(const std::string& name, int w, int h, const ze::Color4B& color);
    std::string resourcePath(const std::string& name) const { return dir_.file("res/" + name); }

    ze::Scene* scene() { return scene_.get(); }
    void step(int frames = 1);
    // Runs frames until the clock has moved on by at least seconds.
    void runFor(double seconds);
    // Moves the clock so that the next stepped frame runs at exactly ms after
    // the test's time origin (never backwards).
    void frameAt(int64_t ms);
    int64_t originMs() const { return originMicros_ / 1000; }

    void down(int id, float x, float y);
    void move(int id, float x, float y);
    void up(int id, float x, float y);
    void cancel(int id, float x, float y);
    // Down in one frame, up in the next.
    void tap(float x, float y, int id = 0);

    // The screen as drawn by the last frame; the pixel at frame-buffer (x, y)
    // counted from the bottom left (world points when the frame is the design size).
    ze::Color4B screenPixel(float x, float y);

    // The frame in pixels (set before SetUp); the design size stays 1363 x 768.
    int frameWidth_ = 1363, frameHeight_ = 768;
    zt::TempDir dir_;
    ze::ManualClock clock_;
    ze::RefPtr<ze::Scene> scene_;
    int64_t originMicros_ = 0;
};

} // namespace zt
