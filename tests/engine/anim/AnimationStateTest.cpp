// The animation state on the fixture: posed values, reports over loops, held
// last poses, queues, mixes, listeners that start animations, and bad names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/base/Log.h"
#include "tests/engine/anim/AnimTestSupport.h"

using namespace ze;

namespace {

constexpr float kTol = 1e-3f;

class AnimationStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        files_ = zt::writeSkeletonFiles(dir_);
        data_ = zt::loadSkeletonOnWorker(files_);
        ASSERT_TRUE(data_);
        skeleton_ = std::make_unique<Skeleton>(data_.get());
        stateData_ = std::make_unique<AnimationStateData>(data_.get());
        state_ = std::make_unique<AnimationState>(stateData_.get());
        state_->setListener([this](TrackEntry* e, AnimationEventType type, const SkeletonEvent* ev, int loops) {
            std::ostringstream s;
            s << e->getTrackIndex() << ":" << e->getAnimation()->getName() << ":";
            switch (type) {
            case AnimationEventType::Start: s << "start"; break;
            case AnimationEventType::Interrupt: s << "interrupt"; break;
            case AnimationEventType::End: s << "end"; break;
            case AnimationEventType::Complete: s << "complete" << loops; break;
            case AnimationEventType::Event: s << ev->data->name << "@" << ev->time; break;
            }
            log_.push_back(s.str());
            if (onReport_) onReport_(e, type, loops);
        });
    }
    // Updates and poses, as the node does every frame.
    void step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) {
            state_->update(dt);
            state_->apply(*skeleton_);
            skeleton_->updateWorldTransform();
        }
    }
    std::string takeLog() {
        std::string s;
        for (const std::string& l : log_) s += (s.empty() ? "" : " ") + l;
        log_.clear();
        return s;
    }
    Bone& arm() { return *skeleton_->findBone("arm"); }
    Bone& body() { return *skeleton_->findBone("body"); }

    zt::TempDir dir_;
    zt::SkeletonFiles files_;
    RefPtr<SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationStateData> stateData_;
    std::unique_ptr<AnimationState> state_;
    std::vector<std::string> log_;
    std::function<void(TrackEntry*, AnimationEventType, int)> onReport_;
};

} // namespace

TEST_F(AnimationStateTest, PosesTimelineValues) {
    // Setup: arm rotation -90 at x 50; body rotation 90; body slot white.
    struct Case {
        const char* animation;
        float time;
        float armRotation, armX, bodyRotation, bodyAlpha, bodyGreen;
        const char* bodyAttachment;
        const char* drawnFirst;
    } cases[] = {
        {"swing", 0.0f, -90, 50, 90, 1, 1, "body", "body"},
        {"swing", 0.25f, -45, 50, 90, 0.75f, 0.75f, "body", "body"},   // translate is stepped
        {"swing", 0.5f, 0, 60, 90, 0.5f, 0.5f, "body", "body"},
        {"swing", 0.75f, -45, 60, 90, 0.25f, 0.25f, "body", "body"},  // held after its last key
        {"nod", 0.125f, -90, 50, 75, 1, 1, "body", "body"},           // before the attachment key
        {"nod", 0.375f, -90, 50, 75, 1, 1, "", "box"},                // Bezier in-out: half way at half time
        {"nod", 0.5f, -90, 50, 90, 1, 1, "body", "box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.time));
        skeleton_->setToSetupPose();
        data_->findAnimation(c.animation)->apply(*skeleton_, c.time, 1.0f);
        EXPECT_NEAR(arm().rotation, c.armRotation, kTol);
        EXPECT_NEAR(arm().x, c.armX, kTol);
        EXPECT_NEAR(body().rotation, c.bodyRotation, kTol);
        const Slot& slot = *skeleton_->findSlot("body");
        EXPECT_NEAR(slot.color.a, c.bodyAlpha, kTol);
        EXPECT_NEAR(slot.color.g, c.bodyGreen, kTol);
        EXPECT_NEAR(slot.color.r, 1, kTol);
        EXPECT_EQ(slot.getAttachment() ? slot.getAttachment()->getName() : "", c.bodyAttachment);
        EXPECT_EQ(skeleton_->getDrawOrder()[0]->getName(), c.drawnFirst);
    }
    // The Bezier key eases in: a quarter of the way in time is less than a quarter in value.
    skeleton_->setToSetupPose();
    data_->findAnimation("nod")->apply(*skeleton_, 0.3125f, 1.0f);
    EXPECT_LT(body().rotation, 90 - 30 + 30 * 0.25f);
    EXPECT_GT(body().rotation, 90 - 30);
}

TEST_F(AnimationStateTest, ReportsEveryPassOfALoop) {
    state_->setAnimation(0, "swing", true);
    EXPECT_EQ(takeLog(), "0:swing:start");
    // Steps of 0.25 s: keys at 0, 0.5 and 1 of each pass; complete at every second.
    step(0.25f);
    EXPECT_EQ(takeLog(), "0:swing:hit@0");
    step(0.25f);
    EXPECT_EQ(takeLog(), "0:swing:stop@0.5");
    step(0.25f);
    EXPECT_EQ(takeLog(), "");
    step(0.25f);
    EXPECT_EQ(takeLog(), "0:swing:hit@1 0:swing:complete1 0:swing:hit@0");
    // One long step over a pass and a half reports each pass in order.
    step(1.5f);
    EXPECT_EQ(takeLog(), "0:swing:stop@0.5 0:swing:hit@1 0:swing:complete2 0:swing:hit@0 0:swing:stop@0.5");
    EXPECT_NEAR(state_->getCurrent(0)->getTrackTime(), 2.5f, kTol);
    EXPECT_NEAR(state_->getCurrent(0)->getAnimationTime(), 0.5f, kTol);
    EXPECT_NEAR(arm().rotation, 0, kTol);
}

TEST_F(AnimationStateTest, FinishedOneShotHoldsItsLastPose) {
    TrackEntry* entry = state_->setAnimation(0, "swing", false);
    ASSERT_TRUE(entry);
    step(0.25f, 3);
    EXPECT_FALSE(entry->isComplete());
    takeLog();
    step(0.25f);
    EXPECT_EQ(takeLog(), "0:swing:hit@1 0:swing:complete1");
    step(0.25f, 8);
    EXPECT_EQ(takeLog(), "");  // complete once, no further events
    EXPECT_EQ(state_->getCurrent(0), entry);
    EXPECT_TRUE(entry->isComplete());
    EXPECT_NEAR(entry->getAnimationTime(), 1.0f, kTol);
    EXPECT_NEAR(arm().rotation, -90, kTol);
    EXPECT_NEAR(skeleton_->findSlot("body")->color.a, 0, kTol);
    // Code may change the pose of a finished entry's bones; the held pose is applied again next update.
    arm().rotation = 10;
    step(0.0f);
    EXPECT_NEAR(arm().rotation, -90, kTol);
}

TEST_F(AnimationStateTest, ZeroTimeUpdatePosesAtOnceAndReportsKeysAtZero) {
    state_->setAnimation(0, "nod", false);
    takeLog();
    body().rotation = 0;
    step(0.0f);
    EXPECT_NEAR(body().rotation, 90, kTol);
    EXPECT_EQ(takeLog(), "");  // nod has no key at 0
    state_->setAnimation(1, "swing", false);
    takeLog();
    step(0.0f);
    EXPECT_EQ(takeLog(), "1:swing:hit@0");
    step(0.0f);
    EXPECT_EQ(takeLog(), "");
}

TEST_F(AnimationStateTest, QueuedEntriesStartAfterTheirDelay) {
    // nod lasts 0.5 s; steps of 0.125 s.
    struct Case {
        float delay;
        int stepsBeforeSwitch;
        float timeAfterSwitch;  // what the step had beyond the start carries over
    } cases[] = {{0.0f, 4, 0}, {0.25f, 2, 0}, {-0.125f, 3, 0}, {0.75f, 6, 0}, {-1.0f, 1, 0.125f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        state_->clearTracks();
        state_->setAnimation(0, "nod", false);
        TrackEntry* queued = state_->addAnimation(0, "swing", false, c.delay);
        ASSERT_TRUE(queued);
        EXPECT_EQ(state_->getCurrent(0)->getNext(), queued);
        int steps = 0;
        while (state_->getCurrent(0) != queued && steps < 20) {
            step(0.125f);
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsBeforeSwitch);
        EXPECT_NEAR(queued->getTrackTime(), c.timeAfterSwitch, kTol);
    }
    // The reports of a switch: the old entry up to the switch, then the new one from 0.
    state_->clearTracks();
    state_->setAnimation(0, "nod", false);
    state_->addAnimation(0, "swing", true, 0.0f);
    takeLog();
    step(0.375f);
    step(0.25f);
    EXPECT_EQ(takeLog(), "0:nod:stop@0.5 0:nod:complete1 0:nod:interrupt 0:nod:end 0:swing:start 0:swing:hit@0");
    EXPECT_NEAR(state_->getCurrent(0)->getTrackTime(), 0.125f, kTol);
    // On an empty track a queued entry is current at once and waits out its delay.
    state_->clearTracks();
    takeLog();
    TrackEntry* waiting = state_->addAnimation(2, "swing", false, 0.25f);
    EXPECT_EQ(state_->getCurrent(2), waiting);
    EXPECT_EQ(takeLog(), "2:swing:start");
    step(0.125f);
    EXPECT_EQ(takeLog(), "");
    step(0.25f);
    EXPECT_EQ(takeLog(), "2:swing:hit@0");
    EXPECT_NEAR(waiting->getTrackTime(), 0.125f, kTol);
}

TEST_F(AnimationStateTest, MixFadesTheOldEntryOut) {
    ASSERT_TRUE(stateData_->setMix("nod", "swing", 0.5f));
    EXPECT_FLOAT_EQ(stateData_->getMix(data_->findAnimation("nod"), data_->findAnimation("swing")), 0.5f);
    EXPECT_FLOAT_EQ(stateData_->getMix(data_->findAnimation("swing"), data_->findAnimation("nod")), 0.0f);
    state_->setAnimation(0, "nod", true);
    step(0.125f);  // nod at 0.125: body rotation 75
    TrackEntry* swing = state_->setAnimation(0, "swing", false);
    ASSERT_TRUE(swing);
    EXPECT_FLOAT_EQ(swing->getMixDuration(), 0.5f);
    ASSERT_TRUE(swing->getMixingFrom());
    step(0.125f);
    // Mix alpha 0.25. nod at 0.25 (body -30 from setup), swing at 0.125 (arm +22.5).
    EXPECT_NEAR(body().rotation, 90 - 30 * 0.75f, kTol);  // only nod drives it: back toward setup
    EXPECT_NEAR(arm().rotation, -90 + 22.5f * 0.25f, kTol);  // only swing drives it: from setup
    step(0.125f);
    // Alpha 0.5; nod at 0.375 (-15), swing at 0.25 (+45).
    EXPECT_NEAR(body().rotation, 90 - 15 * 0.5f, kTol);
    EXPECT_NEAR(arm().rotation, -90 + 45 * 0.5f, kTol);
    step(0.25f);  // the mix completes: swing alone, nod's bone back at setup
    EXPECT_NEAR(arm().rotation, -90 + 90, kTol);
    EXPECT_NEAR(body().rotation, 90, kTol);
    step(0.125f);
    EXPECT_EQ(swing->getMixingFrom(), nullptr);
    LogCapture log;
    EXPECT_FALSE(stateData_->setMix("nod", "dance", 1.0f));
    EXPECT_TRUE(log.contains("animation not found: dance"));
}

TEST_F(AnimationStateTest, ListenersMayStartAnimationsOnTheirOwnTrack) {
    // On every completion of track 0, play nod once on the same track (the
    // bear's idle after every swipe).
    onReport_ = [this](TrackEntry* e, AnimationEventType type, int) {
        if (type == AnimationEventType::Complete && e->getTrackIndex() == 0)
            state_->setAnimation(0, "nod", false);
    };
    state_->setAnimation(0, "swing", false);
    step(0.5f, 2);
    EXPECT_EQ(takeLog(),
              "0:swing:start 0:swing:hit@0 0:swing:stop@0.5 0:swing:hit@1 0:swing:complete1 "
              "0:swing:interrupt 0:swing:end 0:nod:start");
    EXPECT_EQ(state_->getCurrent(0)->getAnimation()->getName(), "nod");
    EXPECT_NEAR(state_->getCurrent(0)->getTrackTime(), 0, kTol);
    step(0.5f);
    EXPECT_EQ(takeLog(), "0:nod:stop@0.5 0:nod:complete1 0:nod:interrupt 0:nod:end 0:nod:start");
    // A listener clearing every track, its own included.
    onReport_ = [this](TrackEntry*, AnimationEventType type, int) {
        if (type == AnimationEventType::Complete) state_->clearTracks();
    };
    step(0.5f);
    EXPECT_EQ(takeLog(), "0:nod:stop@0.5 0:nod:complete1 0:nod:end");
    EXPECT_EQ(state_->getCurrent(0), nullptr);
}

TEST_F(AnimationStateTest, TracksApplyInOrderAndClearIndependently) {
    // Track 17 (the crocodile uses 0-17) wins over track 0 on the arm.
    state_->setAnimation(0, "swing", true);
    state_->setAnimation(17, "swing", false)->setTrackTime(0.5f);
    EXPECT_EQ(state_->getTrackCount(), 18);
    step(0.0f);
    EXPECT_NEAR(arm().rotation, 0, kTol);
    takeLog();
    state_->clearTrack(17);
    EXPECT_EQ(takeLog(), "17:swing:end");
    EXPECT_EQ(state_->getCurrent(17), nullptr);
    EXPECT_NE(state_->getCurrent(0), nullptr);
    state_->clearTrack(5);  // empty: nothing
    state_->clearTrack(99);
    EXPECT_EQ(takeLog(), "");
    state_->clearTracks();
    EXPECT_EQ(takeLog(), "0:swing:end");
}

TEST_F(AnimationStateTest, TimeScalesAndSeeking) {
    TrackEntry* e = state_->setAnimation(0, "swing", true);
    e->setTimeScale(2.0f);
    state_->setTimeScale(0.5f);
    step(0.25f);
    EXPECT_NEAR(e->getTrackTime(), 0.25f, kTol);
    e->setTimeScale(0.0f);  // paused
    step(1.0f);
    EXPECT_NEAR(e->getTrackTime(), 0.25f, kTol);
    e->setTimeScale(1.0f);
    state_->setTimeScale(1.0f);
    takeLog();
    e->setTrackTime(1.75f);  // seek: what lies between is not reported
    step(0.25f);
    EXPECT_EQ(takeLog(), "0:swing:hit@1 0:swing:complete2 0:swing:hit@0");
}

TEST_F(AnimationStateTest, UnknownNamesLeaveTheTrackAlone) {
    TrackEntry* e = state_->setAnimation(0, "swing", true);
    takeLog();
    LogCapture log;
    EXPECT_EQ(state_->setAnimation(0, "dance", false), nullptr);
    EXPECT_EQ(state_->addAnimation(0, "dance", false, 0.0f), nullptr);
    EXPECT_TRUE(log.contains("animation not found: dance"));
    EXPECT_EQ(state_->getCurrent(0), e);
    EXPECT_EQ(e->getNext(), nullptr);
    EXPECT_EQ(state_->setAnimation(-1, "swing", false), nullptr);
    EXPECT_EQ(takeLog(), "");
}

TEST_F(AnimationStateTest, ZeroLengthAnimationCompletesOnItsFirstUpdate) {
    const char* json = R"({"bones": [{"name": "root"}], "events": {"e": {}},
        "animations": {"still": {"events": [{"time": 0, "name": "e"}]}}})";
    SkeletonJson reader(nullptr);
    RefPtr<SkeletonData> data = reader.readSkeletonData(json);
    ASSERT_TRUE(data);
    AnimationStateData sd(data.get());
    AnimationState state(&sd);
    std::vector<std::string> seen;
    state.setListener([&](TrackEntry*, AnimationEventType t, const SkeletonEvent*, int loops) {
        if (t == AnimationEventType::Complete) seen.push_back("complete" + std::to_string(loops));
        if (t == AnimationEventType::Event) seen.push_back("event");
    });
    state.setAnimation(0, "still", true);
    state.update(0.1f);
    state.update(0.1f);
    EXPECT_EQ(seen, (std::vector<std::string>{"event", "complete1"}));
}
