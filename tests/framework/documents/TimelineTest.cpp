// Document timelines: durations, binding by action tag, the play variants,
// frame events and last-frame callbacks, inner-action frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Timeline.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "tests/framework/documents/DocumentFixture.h"

namespace {

constexpr const char* kAll = "fixtures/json/layout2_all.json";

class TimelineTest : public zt::DocumentTest {
protected:
    QXLayerJson* load(const std::string& path) {
        ze::RefPtr<QXLayerJson> doc(QXLayerJson::create(path));
        if (doc) scene()->addChild(doc.get());
        return doc.get();
    }

    // A start callback that records the clone's events and last-frame calls.
    QXTimelineStartCallback recorder() {
        return [this](QXActionTimeline* clone) {
            clone->setFrameEventCallback([this](ze::EventFrame* e) { events_.push_back(e->getEvent()); });
            clone->setLastFrameCallback([this] { ++lastFrames_; });
        };
    }

    std::vector<std::string> events_;
    int lastFrames_ = 0;
};

ze::Timeline* timelineOf(ze::ActionTimeline* t, const std::string& property, ze::Node* node) {
    for (ze::Timeline* tl : t->getTimelines())
        if (tl->getProperty() == property && tl->getNode() == node) return tl;
    return nullptr;
}

TEST_F(TimelineTest, DurationsFollowSpeedAndRanges) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* speed = load("fixtures/json/timeline_speed.json");
    ASSERT_NE(speed, nullptr);
    // Speed 2: the 30 frames of "run" last 0.25 s, the 120-frame whole 1 s.
    EXPECT_FLOAT_EQ(speed->getAnimationDuration("run"), 0.25f);
    EXPECT_FLOAT_EQ(speed->getAnimationDuration(""), 1.0f);
    EXPECT_FLOAT_EQ(speed->getAnimationDuration("nothing"), 0.0f);
    QXLayerJson* all = load(kAll);
    ASSERT_NE(all, nullptr);
    EXPECT_FLOAT_EQ(all->getAnimationDuration("early"), 0.5f);  // end - start, not plus one
    EXPECT_FLOAT_EQ(all->getAnimationDuration(""), 2.0f);

    // "Duration" 0 with timelines: no timeline at all.
    writeFile("tl/zero.json", R"({"Content": {"Content": {
        "Animation": {"Duration": 0, "Timelines": [{"ActionTag": 1, "Property": "Position",
                       "Frames": [{"FrameIndex": 0, "X": 1, "Y": 1}]}]},
        "AnimationList": [{"Name": "a", "StartIndex": 0, "EndIndex": 10}],
        "ObjectData": {"ctype": "LayerObjectData", "Name": "root"}}}})");
    QXLayerJson* zero = load("tl/zero.json");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->getActionTimeline(), nullptr);
    EXPECT_EQ(zero->playAnimation("a"), nullptr);
    EXPECT_EQ(zero->playAllAnimation(), nullptr);
    EXPECT_EQ(zero->playAnimationOnly("a"), nullptr);
    EXPECT_EQ(zero->playAnimationRelative(zero, "a", false), nullptr);
    EXPECT_FLOAT_EQ(zero->getAnimationDuration("a"), 0.0f);
}

TEST_F(TimelineTest, LoadingBindsByActionTagAndShowsFrameZero) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    QXActionTimeline* own = doc->getActionTimeline();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getTag(), QX_TAG_JSON_TIMELINE);
    ze::Node* spot = doc->getSubNode("spot");
    ze::Node* twin = doc->getSubNode("twin");
    ASSERT_NE(timelineOf(own, "Position", spot), nullptr);
    ASSERT_NE(timelineOf(own, "RotationSkew", twin), nullptr);
    // Frame 0 is shown at once: the key frames' values, not the nodes' own.
    EXPECT_EQ(doc->getSubNode("kv")->getOpacity(), 255);
    EXPECT_TRUE(doc->getSubNode("twin")->isVisible());
    // Only framework nodes carry an animation action tag: the timelines of a
    // tag that no framework node carries (the label "title" and tag 4242) are
    // bound to nothing, and a node of tag 0 is never bound.
    ze::Node* title = doc->getSubNode("title");
    EXPECT_EQ(QXBase::convertToQXBase(title), nullptr);
    int unbound = 0;
    for (ze::Timeline* t : own->getTimelines()) {
        if (!t->getNode()) ++unbound;
        EXPECT_NE(t->getNode(), doc->getSubNode("first"));
    }
    EXPECT_EQ(unbound, 3);
    EXPECT_EQ(title->getLocalZOrder(), doc->getSubNode("kv")->getLocalZOrder() + 10);
    // The document's timeline is never run itself.
    EXPECT_EQ(doc->getActionByTag(QX_TAG_JSON_TIMELINE), nullptr);
}

TEST_F(TimelineTest, EventsArriveByNameInFrameOrderThenTheLastFrame) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    QXActionTimeline* clone = doc->playAllAnimation(true, false, nullptr, recorder());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getTag(), QX_TAG_JSON_TIMELINE);
    EXPECT_NE(clone, doc->getActionTimeline());
    step(121);
    const std::vector<std::string> expected = {"Common:button", "lateEvent", "Common:sfx_05", "Aniend", "Aniend01"};
    EXPECT_EQ(events_, expected);
    EXPECT_EQ(lastFrames_, 1);
    // The framework gives event texts no meaning: nothing but the callback saw them.
    // A finished one-shot play is done and leaves the document.
    step(2);
    EXPECT_EQ(doc->getActionByTag(QX_TAG_JSON_TIMELINE), nullptr);
}

TEST_F(TimelineTest, NamedRangesLoopAndStop) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    QXActionTimeline* clone = doc->playAnimation("intro", true, true, nullptr, recorder());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getStartFrame(), 70);
    EXPECT_EQ(clone->getEndFrame(), 90);
    // Three passes, each showing frames 70 to 90 (21 steps): the range's events
    // and the last frame each pass.
    step(21 * 3);
    const std::vector<std::string> pass = {"Common:sfx_05", "Aniend"};
    ASSERT_EQ(events_.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(events_[i], pass[i % 2]);
    EXPECT_EQ(lastFrames_, 3);
    EXPECT_FALSE(clone->isDone());
    doc->stopAllAnimation();
    EXPECT_EQ(doc->getActionByTag(QX_TAG_JSON_TIMELINE), nullptr);

    // An unknown name plays nothing; the clone is done at once.
    QXActionTimeline* none = doc->playAnimation("nothing", true, false, nullptr, recorder());
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isPlaying());
    step(2);
    EXPECT_EQ(doc->getActionByTag(QX_TAG_JSON_TIMELINE), nullptr);

    // Two plays without stopping first run side by side.
    doc->playAnimation("early", false, false);
    doc->playAnimation("early", false, false);
    EXPECT_EQ(doc->getNumberOfRunningActions(), 2u);
}

TEST_F(TimelineTest, PlayOnlyLeavesTimelinesOutsideTheRangeAlone) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    ze::Node* twin = doc->getSubNode("twin");
    ze::Node* spot = doc->getSubNode("spot");

    // "late" is 40..60. The skew of "twin" has key frames at 0 and 30 only:
    // a full play holds its last value (45), a play-only leaves the node as is.
    twin->setRotationSkewX(7);
    QXActionTimeline* only = doc->playAnimationOnly("late", false, false);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(timelineOf(only, "RotationSkew", twin), nullptr);
    EXPECT_EQ(timelineOf(only, "VisibleForFrame", twin), nullptr);
    EXPECT_NE(timelineOf(only, "Position", spot), nullptr);
    step(11);  // frame 50 of the spot's 400 -> 350 over 30..60 (sine in-out)
    EXPECT_NEAR(spot->getPositionX(), 400 - 50 * 0.5 * (1 - std::cos(M_PI * 20 / 30)), 0.05);
    step(10);
    EXPECT_FLOAT_EQ(twin->getRotationSkewX(), 7);
    EXPECT_NEAR(spot->getPositionX(), 350, 0.01);

    doc->playAnimation("late", true, false);
    step(2);
    EXPECT_FLOAT_EQ(twin->getRotationSkewX(), 45);
}

TEST_F(TimelineTest, TargetAndRelativePlaysDriveOneNode) {
    ZT_REQUIRE_FIXTURES();
    // One position timeline: "runner" 100 -> 400 over 120 frames, at speed 2.
    QXLayerJson* doc = load("fixtures/json/timeline_speed.json");
    ASSERT_NE(doc, nullptr);
    ze::Node* runner = doc->getSubNode("runner");
    const ze::Vec2 runnerBefore = runner->getPosition();

    // A target play: every timeline drives the target, whatever its tag.
    QXSprite* target = QXSprite::create();
    scene()->addChild(target);
    QXActionTimeline* onTarget = doc->playAnimation("run", false, false, target);
    ASSERT_NE(onTarget, nullptr);
    for (ze::Timeline* t : onTarget->getTimelines()) EXPECT_EQ(t->getNode(), target);
    step(16);  // two frames a step: frame 30
    EXPECT_NEAR(target->getPositionX(), 175, 0.01);
    EXPECT_EQ(runner->getPosition(), runnerBefore);

    // stopAllAnimation only looks at the document.
    QXActionTimeline* looping = doc->playAnimation("run", false, true, target);
    doc->stopAllAnimation();
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_NE(target->getActionByTag(QX_TAG_JSON_TIMELINE), nullptr);

    // A relative play: position key frames plus the node's position now.
    QXSprite* mover = QXSprite::create();
    mover->setPosition(20, 10);
    scene()->addChild(mover);
    QXActionTimeline* relative = doc->playAnimationRelative(mover, "run", true, false);
    ASSERT_NE(relative, nullptr);
    step(1);
    EXPECT_NEAR(mover->getPositionX(), 120, 0.01);
    EXPECT_NEAR(mover->getPositionY(), 110, 0.01);
    step(15);
    EXPECT_NEAR(mover->getPositionX(), 195, 0.01);
    // Without a name: the whole timeline.
    QXActionTimeline* whole = doc->playAnimationRelative(mover, "", true, false);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getEndFrame(), 120);
}

TEST_F(TimelineTest, PositionKeyFrameEditsOnAClone) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    ze::Node* spot = doc->getSubNode("spot");
    doc->playAnimation("early", true, false, nullptr, [](QXActionTimeline* clone) {
        clone->setPositionFrameOffset("spot", ze::Vec2(0, 100));
    });
    step(1);
    EXPECT_NEAR(spot->getPositionY(), 400, 0.01);
    // The document's own key frames are untouched.
    auto* own = timelineOf(doc->getActionTimeline(), "Position", spot);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(static_cast<ze::PositionFrame*>(own->getFrames().front())->getPosition(), ze::Vec2(350, 300));

    QXActionTimeline* edited = doc->getActionTimeline()->clone();
    edited->bindTag(doc->getSubBase("spot")->getAnimationActionTag(), spot);
    spot->setPosition(5, 6);
    edited->setFirstKeyframePosition();
    edited->setLastKeyframePosition(ze::Vec2(7, 8));
    edited->setKeyframePosition(1, ze::Vec2(9, 10));
    auto* positions = timelineOf(edited, "Position", spot);
    ASSERT_NE(positions, nullptr);
    auto at = [&](size_t i) { return static_cast<ze::PositionFrame*>(positions->getFrames().at(i))->getPosition(); };
    EXPECT_EQ(at(0), ze::Vec2(5, 6));
    EXPECT_EQ(at(1), ze::Vec2(9, 10));
    EXPECT_EQ(at(2), ze::Vec2(7, 8));
}

TEST_F(TimelineTest, InnerActionFramesPlayTheNestedTimelineCut) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* outer = load("fixtures/json/nested_outer.json");
    ASSERT_NE(outer, nullptr);
    QXLayerJson* inner = outer->getSubLayerJson("inner");
    ASSERT_NE(inner, nullptr);
    ze::Node* innerSprite = inner->getSubNode("innerSprite");
    ASSERT_NE(innerSprite, nullptr);
    // Loading showed frame 0, whose inner frame shows the nested frame 5.
    EXPECT_NEAR(innerSprite->getPositionX(), 100 + 50.0 * 5 / 30, 0.01);
    // The outer sprite is bound by the outer timeline; the nested sprite is not.
    EXPECT_EQ(timelineOf(outer->getActionTimeline(), "Position", innerSprite), nullptr);

    QXActionTimeline* clone = outer->playAnimation("all", true, false);
    ASSERT_NE(clone, nullptr);
    step(51);  // frame 50: "innerMove" (0..30) cut to the 10 frames left
    QXInnerActionFrame* frame = nullptr;
    for (ze::Timeline* t : clone->getTimelines())
        for (ze::TimelineFrame* f : t->getFrames())
            if (f->getFrameIndex() == 50) frame = dynamic_cast<QXInnerActionFrame*>(f);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->getInnerClone(), nullptr);
    EXPECT_EQ(frame->getInnerClone()->getStartFrame(), 0);
    EXPECT_EQ(frame->getInnerClone()->getEndFrame(), 10);
    EXPECT_FALSE(frame->getInnerClone()->isLooping());
    step(12);
    EXPECT_NEAR(innerSprite->getPositionX(), 100 + 50.0 * 10 / 30, 0.01);
}

TEST_F(TimelineTest, KeyFramesFirstAtFrameFiftyPlayInEveryPass) {
    ZT_REQUIRE_FIXTURES();
    // Every timeline's only key frames lie at 50: the nested "innerMove" (0..30,
    // cut to the 10 frames left), an event and hiding "flag". "blink" is hidden
    // for the one frame at the start.
    writeFile("tl/late.json", R"({"Content": {"Content": {
        "Animation": {"Duration": 60, "Timelines": [
            {"ActionTag": 5, "Property": "ActionValue", "Frames": [
                {"FrameIndex": 50, "InnerActionType": "NoLoopAction", "CurrentAniamtionName": "innerMove"}]},
            {"ActionTag": 5, "Property": "FrameEvent", "Frames": [{"FrameIndex": 50, "Value": "fifty"}]},
            {"ActionTag": 6, "Property": "VisibleForFrame", "Frames": [{"FrameIndex": 50, "Value": false}]},
            {"ActionTag": 7, "Property": "VisibleForFrame", "Frames": [
                {"FrameIndex": 0, "Value": false}, {"FrameIndex": 1, "Value": true}]}]},
        "AnimationList": [{"Name": "all", "StartIndex": 0, "EndIndex": 60}],
        "ObjectData": {"ctype": "LayerObjectData", "Name": "root", "Children": [
            {"ctype": "ProjectNodeObjectData", "Name": "nested", "ActionTag": 5,
             "FileData": {"Path": "fixtures/json/nested_inner.json"}},
            {"ctype": "SpriteObjectData", "Name": "flag", "ActionTag": 6},
            {"ctype": "SpriteObjectData", "Name": "blink", "ActionTag": 7}]}}}})");
    QXLayerJson* doc = load("tl/late.json");
    ASSERT_NE(doc, nullptr);
    QXLayerJson* nested = doc->getSubLayerJson("nested");
    ASSERT_NE(nested, nullptr);
    ze::Node* innerSprite = nested->getSubNode("innerSprite");
    ze::Node* flag = doc->getSubNode("flag");
    ze::Node* blink = doc->getSubNode("blink");
    ASSERT_TRUE(innerSprite && flag && blink);

    QXActionTimeline* clone = doc->playAnimation("all", true, true, nullptr, recorder());
    ASSERT_NE(clone, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        step(1);  // frame 0
        EXPECT_FALSE(blink->isVisible());
        flag->setVisible(true);
        step(1);
        EXPECT_TRUE(blink->isVisible());
        step(48);  // frame 49: nothing of frame 50 yet
        EXPECT_TRUE(flag->isVisible());
        EXPECT_EQ(nested->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(events_.size(), static_cast<size_t>(pass));
        step(1);  // frame 50
        EXPECT_FALSE(flag->isVisible());
        EXPECT_EQ(events_, std::vector<std::string>(pass + 1, "fifty"));
        ASSERT_EQ(nested->getNumberOfRunningActions(), 1u);
        auto* inner = dynamic_cast<ze::ActionTimeline*>(nested->getActionByTag(ze::Action::kInvalidTag));
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getStartFrame(), 0);
        EXPECT_EQ(inner->getEndFrame(), 10);
        step(10);  // frame 60, the end of the pass
        EXPECT_EQ(lastFrames_, pass + 1);
        // The nested play steps from frame 51 on: it shows its frame 9 now, in
        // the second pass too (started anew, not left at its end).
        EXPECT_NEAR(innerSprite->getPositionX(), 100 + 50.0 * 9 / 30, 0.01);
    }
}

TEST_F(TimelineTest, SceneCodePlaysSoundKeysOfTheDemoDocumentByName) {
    ZT_REQUIRE_FIXTURES();
    QXUtils::resetSoundState();
    QXUtils::addEffect("Common:sfx_05", "sound/Common_tools_movein.mp3");
    QXUtils::addEffect("Common:sfx_06", "sound/Common_movein.mp3");
    QXLayerJson* doc = load("fixtures/json/demo.json");
    ASSERT_NE(doc, nullptr);
    // What a scene does: a text with ":" is a sound key played at once.
    std::vector<int> playing;
    bool ended = false;
    doc->playAnimation("intro", true, false, nullptr, [&](QXActionTimeline* clone) {
        clone->setFrameEventCallback([&](ze::EventFrame* e) {
            const std::string& text = e->getEvent();
            events_.push_back(text);
            if (text.find(':') != std::string::npos) playing.push_back(QXUtils::playEffect(text));
            if (text == "Aniend") ended = true;
        });
    });
    step(3);
    ASSERT_EQ(playing.size(), 2u);
    for (int id : playing) EXPECT_TRUE(QXUtils::isEffectPlaying(id));
    step(30);
    EXPECT_TRUE(ended);
    EXPECT_EQ(events_, std::vector<std::string>({"Common:sfx_05", "Common:sfx_06", "Aniend"}));
    QXUtils::resetSoundState();
}

TEST_F(TimelineTest, LoopingOuterTimelinesDoNotPileUpInnerClones) {
    writeFile("tl/inner.json", R"({"Content": {"Content": {
        "Animation": {"Duration": 40, "Timelines": [{"ActionTag": 7, "Property": "Position", "Frames": [
            {"FrameIndex": 0, "X": 0, "Y": 0}, {"FrameIndex": 40, "X": 40, "Y": 0}]}]},
        "AnimationList": [{"Name": "spin", "StartIndex": 0, "EndIndex": 40}],
        "ObjectData": {"ctype": "LayerObjectData", "Name": "root", "Children": [
            {"ctype": "SpriteObjectData", "Name": "wheel", "ActionTag": 7}]}}}})");
    writeFile("tl/outer.json", R"({"Content": {"Content": {
        "Animation": {"Duration": 20, "Timelines": [{"ActionTag": 5, "Property": "ActionValue", "Frames": [
            {"FrameIndex": 0, "InnerActionType": "LoopAction", "CurrentAniamtionName": "spin"}]}]},
        "AnimationList": [{"Name": "all", "StartIndex": 0, "EndIndex": 20}],
        "ObjectData": {"ctype": "LayerObjectData", "Name": "root", "Children": [
            {"ctype": "ProjectNodeObjectData", "Name": "nested", "ActionTag": 5,
             "FileData": {"Path": "tl/inner.json"}}]}}}})");
    QXLayerJson* outer = load("tl/outer.json");
    ASSERT_NE(outer, nullptr);
    QXLayerJson* nested = outer->getSubLayerJson("nested");
    ASSERT_NE(nested, nullptr);
    outer->playAnimation("all", false, true);
    step(21 * 5);
    // Five passes, each starting an endless inner loop: only the newest runs.
    EXPECT_EQ(nested->getNumberOfRunningActions(), 1u);
    auto* inner = dynamic_cast<ze::ActionTimeline*>(nested->getActionByTag(ze::Action::kInvalidTag));
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->isLooping());
    EXPECT_EQ(inner->getEndFrame(), 20);  // 0..40 cut to the outer 20 frames
}

} // namespace
