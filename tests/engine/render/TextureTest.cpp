// Textures, the texture cache with its asynchronous loader, and the registry.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TextureRegistry.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempDir.h"

using namespace ze;

namespace {

class TextureTest : public zt::RenderFixture {
protected:
    void SetUp() override {
        zt::RenderFixture::SetUp();
        FileUtils::getInstance()->setSearchPaths({dir_.path()});
        // A half-transparent orange pixel and an opaque one.
        const uint8_t px[] = {200, 100, 50, 128, 10, 20, 30, 255};
        RefPtr<Image> img = RefPtr<Image>::adopt(new Image());
        img->initWithRawData(px, sizeof px, 2, 1, false);
        ASSERT_TRUE(img->saveToFile(dir_.file("dot.png")));
    }
    void TearDown() override {
        TextureRegistry::getInstance()->clear();
        FileUtils::getInstance()->setSearchPaths({});
        zt::RenderFixture::TearDown();
    }

    // The texels as stored, read through a draw without blending.
    Image* texels(Texture2D* t) {
        RefPtr<RenderTarget> rt = RenderTarget::create(t->getPixelsWide(), t->getPixelsHigh());
        float w = static_cast<float>(t->getPixelsWide()), h = static_cast<float>(t->getPixelsHigh());
        V3F_C4B_T2F_Quad q;
        Color4B white(255, 255, 255, 255);
        // Texture row 0 to pass y = 0, so the stored read-back is in texture order.
        q.bl = {Vec3(0, 0, 0), white, Tex2F(0, 0)};
        q.br = {Vec3(w, 0, 0), white, Tex2F(1, 0)};
        q.tl = {Vec3(0, h, 0), white, Tex2F(0, 1)};
        q.tr = {Vec3(w, h, 0), white, Tex2F(1, 1)};
        rt->beginWithClear(Color4F(0, 0, 0, 0));
        Renderer::getInstance()->addQuads(0, t, ProgramCache::getInstance()->getProgram(programs::kSprite), nullptr,
                                          BlendFunc::DISABLE, &q, 1, nullptr);
        rt->end();
        return rt->newImage(false);
    }

    // Runs render-thread tasks until done() or a generous deadline.
    template <class F>
    void pumpUntil(F done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            TextureCache::getInstance()->waitForLoaderIdle();
            drainRenderThreadTasks();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    zt::TempDir dir_;
};

} // namespace

TEST_F(TextureTest, SynchronousLoadsAndBadFiles) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* t = cache->addImage("dot.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cache->addImage("dot.png"), t);
    EXPECT_EQ(t->getPixelsWide(), 2);
    EXPECT_EQ(t->getContentSize(), Size(2, 1));
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    EXPECT_EQ(t->getDefaultBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(cache->getTextureForKey("dot.png"), t);
    EXPECT_EQ(cache->getTextureForKey(dir_.file("dot.png")), t);

    dir_.write("bad.png", "\x89PNG\r\n\x1a\nnot really");
    struct Case {
        const char* file;
        const char* log;
    } cases[] = {{"missing.png", "not found"}, {"bad.png", "cannot load"}};
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(cache->addImage(c.file), nullptr) << c.file;
        EXPECT_TRUE(log.contains(c.log)) << c.file;
    }
    // Off the render thread a synchronous load fails with a log line.
    LogCapture log;
    Texture2D* off = reinterpret_cast<Texture2D*>(1);
    std::thread([&] { off = cache->addImage("dot.png"); }).join();
    EXPECT_EQ(off, nullptr);
    EXPECT_TRUE(log.contains("off the render thread"));
}

// A name asked again answers the texture it answered before only while the
// name resolves as it did and the texture is still the cache's.
TEST_F(TextureTest, ANameAskedAgainFollowsSearchPathsPurgesAndRemovals) {
    TextureCache* cache = TextureCache::getInstance();
    FileUtils* files = FileUtils::getInstance();
    zt::TempDir front;
    ASSERT_TRUE(zt::solidImage(3, 1, Color4B::WHITE)->saveToFile(front.file("dot.png")));
    RefPtr<Texture2D> back = cache->addImage("dot.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(cache->addImage("dot.png"), back.get());

    // The same name under a new first root is the other file.
    files->setSearchPaths({front.path(), dir_.path()});
    Texture2D* shadowing = cache->addImage("dot.png");
    ASSERT_NE(shadowing, nullptr);
    EXPECT_EQ(shadowing->getPixelsWide(), 3);
    EXPECT_EQ(cache->addImage("dot.png"), shadowing);
    // That file gone and the resolutions purged: the first root's file again.
    std::remove(front.file("dot.png").c_str());
    files->purgeCachedEntries();
    EXPECT_EQ(cache->addImage("dot.png"), back.get());

    // A texture taken out of the cache is loaded anew, whoever still holds it.
    struct Removal {
        const char* what;
        std::function<void(Texture2D*)> remove;
    } removals[] = {
        {"removeTexture", [&](Texture2D* t) { cache->removeTexture(t); }},
        {"removeTextureForKey", [&](Texture2D*) { cache->removeTextureForKey("dot.png"); }},
        {"removeAllTextures", [&](Texture2D*) { cache->removeAllTextures(); }},
    };
    for (const Removal& r : removals) {
        RefPtr<Texture2D> held = cache->addImage("dot.png");
        ASSERT_TRUE(held) << r.what;
        r.remove(held.get());
        Texture2D* fresh = cache->addImage("dot.png");
        EXPECT_NE(fresh, held.get()) << r.what;
        EXPECT_EQ(cache->getTextureForKey("dot.png"), fresh) << r.what;
    }
    RefPtr<Texture2D> held = cache->addImage("dot.png");
    held = nullptr;
    delete pool_;  // the autoreleased references go
    pool_ = new AutoreleasePool();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
    Texture2D* reloaded = cache->addImage("dot.png");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(cache->getTextureCount(), 1u);
}

TEST_F(TextureTest, StraightAndPremultipliedLoadsOfOneFile) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* pm = cache->addImage("dot.png", true);
    Texture2D* straight = nullptr;
    {
        ScopedStraightAlpha off;
        straight = cache->addImage("dot.png");
    }
    ASSERT_TRUE(pm && straight);
    EXPECT_NE(pm, straight);
    EXPECT_FALSE(straight->hasPremultipliedAlpha());
    EXPECT_EQ(straight->getDefaultBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(texels(pm), 0, 0), Color4B(100, 50, 25, 128), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(texels(straight), 0, 0), Color4B(200, 100, 50, 128), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(texels(pm), 1, 0), Color4B(10, 20, 30, 255), 0));
    // The switch ended with its scope.
    EXPECT_TRUE(ScopedStraightAlpha::defaultPremultiply());
    EXPECT_EQ(cache->getTextureForKey("dot.png"), pm);
    EXPECT_EQ(cache->getStraightTextureForKey("dot.png"), straight);
    cache->removeTextureForKey("dot.png");
    EXPECT_EQ(cache->getTextureForKey("dot.png"), nullptr);
    EXPECT_EQ(cache->getStraightTextureForKey("dot.png"), nullptr);

    // An image flagged premultiplied is not multiplied again.
    RefPtr<Image> img = RefPtr<Image>::adopt(new Image());
    const uint8_t px[] = {100, 50, 25, 128};
    img->initWithRawData(px, 4, 1, 1, true);
    Texture2D* keyed = cache->addImage(img.get(), "_K_TEST");
    ASSERT_NE(keyed, nullptr);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(texels(keyed), 0, 0), Color4B(100, 50, 25, 128), 0));
    EXPECT_EQ(cache->getTextureForKey("_K_TEST"), keyed);
    EXPECT_EQ(cache->addImage(img.get(), "_K_TEST"), keyed);
}

TEST_F(TextureTest, RemoveUnusedKeepsTexturesSomeoneHolds) {
    TextureCache* cache = TextureCache::getInstance();
    RefPtr<Image> img = zt::solidImage(2, 2, Color4B::WHITE);
    RefPtr<Texture2D> held = cache->addImage(img.get(), "held");
    cache->addImage(img.get(), "loose");
    cache->addImage("dot.png");
    delete pool_;  // the autoreleased references go
    pool_ = new AutoreleasePool();
    EXPECT_EQ(cache->getTextureCount(), 3u);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("held"), held.get());
    cache->removeTexture(held.get());
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureTest, AsyncLoadsReportExactlyOnceEach) {
    // Every third request fails: half of those name a missing file, half a file
    // that the loader thread cannot decode.
    for (int i = 0; i < 100; ++i) {
        std::string name = "a" + std::to_string(i) + ".png";
        if (i % 6 == 0) {
            dir_.write(name, "\x89PNG\r\n\x1a\ncorrupt");
        } else if (i % 3 != 0) {
            RefPtr<Image> img = zt::solidImage(4, 4, Color4B(i, 0, 0, 255));
            ASSERT_TRUE(img->saveToFile(dir_.file(name)));
        }
    }
    std::map<int, int> successes, failures;
    bool insideCall = true;
    std::atomic<int> wrongThread{0};
    TextureCache* cache = TextureCache::getInstance();
    for (int i = 0; i < 100; ++i) {
        cache->addImageAsync(
            "a" + std::to_string(i) + ".png",
            [&, i](Texture2D* t) {
                if (!isRenderThread()) ++wrongThread;
                EXPECT_FALSE(insideCall);
                EXPECT_NE(t, nullptr);
                ++successes[i];
            },
            [&, i](const std::string& path) {
                EXPECT_FALSE(insideCall);
                EXPECT_EQ(path, "a" + std::to_string(i) + ".png");
                ++failures[i];
            });
    }
    insideCall = false;
    pumpUntil([&] { return successes.size() + failures.size() == 100; });
    // A few more rounds find no second report.
    for (int k = 0; k < 3; ++k) {
        cache->waitForLoaderIdle();
        drainRenderThreadTasks();
    }
    EXPECT_EQ(wrongThread.load(), 0);
    for (int i = 0; i < 100; ++i) {
        bool fails = i % 3 == 0;
        EXPECT_EQ(successes[i], fails ? 0 : 1) << i;
        EXPECT_EQ(failures[i], fails ? 1 : 0) << i;
    }
    EXPECT_EQ(cache->getTextureCount(), 66u);
}

TEST_F(TextureTest, AsyncRequestsShareADecodeCompleteNextFrameAndCancel) {
    TextureCache* cache = TextureCache::getInstance();
    std::vector<Texture2D*> got;
    int cancelledCalls = 0;
    cache->addImageAsync("dot.png", [&](Texture2D* t) { got.push_back(t); });
    AsyncLoadHandle cancelled = cache->addImageAsync("dot.png", [&](Texture2D*) { ++cancelledCalls; });
    cache->addImageAsync("dot.png", [&](Texture2D* t) { got.push_back(t); });
    EXPECT_TRUE(cancelled.isPending());
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isPending());
    pumpUntil([&] { return got.size() == 2; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(cancelledCalls, 0);
    EXPECT_EQ(cache->getTextureCount(), 1u);

    // Cached already: reported at the next run of the task queue, not inside the call.
    Texture2D* later = nullptr;
    cache->addImageAsync("dot.png", [&](Texture2D* t) { later = t; });
    EXPECT_EQ(later, nullptr);
    drainRenderThreadTasks();
    EXPECT_EQ(later, got[0]);

    // The option travels with the request, not with the loader thread.
    Texture2D* straight = nullptr;
    {
        ScopedStraightAlpha off;
        cache->addImageAsync("dot.png", [&](Texture2D* t) { straight = t; });
    }
    pumpUntil([&] { return straight != nullptr; });
    ASSERT_NE(straight, nullptr);
    EXPECT_FALSE(straight->hasPremultipliedAlpha());

    // A missing file fails at the next frame with the stock form's null.
    bool called = false;
    Texture2D* result = reinterpret_cast<Texture2D*>(1);
    cache->addImageAsync("nothing.png", [&](Texture2D* t) { called = true; result = t; });
    EXPECT_FALSE(called);
    drainRenderThreadTasks();
    EXPECT_TRUE(called);
    EXPECT_EQ(result, nullptr);
}

TEST_F(TextureTest, DecodesOnACallersRunner) {
    RefPtr<Image> img = zt::solidImage(4, 4, Color4B(0, 200, 0, 255));
    ASSERT_TRUE(img->saveToFile(dir_.file("kept.png")));
    ASSERT_TRUE(img->saveToFile(dir_.file("dropped.png")));
    ASSERT_TRUE(img->saveToFile(dir_.file("late.png")));
    dir_.write("broken.png", "\x89PNG\r\n\x1a\ncorrupt");
    TextureCache* cache = TextureCache::getInstance();
    std::vector<std::function<void()>> kept;
    auto keep = [&](std::function<void()> decode) { kept.push_back(std::move(decode)); };
    std::vector<Texture2D*> got;
    std::vector<std::string> failed;
    std::atomic<int> wrongThread{0};
    auto success = [&](Texture2D* t) {
        if (!isRenderThread()) ++wrongThread;
        got.push_back(t);
    };
    auto failure = [&](const std::string& path) { failed.push_back(path); };

    // A second request for the picture joins the first decode: one decode for both.
    cache->addImageAsync("kept.png", success, failure, true, keep);
    cache->addImageAsync("kept.png", success, failure, true, keep);
    cache->addImageAsync("broken.png", success, failure, true, keep);
    ASSERT_EQ(kept.size(), 2u);
    for (int i = 0; i < 3; ++i) drainRenderThreadTasks();
    EXPECT_TRUE(got.empty());  // nothing before the runner decodes
    std::thread runner([&] {
        for (auto& decode : kept) {
            decode();
            decode();  // a second run does nothing
        }
    });
    runner.join();
    pumpUntil([&] { return got.size() == 2 && failed.size() == 1; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(failed, std::vector<std::string>{"broken.png"});

    // A runner that drops its decode: the loader thread does it, and the
    // request (with one that joined it) still gets its answer.
    got.clear();
    cache->addImageAsync("dropped.png", success, failure, true, [](std::function<void()>) {});
    cache->addImageAsync("dropped.png", success, failure, true, keep);
    pumpUntil([&] { return got.size() == 2; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(wrongThread.load(), 0);
    EXPECT_EQ(failed.size(), 1u);

    // A decode run after the cache was shut down delivers nothing.
    kept.clear();
    int late = 0;
    cache->addImageAsync("late.png", [&](Texture2D*) { ++late; }, [&](const std::string&) { ++late; }, true, keep);
    ASSERT_EQ(kept.size(), 1u);
    cache->shutdown();
    kept[0]();
    for (int i = 0; i < 3; ++i) drainRenderThreadTasks();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureTest, LockedLookupsFromWorkersWhileTheRenderThreadChangesTheCache) {
    TextureCache* cache = TextureCache::getInstance();
    RefPtr<Image> img = zt::solidImage(2, 2, Color4B::WHITE);
    std::atomic<bool> stop{false};
    std::atomic<long> hits{0};
    auto worker = [&] {
        while (!stop.load()) {
            RefPtr<Texture2D> t = cache->findTexture("k1");
            RefPtr<Texture2D> r = TextureRegistry::getInstance()->findTexture("page");
            if (t) ++hits;
            if (r) ++hits;
        }
    };
    std::thread a(worker), b(worker);
    for (int i = 0; i < 300; ++i) {
        Texture2D* t = cache->addImage(img.get(), "k1");
        TextureRegistry::getInstance()->addTexture("page", t);
        TextureRegistry::getInstance()->removeTexture("page");
        cache->removeTextureForKey("k1");
        AutoreleasePool::current().clear();
    }
    stop = true;
    a.join();
    b.join();
    drainRenderThreadTasks();  // deletions deferred by worker releases
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

// The registry holds no reference: a worker's lookup can meet a registered
// texture at the moment the render thread gives back its last reference. It
// must answer null then, never a texture on its way to deletion (which it would
// then delete a second time).
TEST_F(TextureTest, RegistryLookupsFromWorkersNeverRetainATextureBeingDestroyed) {
    TextureRegistry* reg = TextureRegistry::getInstance();
    const long liveBefore = Texture2D::liveCount();
    std::atomic<bool> stop{false};
    std::atomic<long> hits{0};
    std::atomic<int> running{0};
    auto worker = [&] {
        running.fetch_add(1);
        while (!stop.load()) {
            RefPtr<Texture2D> t = reg->findTexture("page");
            if (t) hits.fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::thread a(worker), b(worker), c(worker);
    while (running.load() < 3) std::this_thread::yield();
    {
        // The workers find a live texture before the race starts, however the
        // threads are scheduled on a loaded machine.
        RefPtr<Texture2D> kept = Texture2D::create();
        reg->addTexture("page", kept.get());
        while (hits.load() == 0) std::this_thread::yield();
    }
    for (int i = 0; i < 20000; ++i) {
        reg->addTexture("page", Texture2D::create());
        // The last reference, unless a worker holds one now; a worker's last
        // release comes back here as a deferred deletion.
        AutoreleasePool::current().clear();
        drainRenderThreadTasks();
    }
    stop = true;
    a.join();
    b.join();
    c.join();
    drainRenderThreadTasks();
    EXPECT_EQ(reg->size(), 0u);
    EXPECT_EQ(Texture2D::liveCount(), liveBefore);
}

TEST_F(TextureTest, RepeatNeedsPowerOfTwoSides) {
    RefPtr<Texture2D> npot = zt::solidTexture(3, 4, Color4B::WHITE);
    RefPtr<Texture2D> pot = zt::solidTexture(4, 8, Color4B::WHITE);
    Texture2D::TexParams repeat{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    LogCapture log;
    pot->setTexParameters(repeat);
    EXPECT_EQ(pot->getTexParameters().wrapS, static_cast<GLenum>(GL_REPEAT));
    EXPECT_FALSE(log.contains("power-of-two"));
    npot->setTexParameters(repeat);
    EXPECT_EQ(npot->getTexParameters().wrapS, static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    EXPECT_TRUE(log.contains("power-of-two"));
}

TEST_F(TextureTest, RegistryTakesNoReferencesAndForgetsDestroyedTextures) {
    TextureRegistry* reg = TextureRegistry::getInstance();
    Texture2D* a = zt::solidTexture(1, 1, Color4B::WHITE);
    Texture2D* b = zt::solidTexture(1, 1, Color4B::BLACK);
    a->retain();
    int before = a->getReferenceCount();
    EXPECT_TRUE(reg->addTexture("page.png", a));
    EXPECT_EQ(a->getReferenceCount(), before);
    EXPECT_FALSE(reg->addTexture("page.png", b));  // taken: the earlier stays
    EXPECT_EQ(reg->getTexture("page.png"), a);
    EXPECT_TRUE(reg->addTexture("other.png", a));
    RefPtr<Texture2D> fromWorker;
    std::thread([&] { fromWorker = reg->findTexture("page.png"); }).join();
    EXPECT_EQ(fromWorker.get(), a);
    fromWorker = nullptr;
    a->release();
    delete pool_;  // a goes away: both of its names leave the registry
    pool_ = new AutoreleasePool();
    EXPECT_EQ(reg->getTexture("page.png"), nullptr);
    EXPECT_EQ(reg->getTexture("other.png"), nullptr);
    EXPECT_EQ(reg->size(), 0u);
    Texture2D* c = zt::solidTexture(1, 1, Color4B::WHITE);
    reg->addTexture("x", c);
    reg->removeTexture("x");
    EXPECT_EQ(reg->getTexture("x"), nullptr);
    reg->addTexture("y", c);
    reg->clear();
    EXPECT_EQ(reg->size(), 0u);
}
