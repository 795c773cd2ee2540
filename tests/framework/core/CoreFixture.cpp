/*
 * Each test gets a freshly started engine that draws frames only when the test steps them. SetUp
 * starts the engine on the fixture's own clock and temporary folder, shows an empty scene, runs
 * one frame and then fixes the time origin that frameAt counts from. A test injects touches, steps
 * frames so that they take effect, and reads the drawn result back with screenPixel. TearDown lets
 * go of the scene before the engine shuts down.
 */
#include "tests/framework/core/CoreFixture.h"

#include <cstdlib>

#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "framework/QXBase.h"
#include "tests/support/SceneFixture.h"

namespace zt {

void CoreTest::SetUp() {
    writePng("base/none.png", 2, 2, ze::Color4B(255, 255, 255, 255));
    ze::EngineConfig config;
    config.clock = &clock_;
    config.frameWidth = frameWidth_;
    config.frameHeight = frameHeight_;
    config.searchPaths = {dir_.path() + "/res"};
    config.writablePath = dir_.file("writable");
    ASSERT_TRUE(ze::Engine::start(config));
    // This id is static, so a drag left open by one test would carry over into the next.
    QXBase::globalMovingTouchId = -1;
    scene_ = ze::Scene::create();
    ze::Director::getInstance()->runWithScene(scene_.get());
    step();
    // A whole second ahead of the clock, on a millisecond boundary.
    originMicros_ = (clock_.nowMicros() / 1000 + 1000) * 1000;
}

void CoreTest::TearDown() {
    scene_ = nullptr;
    ze::Engine::shutdown();
    QXBase::globalMovingTouchId = -1;
}

void CoreTest::writePng(const std::string& name, int w, int h, const ze::Color4B& color) {
    auto image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    image->initWithSize(w, h, false);
    uint8_t* p = image->getData();
    for (int i = 0; i < w * h; ++i, p += 4) {
        p[0] = color.r;
        p[1] = color.g;
        p[2] = color.b;
        p[3] = color.a;
    }
    dir_.write("res/" + name, "");  // makes the folders
    ASSERT_TRUE(image->saveToFile(resourcePath(name)));
}

void CoreTest::step(int frames) { ze::Director::getInstance()->stepFrames(frames); }

void CoreTest::runFor(double seconds) { ze::Director::getInstance()->runFor(seconds); }

void CoreTest::frameAt(int64_t ms) {
    const int64_t target = originMicros_ + ms * 1000;
    const int64_t interval = static_cast<int64_t>(ze::Director::getInstance()->getAnimationInterval() * 1e6 + 0.5);
    // The next stepped frame adds one interval itself, so the clock stops that much short of the
    // target. At 1/60 s the interval rounds to 16667 microseconds. A target already less than one
    // interval ahead leaves the clock alone.
    if (target - interval > clock_.nowMicros()) clock_.setMicros(target - interval);
}

void CoreTest::down(int id, float x, float y) { zt::injectTouch(ze::TouchPhase::Began, id, x, y); }
void CoreTest::move(int id, float x, float y) { zt::injectTouch(ze::TouchPhase::Moved, id, x, y); }
void CoreTest::up(int id, float x, float y) { zt::injectTouch(ze::TouchPhase::Ended, id, x, y); }
void CoreTest::cancel(int id, float x, float y) { zt::injectTouch(ze::TouchPhase::Cancelled, id, x, y); }

void CoreTest::tap(float x, float y, int id) {
    down(id, x, y);
    step();
    up(id, x, y);
    step();
}

ze::Color4B CoreTest::screenPixel(float x, float y) {
    auto image = ze::RefPtr<ze::Image>(ze::RenderSystem::readScreen());
    if (!image) return ze::Color4B(0, 0, 0, 0);
    // Image rows run from the top while y counts from the bottom: with a height of 768, y 150 is
    // row 617.
    const int px = static_cast<int>(x), py = image->getHeight() - 1 - static_cast<int>(y);
    const uint8_t* p = image->getData() + (static_cast<size_t>(py) * image->getWidth() + px) * 4;
    return ze::Color4B(p[0], p[1], p[2], p[3]);
}

} // namespace zt
