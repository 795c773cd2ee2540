// The document keyframe timeline on a 60-frame fixture: values of every frame
// kind, event order and last-frame calls over ranges and step patterns, held
// and tweened segments, easing numbers, clones, and callbacks that change the
// play; and on one whose timelines start late: first key frames reached after
// the play's start, and loop passes that each begin at their start frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/ActionTimeline.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "tests/support/SceneFixture.h"

using namespace ze;

namespace {

constexpr float kTol = 1e-3f;

template <class F>
F* key(Timeline* t, int index, bool tween = true, int tweenType = 0) {
    F* f = F::create();
    f->setFrameIndex(index);
    f->setTween(tween);
    f->setTweenType(tweenType);
    t->addFrame(f);
    return f;
}

Timeline* timeline(ActionTimeline* owner, int tag, const char* property) {
    Timeline* t = Timeline::create();
    t->setActionTag(tag);
    t->setProperty(property);
    owner->addTimeline(t);
    return t;
}

// The fixture, 60 frames at speed 1:
//   tag 1 "Position": 0 (0, 0) linear -> 30 (300, 0) held -> 45 (450, 100) sine in -> 60 (600, 100)
//   tag 1 "FrameEvent": 0 "start", 10 "ten", 29 "Aniend", 30 "thirty", 59 "late", 60 "end"
//   tag 2 "Alpha": 10 255 linear -> 20 0;  "VisibleForFrame": 0 true, 15 false, 40 true
//   tag 3 "CColor": 0 (255, 0, 0) linear -> 10 (0, 0, 255); "Scale": 0 (1, 1) -> 20 (2, 3);
//         "RotationSkew": 0 (0, 0) -> 10 (90, 45) quad out; "AnchorPoint": 0 (0, 0) -> 10 (1, 0.5);
//         "ZOrder": 0 z 1, 5 z 7 (tween on, still stepped)
//   tag 9 (never bound) "FrameEvent": 5 "unbound"
// Named ranges: "intro" 0-30, "hit" 30-30, "all" 0-60.
ActionTimeline* makeFixture() {
    ActionTimeline* a = ActionTimeline::create();
    a->setFrameDuration(60);
    a->setTimeSpeed(1.0f);
    Timeline* pos = timeline(a, 1, "Position");
    key<PositionFrame>(pos, 0)->setPosition(Vec2(0, 0));
    key<PositionFrame>(pos, 30, false)->setPosition(Vec2(300, 0));
    key<PositionFrame>(pos, 45, true, 1)->setPosition(Vec2(450, 100));
    key<PositionFrame>(pos, 60)->setPosition(Vec2(600, 100));
    Timeline* events = timeline(a, 1, "FrameEvent");
    for (auto e : std::vector<std::pair<int, const char*>>{
             {0, "start"}, {10, "ten"}, {29, "Aniend"}, {30, "thirty"}, {59, "late"}, {60, "end"}})
        key<EventFrame>(events, e.first)->setEvent(e.second);
    Timeline* alpha = timeline(a, 2, "Alpha");
    key<AlphaFrame>(alpha, 10)->setAlpha(255);
    key<AlphaFrame>(alpha, 20)->setAlpha(0);
    Timeline* visible = timeline(a, 2, "VisibleForFrame");
    key<VisibleFrame>(visible, 0)->setVisible(true);
    key<VisibleFrame>(visible, 15)->setVisible(false);
    key<VisibleFrame>(visible, 40)->setVisible(true);
    Timeline* color = timeline(a, 3, "CColor");
    key<ColorFrame>(color, 0)->setColor(Color3B(255, 0, 0));
    key<ColorFrame>(color, 10)->setColor(Color3B(0, 0, 255));
    Timeline* scale = timeline(a, 3, "Scale");
    key<ScaleFrame>(scale, 0)->setScale(1);
    ScaleFrame* s = key<ScaleFrame>(scale, 20);
    s->setScaleX(2);
    s->setScaleY(3);
    Timeline* skew = timeline(a, 3, "RotationSkew");
    key<RotationSkewFrame>(skew, 0, true, 5);
    RotationSkewFrame* k = key<RotationSkewFrame>(skew, 10);
    k->setSkewX(90);
    k->setSkewY(45);
    Timeline* anchor = timeline(a, 3, "AnchorPoint");
    key<AnchorPointFrame>(anchor, 0);
    key<AnchorPointFrame>(anchor, 10)->setAnchorPoint(Vec2(1, 0.5f));
    Timeline* z = timeline(a, 3, "ZOrder");
    key<ZOrderFrame>(z, 0)->setZOrder(1);
    key<ZOrderFrame>(z, 5)->setZOrder(7);
    Timeline* unbound = timeline(a, 9, "FrameEvent");
    key<EventFrame>(unbound, 5)->setEvent("unbound");
    a->addAnimationInfo({"intro", 0, 30});
    a->addAnimationInfo({"hit", 30, 30});
    a->addAnimationInfo({"all", 0, 60});
    return a;
}

// An inner-action frame that records each entry as (its index, the frame reached).
struct Recording : InnerActionFrame {
    std::vector<std::pair<int, int>>* calls = nullptr;
    void onEnter(TimelineFrame*, int current) override { calls->push_back({getFrameIndex(), current}); }
    TimelineFrame* clone() const override {
        auto* f = new Recording();
        f->autorelease();
        f->cloneInnerProperty(this);
        f->calls = calls;
        return f;
    }
    static Recording* add(Timeline* t, int index, std::vector<std::pair<int, int>>* calls) {
        auto* f = new Recording();
        f->autorelease();
        f->calls = calls;
        f->setFrameIndex(index);
        t->addFrame(f);
        return f;
    }
};

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeline_ = makeFixture();
        for (auto& n : nodes_) n = Node::create();
        timeline_->bindTag(1, nodes_[0].get());
        timeline_->bindTag(2, nodes_[1].get());
        timeline_->bindTag(3, nodes_[2].get());
        timeline_->startWithTarget(nodes_[0].get());
        timeline_->setFrameEventCallback([this](EventFrame* e) {
            log_ += (log_.empty() ? "" : " ") + std::string("s") + std::to_string(step_) + ":" + e->getEvent();
            if (onEvent_) onEvent_(e);
        });
        timeline_->setLastFrameCallback([this] {
            log_ += (log_.empty() ? "" : " ") + std::string("s") + std::to_string(step_) + ":LAST";
            if (onLast_) onLast_();
        });
    }
    // Steps of n frames (dt = n / 60 s); the step counter names log entries.
    void run(int framesPerStep, int steps) {
        for (int i = 0; i < steps; ++i, ++step_) timeline_->step(framesPerStep / 60.0f);
    }
    Node* node(int i) { return nodes_[i].get(); }

    AutoreleasePool pool_;
    RefPtr<ActionTimeline> timeline_;
    RefPtr<Node> nodes_[3];
    std::string log_;
    int step_ = 0;
    std::function<void(EventFrame*)> onEvent_;
    std::function<void()> onLast_;
};

} // namespace

TEST_F(TimelineTest, ShowsEveryFrameKindAtAFrame) {
    struct Case {
        int frame;
        Vec2 position;
        int opacity;
        bool visible;
        Color3B color;
        float scaleX, scaleY, skewX, skewY;
        Vec2 anchor;
        int z;
    } cases[] = {
        // Before the alpha timeline's first key frame its value holds.
        {0, {0, 0}, 255, true, {255, 0, 0}, 1, 1, 0, 0, {0, 0}, 1},
        {4, {40, 0}, 255, true, {153, 0, 102}, 1.2f, 1.4f, 90 * (1 - 0.6f * 0.6f), 45 * (1 - 0.6f * 0.6f), {0.4f, 0.2f}, 1},
        {5, {50, 0}, 255, true, {128, 0, 128}, 1.25f, 1.5f, 67.5f, 33.75f, {0.5f, 0.25f}, 7},
        {13, {130, 0}, 179, true, {0, 0, 255}, 1.65f, 2.3f, 90, 45, {1, 0.5f}, 7},
        {15, {150, 0}, 128, false, {0, 0, 255}, 1.75f, 2.5f, 90, 45, {1, 0.5f}, 7},
        {30, {300, 0}, 0, false, {0, 0, 255}, 2, 3, 90, 45, {1, 0.5f}, 7},
        {40, {300, 0}, 0, true, {0, 0, 255}, 2, 3, 90, 45, {1, 0.5f}, 7},
        // Sine in over 45-60: 1 - cos(pi / 6) of the way at frame 50.
        {50, {450 + 150 * (1 - std::cos(kPi / 6)), 100}, 0, true, {0, 0, 255}, 2, 3, 90, 45, {1, 0.5f}, 7},
        {60, {600, 100}, 0, true, {0, 0, 255}, 2, 3, 90, 45, {1, 0.5f}, 7},
        {75, {600, 100}, 0, true, {0, 0, 255}, 2, 3, 90, 45, {1, 0.5f}, 7},  // holds after the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        timeline_->gotoFrameAndPause(c.frame);
        EXPECT_FALSE(timeline_->isPlaying());
        EXPECT_EQ(timeline_->getCurrentFrame(), c.frame);
        EXPECT_NEAR(node(0)->getPositionX(), c.position.x, kTol);
        EXPECT_NEAR(node(0)->getPositionY(), c.position.y, kTol);
        EXPECT_EQ(node(1)->getOpacity(), c.opacity);
        EXPECT_EQ(node(1)->isVisible(), c.visible);
        EXPECT_EQ(node(2)->getColor(), c.color);
        EXPECT_NEAR(node(2)->getScaleX(), c.scaleX, kTol);
        EXPECT_NEAR(node(2)->getScaleY(), c.scaleY, kTol);
        EXPECT_NEAR(node(2)->getRotationSkewX(), c.skewX, kTol);
        EXPECT_NEAR(node(2)->getRotationSkewY(), c.skewY, kTol);
        EXPECT_NEAR(node(2)->getAnchorPoint().x, c.anchor.x, kTol);
        EXPECT_NEAR(node(2)->getAnchorPoint().y, c.anchor.y, kTol);
        EXPECT_EQ(node(2)->getLocalZOrder(), c.z);
    }
    EXPECT_EQ(log_, "");  // showing a frame reports no events
}

TEST_F(TimelineTest, EventsAndLastFrameCallsOverRangesAndStepPatterns) {
    struct Case {
        const char* range;
        bool loop;
        int framesPerStep, steps;
        const char* log;
    } cases[] = {
        {"intro", false, 1, 40, "s0:start s5:unbound s10:ten s29:Aniend s30:thirty s30:LAST"},
        {"intro", false, 2, 20, "s0:start s3:unbound s5:ten s15:Aniend s15:thirty s15:LAST"},
        {"intro", false, 7, 8, "s0:start s1:unbound s2:ten s5:Aniend s5:thirty s5:LAST"},
        // One long step over the whole range after the first.
        {"intro", false, 45, 3, "s0:start s1:unbound s1:ten s1:Aniend s1:thirty s1:LAST"},
        {"hit", false, 1, 3, "s0:thirty s0:LAST"},
        {"hit", true, 1, 3, "s0:thirty s0:LAST s1:thirty s1:LAST s2:thirty s2:LAST"},
        {"hit", true, 7, 2, "s0:thirty s0:LAST s1:thirty s1:LAST"},
        // Every pass shows frames 0 to 60: 61 steps each.
        {"all", true, 1, 123,
         "s0:start s5:unbound s10:ten s29:Aniend s30:thirty s59:late s60:end s60:LAST "
         "s61:start s66:unbound s71:ten s90:Aniend s91:thirty s120:late s121:end s121:LAST s122:start"},
        {"all", true, 2, 32,
         "s0:start s3:unbound s5:ten s15:Aniend s15:thirty s30:late s30:end s30:LAST "
         "s31:start"},
        // 7 a step: the next pass shows 0, then goes on with the 3 frames that
        // ran beyond the end (0 + 3 + 7 = 10).
        {"all", true, 7, 15,
         "s0:start s1:unbound s2:ten s5:Aniend s5:thirty s9:late s9:end s9:LAST "
         "s10:start s11:unbound s11:ten s14:Aniend s14:thirty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range) + (c.loop ? " looping, " : ", ") + std::to_string(c.framesPerStep) +
                     " a step");
        log_.clear();
        step_ = 0;
        ASSERT_TRUE(timeline_->play(c.range, c.loop));
        run(c.framesPerStep, c.steps);
        EXPECT_EQ(log_, c.log);
        EXPECT_EQ(timeline_->isPlaying(), c.loop);
        EXPECT_EQ(timeline_->isDone(), !c.loop);
    }
}

TEST_F(TimelineTest, HeldSegmentsLeaveTheNodeAloneAndTweenedOnesFollowEveryStep) {
    timeline_->play("all", false);
    run(1, 31);  // frames 0..30
    EXPECT_NEAR(node(0)->getPositionX(), 300, kTol);
    node(0)->setPosition(999, 999);  // code moves the node during the held segment 30..45
    run(1, 14);                      // frames 31..44
    EXPECT_NEAR(node(0)->getPositionX(), 999, kTol);
    run(1, 1);  // frame 45 enters the next segment
    EXPECT_NEAR(node(0)->getPositionX(), 450, kTol);
    EXPECT_NEAR(node(0)->getPositionY(), 100, kTol);
    node(0)->setPosition(0, 0);  // inside a tweened segment the next step sets it again
    run(1, 5);
    EXPECT_NEAR(node(0)->getPositionX(), 450 + 150 * (1 - std::cos(kPi / 6)), kTol);
    // A play starts by applying its segment anew, even a held one it is already in.
    timeline_->play(32, 40, false);
    node(0)->setPosition(5, 5);
    run(1, 1);
    EXPECT_NEAR(node(0)->getPositionX(), 300, kTol);
}

TEST_F(TimelineTest, TimeSpeedScalesFrames) {
    timeline_->setTimeSpeed(2.0f);
    timeline_->play("intro", false);
    run(1, 16);
    EXPECT_EQ(timeline_->getCurrentFrame(), 30);
    EXPECT_EQ(log_, "s0:start s3:unbound s5:ten s15:Aniend s15:thirty s15:LAST");
    // The elapsed time counts real seconds from the play's first step.
    EXPECT_NEAR(timeline_->getElapsed(), 15 / 60.0f, 1e-4);
}

TEST_F(TimelineTest, EasingNumbersAndTheCustomCurve) {
    RefPtr<PositionFrame> f = PositionFrame::create();
    struct Case {
        int type;
        float t, value;
    } cases[] = {
        {0, 0.25f, 0.25f},
        {1, 0.5f, 1 - std::cos(kPi / 4)},  // sine in
        {2, 0.5f, std::sin(kPi / 4)},      // sine out
        {5, 0.5f, 0.75f},                  // quad out
        {7, 0.5f, 0.125f},                 // cubic in
        {16, 1.0f, 1.0f},                  // expo in ends exactly
        {25, 0.0f, 0.0f},                  // back in starts exactly
        {30, 0.5f, 0.5f},                  // bounce in-out is symmetric
        {31, 0.3f, 0.3f},                  // unknown numbers are linear
        {-7, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        f->setTweenType(c.type);
        EXPECT_NEAR(f->ease(c.t), c.value, 1e-4);
    }
    f->setTweenType(TimelineFrame::kCustomEasing);
    // Fewer than four points: linear.
    f->setEasingParams({0, 0, 1, 1});
    EXPECT_NEAR(f->ease(0.3f), 0.3f, 1e-4);
    // The generator's curve (0, 0), (a, b), (c, d), (1, 1): an ease in-out.
    f->setEasingParams({0, 0, 0.5f, 0, 0.5f, 1, 1, 1});
    EXPECT_NEAR(f->ease(0.5f), 0.5f, 1e-4);
    EXPECT_LT(f->ease(0.25f), 0.2f);
    EXPECT_GT(f->ease(0.75f), 0.8f);
    EXPECT_NEAR(f->ease(0.0f), 0.0f, 1e-4);
    EXPECT_NEAR(f->ease(1.0f), 1.0f, 1e-4);
    // Two straight segments through (0.5, 0.8): y where x equals t.
    f->setEasingParams({0, 0, 0.25f, 0.4f, 0.25f, 0.4f, 0.5f, 0.8f, 0.75f, 0.9f, 0.75f, 0.9f, 1, 1});
    EXPECT_NEAR(f->ease(0.25f), 0.4f, 1e-3);
    EXPECT_NEAR(f->ease(0.5f), 0.8f, 1e-3);
    EXPECT_NEAR(f->ease(0.75f), 0.9f, 1e-3);
    // A timeline applies it: alpha 255 -> 0 over frames 10..20 with that curve.
    Timeline* alpha = timeline_->getTimelinesForTag(2)[0];
    alpha->getFrames()[0]->setTweenType(TimelineFrame::kCustomEasing);
    alpha->getFrames()[0]->setEasingParams({0, 0, 0.25f, 0.4f, 0.25f, 0.4f, 0.5f, 0.8f, 0.75f, 0.9f, 0.75f, 0.9f, 1, 1});
    timeline_->gotoFrameAndPause(15);
    EXPECT_EQ(node(1)->getOpacity(), 51);  // 255 - 255 * 0.8
}

TEST_F(TimelineTest, ClonesAreIndependent) {
    timeline_->setTag(32019);
    timeline_->setTimeSpeed(1.5f);
    // A timeline added last with a low tag comes first in the clone.
    key<EventFrame>(timeline(timeline_.get(), -4, "FrameEvent"), 1)->setEvent("first");
    RefPtr<ActionTimeline> copy = timeline_->clone();
    EXPECT_EQ(copy->getFrameDuration(), 60);
    EXPECT_FLOAT_EQ(copy->getTimeSpeed(), 1.5f);
    EXPECT_EQ(copy->getTag(), Action::kInvalidTag);
    ASSERT_EQ(copy->getTimelines().size(), timeline_->getTimelines().size());
    std::vector<int> tags;
    for (Timeline* t : copy->getTimelines()) {
        tags.push_back(t->getActionTag());
        EXPECT_EQ(t->getNode(), nullptr);
    }
    EXPECT_EQ(tags, (std::vector<int>{-4, 1, 1, 2, 2, 3, 3, 3, 3, 3, 9}));
    EXPECT_EQ(copy->getTimelines()[1]->getProperty(), "Position");
    ASSERT_TRUE(copy->getAnimationInfo("intro"));
    EXPECT_EQ(copy->getAnimationInfo("intro")->endIndex, 30);

    // Editing the copy's key frames leaves the original alone.
    auto* first = dynamic_cast<PositionFrame*>(copy->getTimelines()[1]->getFrames()[0]);
    ASSERT_TRUE(first);
    first->setPosition(Vec2(-50, -50));
    copy->getTimelines()[1]->getFrames()[1]->setFrameIndex(20);
    timeline_->gotoFrameAndPause(0);
    EXPECT_NEAR(node(0)->getPositionX(), 0, kTol);
    // No callbacks came along: the copy plays silently.
    copy->bindTag(1, node(0));
    copy->startWithTarget(node(0));
    copy->play("intro", false);
    copy->step(0);
    EXPECT_NEAR(node(0)->getPositionX(), -50, kTol);
    copy->step(10 / 60.0f);
    EXPECT_EQ(log_, "");
    // Frames of every kind clone with their values.
    RefPtr<ActionTimeline> again = timeline_->clone();
    again->bindTag(3, node(1));
    again->gotoFrameAndPause(5);
    EXPECT_EQ(node(1)->getColor(), Color3B(128, 0, 128));
    EXPECT_EQ(node(1)->getLocalZOrder(), 7);
}

TEST_F(TimelineTest, CallbacksThatChangeThePlay) {
    // Pausing at "Aniend" drops the rest of the step: no "thirty", no last-frame call.
    onEvent_ = [this](EventFrame* e) {
        if (e->getEvent() == "Aniend") timeline_->pause();
    };
    timeline_->play("intro", false);
    run(2, 16);
    EXPECT_EQ(log_, "s0:start s3:unbound s5:ten s15:Aniend");
    EXPECT_FALSE(timeline_->isDone());
    // Resuming goes on from there; events already passed are not repeated.
    onEvent_ = nullptr;
    timeline_->resume();
    log_.clear();
    run(2, 1);
    EXPECT_EQ(log_, "s16:LAST");
    EXPECT_TRUE(timeline_->isDone());

    // The last-frame call may start the next play: "hit" then "intro" again.
    log_.clear();
    step_ = 0;
    int plays = 0;
    onLast_ = [&] {
        if (++plays == 1) timeline_->play("intro", false);
    };
    timeline_->play("hit", false);
    run(1, 3);
    EXPECT_EQ(log_, "s0:thirty s0:LAST s1:start");
    EXPECT_TRUE(timeline_->isPlaying());
    // Bad ranges and names play nothing.
    LogCapture capture;
    EXPECT_FALSE(timeline_->play(20, 10, false));
    EXPECT_FALSE(timeline_->play("outro", false));
    EXPECT_TRUE(capture.contains("animation not found: outro"));
    EXPECT_TRUE(timeline_->play(ActionTimeline::kAllAnimationName, false));
    EXPECT_EQ(timeline_->getEndFrame(), 60);
}

TEST_F(TimelineTest, InnerActionFramesSeeEveryEntryWithTheFrameReached) {
    std::vector<std::pair<int, int>> calls;
    Timeline* inner = timeline(timeline_.get(), 4, "ActionValue");
    for (int index : {0, 10, 20}) {
        Recording* f = Recording::add(inner, index, &calls);
        f->setInnerActionType(InnerActionFrame::InnerActionType::NoLoopAction);
        f->setAnimationName("spin");
        f->setEnterWithName(true);
    }
    timeline_->bindTag(4, node(0));
    timeline_->play("intro", false);
    run(7, 5);  // frames 0, 7, 14, 21, 28: 10 and 20 are jumped over
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 0}, {10, 14}, {20, 21}}));
    RefPtr<ActionTimeline> copy = timeline_->clone();
    auto* cloned = dynamic_cast<Recording*>(copy->getTimelinesForTag(4)[0]->getFrames()[1]);
    ASSERT_TRUE(cloned);
    EXPECT_EQ(cloned->getFrameIndex(), 10);
    EXPECT_EQ(cloned->getAnimationName(), "spin");
    EXPECT_TRUE(cloned->isEnterWithName());
    EXPECT_EQ(cloned->getInnerActionType(), InnerActionFrame::InnerActionType::NoLoopAction);
}

namespace {

// A 60-frame timeline whose every timeline starts late: one node (tag 1) with a
// single key frame of each value kind at 50, an inner-action key frame alone at
// 50 and an event key frame alone at 50; a second node (tag 2) with one-frame
// keys at the start of its range: visibility false at 0 and 20, true at 1 and
// 21, and inner-action frames at 0 and 20.
class LateKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeline_ = ActionTimeline::create();
        timeline_->setFrameDuration(60);
        key<VisibleFrame>(timeline(timeline_.get(), 1, "VisibleForFrame"), 50)->setVisible(false);
        key<PositionFrame>(timeline(timeline_.get(), 1, "Position"), 50)->setPosition(Vec2(50, 5));
        key<ScaleFrame>(timeline(timeline_.get(), 1, "Scale"), 50)->setScale(3);
        RotationSkewFrame* skew = key<RotationSkewFrame>(timeline(timeline_.get(), 1, "RotationSkew"), 50);
        skew->setSkewX(30);
        skew->setSkewY(60);
        key<ColorFrame>(timeline(timeline_.get(), 1, "CColor"), 50)->setColor(Color3B(1, 2, 3));
        key<AlphaFrame>(timeline(timeline_.get(), 1, "Alpha"), 50)->setAlpha(40);
        key<AnchorPointFrame>(timeline(timeline_.get(), 1, "AnchorPoint"), 50)->setAnchorPoint(Vec2(1, 1));
        key<ZOrderFrame>(timeline(timeline_.get(), 1, "ZOrder"), 50)->setZOrder(9);
        Recording::add(timeline(timeline_.get(), 1, "ActionValue"), 50, &calls_);
        key<EventFrame>(timeline(timeline_.get(), 1, "FrameEvent"), 50)->setEvent("fifty");
        Timeline* blink = timeline(timeline_.get(), 2, "VisibleForFrame");
        for (int start : {0, 20}) {
            key<VisibleFrame>(blink, start)->setVisible(false);
            key<VisibleFrame>(blink, start + 1)->setVisible(true);
        }
        Timeline* starts = timeline(timeline_.get(), 2, "ActionValue");
        for (int start : {0, 20}) Recording::add(starts, start, &startCalls_);
        late_ = Node::create();
        blinking_ = Node::create();
        timeline_->bindTag(1, late_.get());
        timeline_->bindTag(2, blinking_.get());
        timeline_->startWithTarget(late_.get());
        timeline_->setFrameEventCallback([this](EventFrame* e) { events_.push_back({e->getEvent(), step_}); });
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i, ++step_) timeline_->step(1 / 60.0f);
    }
    // What code may do to the node while the lead-in holds.
    void disturb() {
        Node* n = late_.get();
        n->setVisible(true);
        n->setPosition(-1, -1);
        n->setScale(1);
        n->setRotationSkewX(0);
        n->setRotationSkewY(0);
        n->setColor(Color3B::WHITE);
        n->setOpacity(255);
        n->setAnchorPoint(Vec2(0, 0));
        n->setLocalZOrder(0);
    }
    bool showsTheKeys() const {
        const Node* n = late_.get();
        return !n->isVisible() && n->getPosition() == Vec2(50, 5) && n->getScaleX() == 3 && n->getScaleY() == 3 &&
               n->getRotationSkewX() == 30 && n->getRotationSkewY() == 60 && n->getColor() == Color3B(1, 2, 3) &&
               n->getOpacity() == 40 && n->getAnchorPoint() == Vec2(1, 1) && n->getLocalZOrder() == 9;
    }

    AutoreleasePool pool_;
    RefPtr<ActionTimeline> timeline_;
    RefPtr<Node> late_, blinking_;
    std::vector<std::pair<int, int>> calls_, startCalls_;
    std::vector<std::pair<std::string, int>> events_;
    int step_ = 0;
};

} // namespace

TEST_F(LateKeyTest, FirstKeyFramesAfterThePlaysStartAreEntered) {
    struct Case {
        int start;
        bool loop;
    } cases[] = {{0, false}, {20, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.loop ? " looping" : ""));
        calls_.clear();
        events_.clear();
        step_ = 0;
        ASSERT_TRUE(timeline_->play(c.start, 60, c.loop));
        const int passes = c.loop ? 2 : 1;
        const int stepsToFifty = 50 - c.start;
        std::vector<std::pair<int, int>> calls;
        std::vector<std::pair<std::string, int>> events;
        for (int pass = 0; pass < passes; ++pass) {
            SCOPED_TRACE(pass);
            run(1);
            // Before the first key frames their values hold.
            EXPECT_TRUE(showsTheKeys());
            disturb();
            run(stepsToFifty - 1);  // frame 49: the lead-in leaves the node alone
            EXPECT_TRUE(late_->isVisible());
            EXPECT_EQ(late_->getPosition(), Vec2(-1, -1));
            run(1);  // frame 50 enters the first key frames
            EXPECT_TRUE(showsTheKeys());
            run(10);  // to the end frame
            // The inner-action frame sees the lead-in (which it ignores) and frame 50.
            calls.insert(calls.end(), {{50, c.start}, {50, 50}});
            events.push_back({"fifty", pass * (61 - c.start) + stepsToFifty});
        }
        EXPECT_EQ(calls_, calls);
        EXPECT_EQ(events_, events);
        EXPECT_EQ(timeline_->isDone(), !c.loop);
    }
}

TEST_F(LateKeyTest, EveryLoopPassStartsAtTheStartFrame) {
    for (int start : {0, 20}) {
        SCOPED_TRACE(start);
        startCalls_.clear();
        ASSERT_TRUE(timeline_->play(start, start + 10, true));
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(pass);
            run(1);
            EXPECT_EQ(timeline_->getCurrentFrame(), start);
            EXPECT_FALSE(blinking_->isVisible());  // the one-frame key at the start
            run(1);
            EXPECT_TRUE(blinking_->isVisible());
            run(9);  // to the end frame
            EXPECT_EQ(timeline_->getCurrentFrame(), start + 10);
        }
        const std::vector<std::pair<int, int>> everyPass(3, {start, start});
        EXPECT_EQ(startCalls_, everyPass);
    }
}

namespace {
class TimelineOnSceneTest : public zt::SceneTest {};
} // namespace

TEST_F(TimelineOnSceneTest, RunsAsAnActionAndLeavesWhenAOneShotEnds) {
    RefPtr<Node> target = Node::create();
    scene()->addChild(target.get());
    RefPtr<ActionTimeline> once = makeFixture();
    once->bindAll(target.get());
    target->runAction(once.get());
    once->play("intro", false);
    std::vector<std::string> events;
    once->setFrameEventCallback([&](EventFrame* e) { events.push_back(e->getEvent()); });
    step(31);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "unbound", "ten", "Aniend", "thirty"}));
    EXPECT_EQ(target->getNumberOfRunningActions(), 0u);
    RefPtr<ActionTimeline> looping = makeFixture();
    target->runAction(looping.get());
    looping->play("hit", true);
    step(10);
    EXPECT_EQ(target->getNumberOfRunningActions(), 1u);
    // A bound node that goes away unbinds; the timeline keeps reporting events.
    RefPtr<ActionTimeline> orphan = makeFixture();
    {
        RefPtr<Node> gone = Node::create();
        orphan->bindAll(gone.get());
    }
    AutoreleasePool::framePool().clear();
    int count = 0;
    orphan->setFrameEventCallback([&](EventFrame*) { ++count; });
    target->runAction(orphan.get());
    orphan->play("intro", false);
    step(31);
    EXPECT_EQ(count, 5);
}
