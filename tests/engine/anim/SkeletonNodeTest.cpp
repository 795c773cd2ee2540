// The skeleton node in a running scene: advanced every frame while running
// (hidden or not), posing at once on update(0), its time scale, geometry,
// listeners and the hooks that see every report. No drawing here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/anim/SkeletonNode.h"
#include "engine/base/Log.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/support/SceneFixture.h"

using namespace ze;

namespace {

// Checks how a skeleton node keeps its track time, pose and reports in step with the scene's
// frames. The fixture writes skeleton files to a temporary directory and parses them before each
// test, and the tests build their nodes on that data. A typical test sets an animation, adds the
// node to the scene, runs frames with step(n), then reads track times, bones or recorded reports.
// Thirty steps move a track by 0.5 at time scale 1, so 60 steps make one second, and the frame
// counts below rest on that.
constexpr float kTol = 1e-3f;

class SkeletonNodeTest : public zt::SceneTest {
protected:
    void SetUp() override {
        zt::SceneTest::SetUp();
        files_ = zt::writeSkeletonFiles(dir_);
        data_ = zt::loadSkeletonOnWorker(files_);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use data_
        // without checking it.
        ASSERT_TRUE(data_);
    }
    void TearDown() override {
        // Releases the data while the base fixture is still up; as a member it would otherwise be
        // held until after the base TearDown.
        data_ = nullptr;
        zt::SceneTest::TearDown();
    }
    // The track must have a current entry: getCurrent gives null for an empty track, and the
    // result is not checked here.
    float trackTime(SkeletonNode* n, int track = 0) { return n->getCurrent(track)->getTrackTime(); }

    zt::TempDir dir_;
    zt::SkeletonFiles files_;
    RefPtr<SkeletonData> data_;
};

// Records every report the way the framework's node does (started names).
class RecordingNode : public SkeletonNode {
public:
    static RecordingNode* create(SkeletonData* data) { return createObject<RecordingNode>(data); }
    void onAnimationStateEvent(TrackEntry* e, AnimationEventType type, const SkeletonEvent* ev, int loops) override {
        SkeletonNode::onAnimationStateEvent(e, type, ev, loops);
        // Keyed by track, so a later start on the same track overwrites the name, and other report
        // types leave it alone.
        if (type == AnimationEventType::Start) started[e->getTrackIndex()] = e->getAnimation()->getName();
        ++reports;
    }
    void onTrackEntryEvent(TrackEntry* e, AnimationEventType type, const SkeletonEvent* ev, int loops) override {
        ++entryReports;
        SkeletonNode::onTrackEntryEvent(e, type, ev, loops);
    }
    std::map<int, std::string> started;
    int reports = 0, entryReports = 0;
};

} // namespace

TEST_F(SkeletonNodeTest, AdvancesEveryFrameWhileRunningEvenHidden) {
    // The reference keeps the node alive while no parent holds it, both before addChild and after
    // the removal further down.
    RefPtr<SkeletonNode> keep = SkeletonNode::createWithData(data_.get());
    SkeletonNode* node = keep.get();
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->ownsSkeletonData());
    node->setAnimation(0, "swing", true);
    step(5);  // not in the scene yet: nothing moves
    EXPECT_NEAR(trackTime(node), 0, kTol);
    node->setVisible(false);
    scene()->addChild(node);
    step(30);
    EXPECT_NEAR(trackTime(node), 0.5f, 1e-3);
    // The track time is a sum of 30 frame times, and a small error in it grows when turned into
    // degrees, hence the wider tolerance.
    EXPECT_NEAR(node->findBone("arm")->rotation, 0, 0.1f);  // swing at 0.5
    node->setTimeScale(2.0f);
    // 15 frames are 0.25 s, doubled by the time scale to 0.5, which takes the track from 0.5 to
    // 1.0.
    step(15);
    EXPECT_NEAR(trackTime(node), 1.0f, 1e-3);
    // Removed from the scene: paused; back in: going on.
    node->removeFromParentAndCleanup(false);
    step(10);
    EXPECT_NEAR(trackTime(node), 1.0f, 1e-3);
    scene()->addChild(node);
    step(15);
    EXPECT_NEAR(trackTime(node), 1.5f, 1e-3);
}

TEST_F(SkeletonNodeTest, ZeroUpdatePosesAtOnce) {
    SkeletonNode* node = SkeletonNode::createWithData(data_.get());
    // Moving the track time does not touch the bones: the arm still has its setup rotation of -90
    // until update(0) applies the pose.
    node->setAnimation(0, "swing", false)->setTrackTime(0.5f);
    EXPECT_NEAR(node->findBone("arm")->rotation, -90, kTol);
    node->update(0);
    EXPECT_NEAR(node->findBone("arm")->rotation, 0, kTol);
    EXPECT_NEAR(node->findBone("arm")->x, 60, kTol);
    // World transforms follow at once too.
    EXPECT_NEAR(node->findBone("arm")->getWorldRotationX(), 90, kTol);
}

TEST_F(SkeletonNodeTest, ContentSizeStaysZeroAndTheBoundingBoxIsThePose) {
    SkeletonNode* node = SkeletonNode::createWithData(data_.get());
    scene()->addChild(node);
    node->setPosition(100, 50);
    node->setScale(2);
    step();
    EXPECT_EQ(node->getContentSize(), Size(0, 0));
    Rect pose = node->getPoseBox();
    EXPECT_NEAR(pose.size.width, 20, kTol);
    // The pose box is in node space, while the bounding box includes scale and position: 20 x 40
    // doubled is 40 x 80, with its corner at (100, 50).
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 100, kTol);
    EXPECT_NEAR(box.origin.y, 50, kTol);
    EXPECT_NEAR(box.size.width, 40, kTol);
    EXPECT_NEAR(box.size.height, 80, kTol);
}

TEST_F(SkeletonNodeTest, ListenersSeeTracksLoopCountsAndEvents) {
    SkeletonNode* node = SkeletonNode::createWithData(data_.get());
    scene()->addChild(node);
    std::vector<std::string> seen;
    node->setStartListener([&](int track) { seen.push_back("start" + std::to_string(track)); });
    node->setEndListener([&](int track) { seen.push_back("end" + std::to_string(track)); });
    node->setEventListener([&](int track, const SkeletonEvent& e) {
        seen.push_back(e.data->name + std::to_string(track) + "=" + std::to_string(e.intValue));
    });
    int completions = 0;
    node->setCompleteListener([&](int track, int loops) {
        seen.push_back("complete" + std::to_string(track) + "x" + std::to_string(loops));
        // The bear: after every completion, the idle once on the same track; at
        // the second, the listener removes itself as well.
        node->setAnimation(track, "nod", false);
        // Comes last so that the closure uses none of its captures after replacing itself.
        if (++completions == 2) node->setCompleteListener(nullptr);
    });
    node->setAnimation(3, "swing", false);
    // One frame more than swing's 60, so that rounding in the summed time cannot leave it just
    // short of completion. The "nod" set by the listener then ends swing and starts on the same
    // track.
    step(61);
    EXPECT_EQ(seen, (std::vector<std::string>{"start3", "hit3=1", "stop3=0", "hit3=3", "complete3x1", "end3",
                                              "start3"}));
    seen.clear();
    step(31);
    EXPECT_EQ(seen, (std::vector<std::string>{"stop3=0", "complete3x1", "end3", "start3"}));
    seen.clear();
    step(31);
    EXPECT_EQ(seen, (std::vector<std::string>{"stop3=0"}));  // the listener is gone
    node->clearTracks();
    // The finished, non-looping "nod" stayed current on its track, so its end is reported only
    // when the tracks are cleared. The list was not emptied, so it still holds the earlier stop.
    EXPECT_EQ(seen, (std::vector<std::string>{"stop3=0", "end3"}));
}

TEST_F(SkeletonNodeTest, HooksSeeEveryReport) {
    RecordingNode* node = RecordingNode::create(data_.get());
    scene()->addChild(node);
    node->setAnimation(0, "nod", true);
    int entryCalls = 0;
    TrackEntry* e = node->setAnimation(5, "swing", false);
    e->setListener([&](TrackEntry*, AnimationEventType, const SkeletonEvent*, int) { ++entryCalls; });
    step(2);
    EXPECT_EQ(node->started[0], "nod");
    EXPECT_EQ(node->started[5], "swing");
    EXPECT_GE(node->reports, 3);  // two starts and the key at 0
    // The looping "nod" has no listener on its entry and adds nothing to this count, though its
    // start does count in reports.
    EXPECT_EQ(node->entryReports, 1);  // swing's key at 0 (its start came before the listener)
    EXPECT_EQ(entryCalls, 1);
    node->clearTrack(5);
    // Clearing the track sends the entry's listener one more report.
    EXPECT_EQ(entryCalls, 2);
    EXPECT_EQ(node->started[5], "swing");  // the record stays after a clear
}

TEST_F(SkeletonNodeTest, SharesDataAndRefusesBadFiles) {
    // Taken as a baseline, since the fixture and possibly others already hold references.
    int before = data_->getReferenceCount();
    {
        RefPtr<SkeletonNode> a = SkeletonNode::createWithData(data_.get());
        RefPtr<SkeletonNode> b = SkeletonNode::createWithData(data_.get());
        EXPECT_GT(data_->getReferenceCount(), before);
        a->setAnimation(0, "swing", true);
        // Instances are independent.
        EXPECT_EQ(b->getCurrent(0), nullptr);
        EXPECT_NE(a->getSkeleton(), b->getSkeleton());
        // Empties the pool while a and b still hold the nodes, so that leaving the block drops the
        // last references. Otherwise pooled nodes could keep the data's count above the baseline.
        AutoreleasePool::framePool().clear();
    }
    EXPECT_EQ(data_->getReferenceCount(), before);
    LogCapture log;
    EXPECT_EQ(SkeletonNode::createWithData(nullptr), nullptr);
    EXPECT_EQ(SkeletonNode::createWithFile(dir_.file("none.json"), dir_.file("none.atlas")), nullptr);
    // Passes an atlas that is already loaded, so the missing json alone makes this call fail.
    EXPECT_EQ(SkeletonNode::createWithFile(dir_.file("none.json"), data_->atlases[0].get()), nullptr);
    EXPECT_TRUE(log.contains("none.atlas"));
    EXPECT_TRUE(log.contains("none.json"));
    SkeletonNode* node = SkeletonNode::createWithData(data_.get());
    EXPECT_EQ(node->setAnimation(0, "dance", true), nullptr);
    EXPECT_TRUE(log.contains("animation not found: dance"));
    EXPECT_FALSE(node->setSkin("green"));
    // Both animation names must exist: "swing" does and "dance" does not, so no mix is set.
    EXPECT_FALSE(node->setMix("swing", "dance", 0.2f));
    EXPECT_TRUE(node->setMix("swing", "nod", 0.2f));
}
