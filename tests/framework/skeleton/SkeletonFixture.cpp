/*
 * Builds the hero skeleton on disk before each test and lets go of it afterwards. SetUp writes the
 * JSON and atlas texts into the temporary folder, keeps their paths in json_ and atlas_, then
 * paints the page image and saves it beside them under the name the atlas gives. TearDown empties
 * the skeleton cache and the texture registry before the base fixture ends. runTogether needs no
 * fixture state: it holds its threads at a gate and opens it for all at once.
 */
#include "tests/framework/skeleton/SkeletonFixture.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/render/Image.h"
#include "engine/render/TextureRegistry.h"
#include "framework/QXSkeletonDataCache.h"

namespace zt {

// The "glove" attachment has the path "hat", so it shows the hat's region squeezed into a 4 x 4
// box.
const char* const kHeroJson = R"({
  "skeleton": {"width": 32, "height": 32},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "x": 0, "y": 16},
    {"name": "hand", "parent": "body", "x": 10, "y": 0}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "hat", "bone": "body", "attachment": "hat"},
    {"name": "glove", "bone": "hand"}
  ],
  "skins": {"default": {
    "body": {"body": {"width": 16, "height": 16}},
    "hat": {"hat": {"y": 12, "width": 16, "height": 8}},
    "glove": {"glove": {"path": "hat", "width": 4, "height": 4}}
  }},
  "events": {"step": {"string": "left"}},
  "animations": {
    "idle": {"bones": {"hand": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}},
    "walk": {
      "bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 20, "y": 0}]}},
      "events": [{"time": 0.25, "name": "step", "string": "left"}, {"time": 0.5, "name": "step", "string": "right"}]
    },
    "jump": {"bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.25, "x": 0, "y": 10}]}}}
  }
})";

// SetUp must save the page under the name on the second line, in the same folder.
const char* const kHeroAtlas =
    "\n"
    "hero.png\n"
    "format: RGBA8888\n"
    "filter: Nearest,Nearest\n"
    "repeat: none\n"
    "body\n"
    "  rotate: false\n"
    "  xy: 0, 0\n"
    "  size: 16, 16\n"
    "  orig: 16, 16\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "hat\n"
    "  rotate: false\n"
    "  xy: 16, 0\n"
    "  size: 16, 8\n"
    "  orig: 16, 8\n"
    "  offset: 0, 0\n"
    "  index: -1\n";

void SkeletonTest::SetUp() {
    RenderFixture::SetUp();
    json_ = dir_.write("hero.json", kHeroJson);
    atlas_ = dir_.write("hero.atlas", kHeroAtlas);
    // The page: green left half, blue right half.
    ze::RefPtr<ze::Image> page = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    page->initWithSize(32, 16, false);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // Four bytes per pixel, rows without padding: pixel (16, 0) starts at byte 64 and is
            // the first blue one.
            uint8_t* p = page->getData() + (y * 32 + x) * 4;
            p[0] = 0;
            p[1] = x < 16 ? 255 : 0;
            p[2] = x < 16 ? 0 : 255;
            p[3] = 255;
        }
    ASSERT_TRUE(page->saveToFile(dir_.file("hero.png")));
}

void SkeletonTest::TearDown() {
    // Cached skeletons hold page textures: they go before the GL context.
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    ze::TextureRegistry::getInstance()->clear();
    RenderFixture::TearDown();
}

std::string SkeletonTest::writePng(const std::string& name, int w, int h, const ze::Color4B& color) {
    std::string path = dir_.file(name);
    // EXPECT, because ASSERT cannot be used in a function that returns a value; the path is
    // returned even when saving fails.
    EXPECT_TRUE(solidImage(w, h, color)->saveToFile(path));
    return path;
}

void runTogether(const std::vector<std::function<void()>>& work) {
    std::mutex m;
    std::condition_variable go;
    bool started = false;
    std::vector<std::thread> threads;
    // fn is captured by copy since the loop's reference ends with each pass; the rest, captured by
    // reference, outlives the threads because they are joined below.
    for (const auto& fn : work)
        threads.emplace_back([&, fn] {
            {
                std::unique_lock<std::mutex> lock(m);
                // A thread that arrives after the notification finds started already true and does
                // not sleep.
                go.wait(lock, [&] { return started; });
            }
            // The lock is released by now, otherwise the functions would run one after another.
            fn();
        });
    {
        std::lock_guard<std::mutex> lock(m);
        started = true;
    }
    go.notify_all();
    for (std::thread& t : threads) t.join();
}

} // namespace zt
