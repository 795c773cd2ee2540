// The skeleton data cache: one entry per JSON path, filled from several threads
// at once (the first insertion wins, the other parse goes), entries kept while
// nodes use them, and bad files giving null with a log line.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/anim/SkeletonJson.h"
#include "engine/base/Log.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSkeletonDataCache.h"
#include "tests/framework/skeleton/SkeletonFixture.h"

using zt::SkeletonTest;

namespace {

QXSkeletonDataCache* cache() { return QXSkeletonDataCache::getInstance(); }

} // namespace

TEST_F(SkeletonTest, TwoThreadsAddingOnePathShareTheFirstEntry) {
    // A warm-up round makes whatever the first parse creates for good.
    cache()->addSkeletonData(json_, atlas_);
    cache()->removeAllSkeletonData();
    const long before = ze::Ref::liveObjectCount();
    for (int round = 0; round < 20; ++round) {
        QXSkeletonData* got[2] = {nullptr, nullptr};
        zt::runTogether({[&] { got[0] = cache()->addSkeletonData(json_, atlas_); },
                         [&] { got[1] = cache()->addSkeletonData(json_, atlas_); }});
        ASSERT_NE(got[0], nullptr);
        EXPECT_EQ(got[0], got[1]);
        EXPECT_EQ(cache()->getSkeletonData(json_), got[0]);
        EXPECT_EQ(cache()->getCount(), 1u);
        EXPECT_EQ(got[0]->getReferenceCount(), 1);
        cache()->removeAllSkeletonData();
    }
    // The losing parses and the dropped entries are all gone.
    EXPECT_EQ(ze::Ref::liveObjectCount(), before);
}

TEST_F(SkeletonTest, OfTwoAdoptedParsesTheFirstInsertionIsKept) {
    for (int round = 0; round < 20; ++round) {
        ze::RefPtr<ze::SkeletonData> data[2];
        ze::RefPtr<ze::Atlas> atlas[2];
        std::atomic<int> wins{0};
        bool won[2] = {false, false};
        auto parseAndAdd = [&](int k) {
            atlas[k] = ze::Atlas::createFromFile(atlas_);
            ze::SkeletonJson reader(atlas[k].get());
            data[k] = reader.readSkeletonDataFile(json_);
            won[k] = cache()->addSkeletonData(json_, data[k].get(), atlas[k].get());
            if (won[k]) ++wins;
        };
        zt::runTogether({[&] { parseAndAdd(0); }, [&] { parseAndAdd(1); }});
        ASSERT_EQ(wins.load(), 1);
        const int winner = won[0] ? 0 : 1;
        QXSkeletonData* entry = cache()->getSkeletonData(json_);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getSkeletonData(), data[winner].get());
        EXPECT_EQ(entry->getAtlas(), atlas[winner].get());
        // The loser's data stayed with it: only its own reference holds them.
        EXPECT_EQ(data[1 - winner]->getReferenceCount(), 1);
        cache()->removeAllSkeletonData();
    }
}

TEST_F(SkeletonTest, TheJsonPathAloneIsTheKey) {
    QXSkeletonData* first = cache()->addSkeletonData(json_, atlas_);
    ASSERT_NE(first, nullptr);
    ze::LogCapture log;
    // Another atlas path (that does not even exist) parses nothing.
    EXPECT_EQ(cache()->addSkeletonData(json_, dir_.file("other.atlas")), first);
    EXPECT_TRUE(log.lines().empty());
    // Another spelling of the same file is another entry.
    const std::string spelled = dir_.path() + "/./hero.json";
    QXSkeletonData* second = cache()->addSkeletonData(spelled, atlas_);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(cache()->getCount(), 2u);
    EXPECT_EQ(cache()->getSkeletonData(dir_.file("never.json")), nullptr);
    cache()->removeSkeletonData(dir_.file("never.json"));
    EXPECT_EQ(cache()->getCount(), 2u);
}

TEST_F(SkeletonTest, EntriesStayWhileNodesUseThem) {
    ze::RefPtr<QXSkeletonAnimation> node = QXSkeletonAnimation::createWithFile(json_, atlas_);
    ASSERT_TRUE(node);
    pool_->clear();
    QXSkeletonData* entry = cache()->getSkeletonData(json_);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(node->getSharedData(), entry);
    EXPECT_FALSE(node->isOwnsSkeletonData());
    EXPECT_EQ(entry->getReferenceCount(), 2);

    cache()->removeUnusedSkeletonData();
    EXPECT_EQ(cache()->getSkeletonData(json_), entry);
    node = nullptr;
    cache()->removeUnusedSkeletonData();
    EXPECT_EQ(cache()->getSkeletonData(json_), nullptr);

    // Removed while a node holds it: the node keeps working on its copy, and a
    // later add parses a second one.
    node = QXSkeletonAnimation::createWithFile(json_, atlas_);
    pool_->clear();
    QXSkeletonData* held = node->getSharedData();
    cache()->removeSkeletonData(json_);
    EXPECT_EQ(held->getReferenceCount(), 1);
    node->playAnimation("walk", false);
    node->update(0.5f);
    EXPECT_FLOAT_EQ(node->findBone("body")->worldX, 20.0f);
    QXSkeletonData* again = cache()->addSkeletonData(json_, atlas_);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, held);
}

TEST_F(SkeletonTest, BadSkeletonFilesGiveNullAndALogLine) {
    const std::string badAtlas = dir_.write("bad.atlas", "\nnot-an-image.png\nformat: RGBA8888\n");
    const std::string badJson = dir_.write("bad.json", R"({"bones": [{"name": "root"}, )");
    const std::string strayRegion = dir_.write(
        "stray.json", R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "x"}],
                          "skins": {"default": {"s": {"x": {"width": 4, "height": 4}}}}})");
    struct Case {
        std::string json, atlas;
        const char* message;
    } cases[] = {
        {json_, dir_.file("missing.atlas"), "create spine atlas failed"},
        {json_, badAtlas, "create spine atlas failed"},
        {dir_.file("missing.json"), atlas_, "create spine data failed"},
        {badJson, atlas_, "create spine data failed"},
        {strayRegion, atlas_, "create spine data failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json + " / " + c.atlas);
        const std::string line = std::string("QXUtils: ") + c.message + ": " + c.json + ", " + c.atlas;
        for (int attempt = 0; attempt < 2; ++attempt) {  // a failure leaves nothing: the next add tries again
            ze::LogCapture log;
            EXPECT_EQ(cache()->addSkeletonData(c.json, c.atlas), nullptr);
            EXPECT_TRUE(log.contains(line)) << line;
            EXPECT_EQ(cache()->getCount(), 0u);
        }
        EXPECT_EQ(QXSkeletonAnimation::createWithFile(c.json, c.atlas), nullptr);
    }
}
