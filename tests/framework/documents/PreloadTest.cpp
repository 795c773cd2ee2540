// The threaded preloader: what a document scan finds, the order of the
// notifications and callbacks, nested documents, missing and broken files,
// nesting cycles, skeletons parsed into the cache. The workers are real
// threads: tests step frames until the expected notifications arrive (with a
// wall-clock bound) and check orders and contents, never frame counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/Atlas.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXSkeletonDataCache.h"
#include "tests/framework/documents/DocumentFixture.h"

namespace {

class PreloadTest : public zt::DocumentTest {
protected:
    void SetUp() override {
        zt::DocumentTest::SetUp();
        preloader_ = ze::RefPtr<QXLayerJsonPreload>::adopt(new QXLayerJsonPreload(2));
        auto* events = ze::EventDispatcher::getInstance();
        events->addCustomEventListener(QXLayerJsonPreload::kStartNotification, [this](ze::EventCustom* e) {
            log_.push_back("start " + name(e->getUserData()));
        });
        events->addCustomEventListener(QXLayerJsonPreload::kCompleteNotification, [this](ze::EventCustom* e) {
            log_.push_back("complete " + name(e->getUserData()));
            ++completes_;
        });
    }

    void TearDown() override {
        preloader_ = nullptr;
        zt::DocumentTest::TearDown();
    }

    // User data of the requests: pointers to names.
    static std::string name(void* data) { return data ? *static_cast<std::string*>(data) : "-"; }

    QXPreloadCallback callbackLogging() {
        return [this](const std::string& path, void* data) { log_.push_back("callback " + name(data) + " " + path); };
    }

    // Steps frames until `count` complete notifications have arrived; false
    // when they do not within ten seconds.
    bool runUntilCompletes(int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (completes_ < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    ze::RefPtr<QXLayerJsonPreload> preloader_;
    std::vector<std::string> log_;
    int completes_ = 0;
    std::string parent_ = "parent", second_ = "second";
};

std::unique_ptr<PreloadJsonResourceInfo> scan(const std::string& path) {
    auto info = std::make_unique<PreloadJsonResourceInfo>();
    info->owner = std::make_unique<PreloadInfo>();
    info->owner->documentPath = path;
    QXLayerJsonPreload::parseJson(info.get());
    return info;
}

TEST_F(PreloadTest, ScanOfALayout2Document) {
    ZT_REQUIRE_FIXTURES();
    auto info = scan("fixtures/json/layout2_all.json");
    auto has = [&](const std::string& image) { return info->images.count("fixtures/images/" + image) > 0; };
    EXPECT_TRUE(has("spot.png"));
    EXPECT_TRUE(has("photo.png"));
    EXPECT_TRUE(has("ok.png"));
    EXPECT_TRUE(has("ok_down.png"));
    EXPECT_TRUE(has("backdrop.png"));     // a layer's background
    EXPECT_TRUE(has("twin_b.png"));       // a texture key frame
    EXPECT_TRUE(has("under.png"));        // below a node of unknown kind
    EXPECT_FALSE(has("missing.png"));     // not on disk: never queued
    EXPECT_FALSE(has("editor.png"));      // "EditorOnly": skipped with its subtree
    EXPECT_FALSE(has("x.png"));
    EXPECT_FALSE(has("layout.png"));      // "LayoutOnly" likewise
    EXPECT_FALSE(has("y.png"));
    EXPECT_EQ(info->images.count("fonts/num.png"), 1u);  // the bitmap font's page
    EXPECT_EQ(info->images.count("fixtures/skeleton/tiny/tiny.png"), 1u);
    // The gap atlas's first page has no empty line before it: not preloaded.
    EXPECT_EQ(info->images.count("fixtures/skeleton/gap/gap.png"), 0u);
    EXPECT_EQ(info->images.count("fixtures/skeleton/gap/gap2.png"), 1u);
    EXPECT_EQ(info->skeletons.at("fixtures/skeleton/tiny/tiny.json"), "fixtures/skeleton/tiny/tiny.atlas");
    EXPECT_EQ(info->skeletons.count("fixtures/skeleton/gap/gap.json"), 1u);
    EXPECT_EQ(info->skeletons.count("fixtures/skeleton/missing/missing.json"), 1u);
    EXPECT_EQ(info->nestedDocuments, std::set<std::string>{"fixtures/json/nested_inner.json"});
    EXPECT_FALSE(info->done);
}

TEST_F(PreloadTest, ScanOfLayout1Documents) {
    ZT_REQUIRE_FIXTURES();
    auto all = scan("fixtures/json/layout1_all.json");
    EXPECT_EQ(all->images.count("fixtures/images/pic1.png"), 1u);
    EXPECT_EQ(all->images.count("fixtures/images/btn1_off.png"), 1u);
    EXPECT_EQ(all->images.count("fonts/num.png"), 1u);
    EXPECT_EQ(all->skeletons.count("fixtures/skeleton/tiny/tiny.json"), 1u);
    // Sprite-sheet mode: the sheet's image, the skeleton, nothing else.
    auto sheet = scan("fixtures/json/layout1_sheet.json");
    EXPECT_EQ(sheet->images, std::set<std::string>({"fixtures/json/sheet.png", "fixtures/skeleton/tiny/tiny.png"}));
    EXPECT_EQ(sheet->skeletons.size(), 1u);
}

TEST_F(PreloadTest, AtlasPagesFollowAnEmptyLine) {
    writeFile("atlas/p1.png", "x");
    writeFile("atlas/p2.png", "x");
    writeFile("atlas/p3.png", "x");
    writeFile("atlas/p4.png", "x");
    writeFile("atlas/gap.atlas", "p1.png\nformat: RGBA8888\nr\n  xy: 0, 0\n\r\np2.png\r\nsize: 2, 2\n\np3.png\n\n"
                                 "missing.png\n\np4.png");
    PreloadJsonResourceInfo info;
    EXPECT_TRUE(QXLayerJsonPreload::parseAtlasFile("atlas/gap.atlas", &info));
    // p1 opens the file without an empty line before it; p4 has no line break.
    EXPECT_EQ(info.images, std::set<std::string>({"atlas/p2.png", "atlas/p3.png"}));
    EXPECT_TRUE(QXLayerJsonPreload::parseAtlasFile("atlas/none.atlas", &info));
}

TEST_F(PreloadTest, DeepTreesAreCutInTheScanToo) {
    std::string tree, close;
    for (int i = 0; i < 5000; ++i) {
        tree += R"({"ctype": "SpriteObjectData", "Name": "s", "FileData": {"Path": "base/none.png"}, "Children": [)";
        close += "]}";
    }
    writeFile("pre/deep.json", R"({"Content": {"Content": {"ObjectData": )" + tree + close + "}}}");
    auto info = scan("pre/deep.json");
    EXPECT_EQ(info->images.size(), 1u);
}

TEST_F(PreloadTest, ADocumentWithNothingToLoadCompletesOnALaterFrame) {
    writeFile("pre/plain.json", R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData", "Name": "r",
        "Children": [{"ctype": "LayerObjectData", "Name": "l"}]}}}})");
    preloader_->asyncPreload("pre/plain.json", &parent_, callbackLogging());
    EXPECT_EQ(log_, std::vector<std::string>{"start parent"});
    EXPECT_EQ(preloader_->getTaskCount(), 1);
    ASSERT_TRUE(runUntilCompletes(1));
    EXPECT_EQ(log_, std::vector<std::string>({"start parent", "callback parent pre/plain.json", "complete parent"}));
    EXPECT_EQ(preloader_->getTaskCount(), 0);
}

TEST_F(PreloadTest, NestedDocumentsSkeletonsAndMissingFiles) {
    ZT_REQUIRE_FIXTURES();
    ze::LogCapture capture;
    preloader_->asyncPreload("fixtures/json/layout2_all.json", &parent_, callbackLogging());
    ASSERT_TRUE(runUntilCompletes(2));
    // The nested document is a request of its own, started before the parent
    // completes; the parent's callback comes right before its notification.
    ASSERT_EQ(log_.size(), 5u);
    EXPECT_EQ(log_[0], "start parent");
    EXPECT_EQ(log_[1], "start -");
    const std::vector<std::string> parentEnd = {"callback parent fixtures/json/layout2_all.json", "complete parent"};
    auto parentCallback = std::find(log_.begin(), log_.end(), parentEnd[0]);
    ASSERT_NE(parentCallback, log_.end());
    EXPECT_EQ(*(parentCallback + 1), parentEnd[1]);
    EXPECT_NE(std::find(log_.begin(), log_.end(), "complete -"), log_.end());

    // Images that exist are in the texture cache; the skeletons that parse are
    // in the skeleton cache; the missing one is logged and left out.
    ze::TextureCache* textures = ze::TextureCache::getInstance();
    EXPECT_NE(textures->getTextureForKey("fixtures/images/spot.png"), nullptr);
    EXPECT_NE(textures->getTextureForKey("fixtures/images/inner.png"), nullptr);  // from the nested document
    QXSkeletonDataCache* cache = QXSkeletonDataCache::getInstance();
    EXPECT_NE(cache->getSkeletonData("fixtures/skeleton/tiny/tiny.json"), nullptr);
    EXPECT_EQ(cache->getSkeletonData("fixtures/skeleton/missing/missing.json"), nullptr);
    EXPECT_TRUE(capture.contains("missing"));
    // The page a worker could not find loaded (the gap atlas's unlisted first
    // page) was loaded on the render thread before the request completed.
    QXSkeletonData* gap = cache->getSkeletonData("fixtures/skeleton/gap/gap.json");
    ASSERT_NE(gap, nullptr);
    EXPECT_TRUE(gap->getAtlas()->isResolved());
    EXPECT_EQ(preloader_->getTaskCount(), 0);
}

TEST_F(PreloadTest, TheSkeletonsOfADocumentAreOneTask) {
    ZT_REQUIRE_FIXTURES();
    // Three skeletons, parsed side by side by the two workers: the request is
    // one task throughout, and all of them are in the cache at its callback.
    writeFile("pre/three_skeletons.json", R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData",
        "Name": "r", "Children": [
          {"ctype": "KVSpineObjectData", "Name": "a", "JsonFile": {"Path": "fixtures/skeleton/tiny/tiny.json"}},
          {"ctype": "KVSpineObjectData", "Name": "b", "JsonFile": {"Path": "fixtures/skeleton/gap/gap.json"}},
          {"ctype": "KVSpineObjectData", "Name": "c",
           "JsonFile": {"Path": "fixtures/skeleton/characters/character1/character1.json"}}]}}}})");
    QXSkeletonDataCache* cache = QXSkeletonDataCache::getInstance();
    cache->removeAllSkeletonData();
    size_t cachedAtCallback = 0;
    preloader_->asyncPreload("pre/three_skeletons.json", &parent_,
                             [&](const std::string&, void*) { cachedAtCallback = cache->getCount(); });
    int mostTasks = preloader_->getTaskCount();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (completes_ < 1 && std::chrono::steady_clock::now() < deadline) {
        step();
        mostTasks = std::max(mostTasks, preloader_->getTaskCount());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(completes_, 1);
    EXPECT_EQ(mostTasks, 1);
    EXPECT_EQ(cachedAtCallback, 3u);
    EXPECT_EQ(preloader_->getTaskCount(), 0);
    cache->removeAllSkeletonData();
}

TEST_F(PreloadTest, SkeletonsAreParsedWhileThePicturesDecode) {
    ZT_REQUIRE_FIXTURES();
    // A picture whose decode takes far longer than the tiny skeleton's parse.
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    ASSERT_TRUE(image->initWithSize(2048, 2048, false));
    const std::vector<uint8_t> png = image->encodePNG();
    writeFile("pre/big.png", std::string(png.begin(), png.end()));
    writeFile("pre/big_and_tiny.json", R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData",
        "Name": "r", "Children": [
          {"ctype": "SpriteObjectData", "Name": "a", "FileData": {"Path": "pre/big.png"}},
          {"ctype": "KVSpineObjectData", "Name": "b", "JsonFile": {"Path": "fixtures/skeleton/tiny/tiny.json"}}]}}}})");
    QXSkeletonDataCache* cache = QXSkeletonDataCache::getInstance();
    cache->removeAllSkeletonData();
    preloader_->asyncPreload("pre/big_and_tiny.json", &parent_, callbackLogging());
    bool parsed = false, pictureThen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (completes_ < 1 && std::chrono::steady_clock::now() < deadline) {
        step();
        if (!parsed && cache->getSkeletonData("fixtures/skeleton/tiny/tiny.json")) {
            parsed = true;
            pictureThen = ze::TextureCache::getInstance()->getTextureForKey("pre/big.png") != nullptr;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(completes_, 1);
    EXPECT_TRUE(parsed);
    EXPECT_FALSE(pictureThen);
    // Both are in at the callback, the skeleton's atlas page attached.
    EXPECT_NE(ze::TextureCache::getInstance()->getTextureForKey("pre/big.png"), nullptr);
    QXSkeletonData* tiny = cache->getSkeletonData("fixtures/skeleton/tiny/tiny.json");
    ASSERT_NE(tiny, nullptr);
    EXPECT_TRUE(tiny->getAtlas()->isResolved());
    EXPECT_EQ(log_.back(), "complete parent");
}

TEST_F(PreloadTest, TwoNestedDocumentsOneOfThemMissing) {
    ZT_REQUIRE_FIXTURES();
    preloader_->asyncPreload("fixtures/json/nested_outer.json", &parent_, nullptr);
    ASSERT_TRUE(runUntilCompletes(3));
    int starts = 0;
    size_t lastNestedStart = 0, parentComplete = 0;
    for (size_t i = 0; i < log_.size(); ++i) {
        if (log_[i].rfind("start", 0) == 0) ++starts;
        if (log_[i] == "start -") lastNestedStart = i;
        if (log_[i] == "complete parent") parentComplete = i;
    }
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(completes_, 3);
    EXPECT_LT(lastNestedStart, parentComplete);
}

// Every notification also carries its request's document path, nested
// documents and missing files included, so a listener can tell its own
// requests from others'.
TEST_F(PreloadTest, NotificationsCarryTheDocumentPath) {
    ZT_REQUIRE_FIXTURES();
    std::vector<std::string> paths;
    auto* events = ze::EventDispatcher::getInstance();
    auto record = [&paths](const char* kind) {
        return [&paths, kind](ze::EventCustom* e) {
            auto* n = dynamic_cast<QXPreloadNotification*>(e);
            paths.push_back(std::string(kind) + " " + (n ? n->getDocumentPath() : "?"));
        };
    };
    ze::EventListenerCustom* start =
        events->addCustomEventListener(QXLayerJsonPreload::kStartNotification, record("start"));
    ze::EventListenerCustom* complete =
        events->addCustomEventListener(QXLayerJsonPreload::kCompleteNotification, record("complete"));
    preloader_->asyncPreload("fixtures/json/nested_outer.json", &parent_, nullptr);
    preloader_->asyncPreload("pre/missing.json", nullptr, nullptr);
    const bool done = runUntilCompletes(4);
    events->removeEventListener(start);
    events->removeEventListener(complete);
    ASSERT_TRUE(done);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, std::vector<std::string>({"complete fixtures/json/missing_inner.json",
                                               "complete fixtures/json/nested_inner.json",
                                               "complete fixtures/json/nested_outer.json",
                                               "complete pre/missing.json",
                                               "start fixtures/json/missing_inner.json",
                                               "start fixtures/json/nested_inner.json",
                                               "start fixtures/json/nested_outer.json",
                                               "start pre/missing.json"}));
}

TEST_F(PreloadTest, MissingAndBrokenImagesStillComplete) {
    writeFile("pre/broken.png", "this is not a picture");
    writeFile("pre/three.json", R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData", "Name": "r",
        "Children": [
          {"ctype": "SpriteObjectData", "Name": "a", "FileData": {"Path": "base/none.png"}},
          {"ctype": "SpriteObjectData", "Name": "b", "FileData": {"Path": "pre/broken.png"}},
          {"ctype": "SpriteObjectData", "Name": "c", "FileData": {"Path": "pre/gone.png"}}]}}}})");
    auto info = scan("pre/three.json");
    EXPECT_EQ(info->images, std::set<std::string>({"base/none.png", "pre/broken.png"}));
    ze::LogCapture capture;
    preloader_->asyncPreload("pre/three.json", &parent_, callbackLogging());
    ASSERT_TRUE(runUntilCompletes(1));
    EXPECT_EQ(log_.back(), "complete parent");
    EXPECT_TRUE(capture.contains("broken.png"));
}

TEST_F(PreloadTest, APreloaderReleasedWhileItsPicturesLoadCallsNothingAndStrandsNoPicture) {
    std::string sprites;
    std::vector<std::string> pictures;
    for (int i = 0; i < 16; ++i) {
        ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
        ASSERT_TRUE(image->initWithSize(512, 512, false));
        const std::vector<uint8_t> png = image->encodePNG();
        pictures.push_back(writeFile("pre/pic" + std::to_string(i) + ".png", std::string(png.begin(), png.end())));
        sprites += std::string(i ? "," : "") + R"({"ctype": "SpriteObjectData", "Name": "s", "FileData": {"Path": ")" +
                   pictures.back() + "\"}}";
    }
    writeFile("pre/pictures.json", R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData",
        "Name": "r", "Children": [)" + sprites + "]}}}}");
    auto own = ze::RefPtr<QXLayerJsonPreload>::adopt(new QXLayerJsonPreload(1));
    own->asyncPreload("pre/pictures.json", &parent_, callbackLogging());
    // The count falls to 0 in the check that takes the result and starts the
    // picture loads; the one worker has most of them still to decode. The
    // deadline only guards against a hang: a sanitizer build on a loaded
    // machine takes many seconds to decode the pictures.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (own->getTaskCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(own->getTaskCount(), 0);
    own = nullptr;

    // None of its steps runs later, and every picture still loads.
    std::set<std::string> loaded;
    for (const std::string& path : pictures)
        ze::TextureCache::getInstance()->addImageAsync(path, [&loaded, path](ze::Texture2D* texture) {
            if (texture) loaded.insert(path);
        });
    while (loaded.size() < pictures.size() && std::chrono::steady_clock::now() < deadline) {
        step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(loaded.size(), pictures.size());
    step(3);
    EXPECT_EQ(log_, std::vector<std::string>{"start parent"});
}

TEST_F(PreloadTest, BadDocumentsCompleteAndCyclesAreRefused) {
    writeFile("pre/malformed.json", "{\"Content\": [");
    writeFile("pre/self.json", R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData", "Name": "r",
        "Children": [{"ctype": "ProjectNodeObjectData", "Name": "me", "FileData": {"Path": "pre/self.json"}}]}}}})");
    ze::LogCapture capture;
    preloader_->asyncPreload("pre/malformed.json", &parent_, callbackLogging());
    preloader_->asyncPreload("pre/missing.json", &second_, callbackLogging());
    // Both start notifications at once, in queuing order.
    EXPECT_EQ(log_, std::vector<std::string>({"start parent", "start second"}));
    ASSERT_TRUE(runUntilCompletes(2));
    EXPECT_NE(std::find(log_.begin(), log_.end(), "complete parent"), log_.end());
    EXPECT_NE(std::find(log_.begin(), log_.end(), "complete second"), log_.end());

    // A document that nests itself completes once; its copy is refused.
    log_.clear();
    completes_ = 0;
    preloader_->asyncPreload("pre/self.json", &parent_, nullptr);
    ASSERT_TRUE(runUntilCompletes(1));
    step(10);
    EXPECT_EQ(log_, std::vector<std::string>({"start parent", "complete parent"}));
    EXPECT_TRUE(capture.contains("nests itself"));
    EXPECT_EQ(preloader_->getTaskCount(), 0);
}

TEST_F(PreloadTest, CyclesThroughOtherDocumentsAreRefused) {
    ZT_REQUIRE_FIXTURES();
    preloader_->asyncPreload("fixtures/json/cycle_a.json", &parent_, nullptr);
    ASSERT_TRUE(runUntilCompletes(2));
    step(10);
    EXPECT_EQ(completes_, 2);
    EXPECT_EQ(log_.size(), 4u);
    EXPECT_EQ(preloader_->getTaskCount(), 0);
}

// Waiting for the workers (and the texture loader) before each frame, as the
// headless host does, a request completes after the same number of frames
// however slowly the frames come.
TEST_F(PreloadTest, WaitingForIdleWorkersBeforeEachFrameFixesTheFrameOfTheCompletion) {
    ZT_REQUIRE_FIXTURES();
    auto framesToComplete = [this](std::chrono::microseconds pause) {
        ze::TextureCache::getInstance()->removeAllTextures();
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
        completes_ = 0;
        preloader_->asyncPreload("fixtures/json/layout2_all.json", &parent_, nullptr);
        int frames = 0;
        while (completes_ < 2 && frames < 1000) {
            std::this_thread::sleep_for(pause);
            preloader_->waitForWorkersIdle();
            ze::TextureCache::getInstance()->waitForLoaderIdle();
            step();
            ++frames;
        }
        return frames;
    };
    const int fast = framesToComplete(std::chrono::microseconds(0));
    const int slow = framesToComplete(std::chrono::microseconds(3000));
    EXPECT_LT(fast, 1000);
    EXPECT_EQ(fast, slow);
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
}

TEST_F(PreloadTest, SkeletonRequestsThroughTheCache) {
    ZT_REQUIRE_FIXTURES();
    std::vector<std::string> got;
    QXSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        "fixtures/skeleton/tiny/tiny.json", "fixtures/skeleton/tiny/tiny.atlas", &second_,
        [&](const std::string& json, const std::string& atlas, void* data) {
            got = {json, atlas, name(data)};
        });
    EXPECT_EQ(log_, std::vector<std::string>{"start second"});
    ASSERT_TRUE(runUntilCompletes(1));
    EXPECT_EQ(got, std::vector<std::string>(
                       {"fixtures/skeleton/tiny/tiny.json", "fixtures/skeleton/tiny/tiny.atlas", "second"}));
    EXPECT_NE(QXSkeletonDataCache::getInstance()->getSkeletonData("fixtures/skeleton/tiny/tiny.json"), nullptr);
    EXPECT_EQ(QXLayerJsonPreload::getInstance()->getTaskCount(), 0);
    EXPECT_EQ(QXLayerJsonPreload::getInstance()->getWorkerCount(), 2);
}

} // namespace
