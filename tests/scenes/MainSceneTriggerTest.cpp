// The zoo map's triggers: a tap scrolls the map until the trigger is near the
// focus point while the zoom eases to 1, plays the click animation and a
// second later asks the loading scene for the spot's scene: games 1 to 10,
// the band game for the band stage, the repair game for a marked trigger, the
// litter game for the bag. A scroll that stops approaching (a long frame
// stepped past the stop window) ends as if it had arrived.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "framework/QXUtils.h"
#include "tests/scenes/MapFixture.h"

namespace {

class MapTriggers : public zt::MapTest {
protected:
    // A fresh interactive map with no repair mark, the loading idle.
    MainScene* freshMap() {
        director()->replaceScene(ze::Scene::create());
        step();
        Loading::resetState();
        activity_.clear();
        progress()->repairCount = 1;
        return enterInteractiveMap();
    }
    float offset(ze::Node* n) const { return (map_->focusPoint - worldOf(n)).length(); }
};

// Every game trigger 1 to 10: its sound, the scroll with the map disabled,
// the stop near the focus point (or held by the limits within 90), the click
// animation, and a second later its game through the loading scene, with the
// spot noted.
TEST_F(MapTriggers, EveryGameTriggerOpensItsGame) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        MainScene* map = freshMap();
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(progress()->repairMarkTag, -1);
        QXSkeletonAnimation* t = trigger(n);
        tapNodeCentre(node("triggerLayer_" + std::to_string(n - 1)));
        EXPECT_TRUE(hasActivity("sound", QXUtils::stringAddInt("P041:sfx_", n - 1, 2)));
        EXPECT_FALSE(map->sceneJson->isEnabled());
        EXPECT_EQ(map->scrollTrigger, n);
        ASSERT_TRUE(waitFor([&] { return !map->isScrolling(); }, 2));
        const ze::Vec2 d = map->focusPoint - worldOf(t);
        const bool near = std::fabs(d.x) < 61 && std::fabs(d.y) < 61;
        const bool held = map->mapClamped && (std::fabs(d.x) < 91 || std::fabs(d.y) < 91);
        EXPECT_TRUE(near || held) << d.x << " " << d.y;
        EXPECT_EQ(map->getStalledScrolls(), 0);
        EXPECT_EQ(t->getAnimationName(), "aniClick");
        EXPECT_NE(progress()->mapPosition, ze::Vec2(0, 0));
        EXPECT_FALSE(hasActivity("goto", std::to_string(n) + " accepted"));
        EXPECT_GE(secondsUntilGoto(n, 1.1), 0.95);
        EXPECT_EQ(progress()->lastMapSpot, n);
        EXPECT_FALSE(progress()->fromBandGame);
        // Nothing else opened meanwhile.
        EXPECT_EQ(activity("goto").size(), 1u);
    }
}

// The optional child skeleton plays "aniClick" with its trigger.
TEST_F(MapTriggers, TheTriggersChildSkeletonClicksWithIt) {
    MainScene* map = freshMap();
    ASSERT_NE(map, nullptr);
    tapNodeCentre(node("triggerLayer_0"));
    ASSERT_TRUE(waitFor([&] { return !map->isScrolling(); }, 2));
    EXPECT_EQ(document()->getSubSkeleton("trigger_child_0")->getAnimationName(), "aniClick");
}

// The band stage opens the band game (13) with "P041:sfx_10"; the flag of a
// return from the band game keeps its value. A game trigger clears it.
TEST_F(MapTriggers, TheBandStageOpensTheBandGame) {
    progress()->showBandGame();
    progress()->fromBandGame = true;
    MainScene* map = freshMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(trigger(11)->isVisible());
    tapNodeCentre(node("triggerLayer_10"));
    EXPECT_TRUE(hasActivity("sound", "P041:sfx_10"));
    EXPECT_GE(secondsUntilGoto(13, 3), 0);
    EXPECT_EQ(progress()->lastMapSpot, 11);
    EXPECT_TRUE(progress()->fromBandGame);
}

// A marked trigger plays "P041:sfx_00" and opens the repair game (11); the
// spot is the trigger's number and the repair count starts again.
TEST_F(MapTriggers, AMarkedTriggerOpensTheRepairGame) {
    director()->replaceScene(ze::Scene::create());
    step();
    progress()->repairCount = 2; // the second visit places a mark for sure
    MainScene* map = enterInteractiveMap();
    ASSERT_NE(map, nullptr);
    const int marked = progress()->repairMarkTag;
    ASSERT_GE(marked, 1);
    ASSERT_LE(marked, 10);
    EXPECT_EQ(QXBase::convertToQXBase(trigger(marked))->getUserTag(), USER_TAG_REPAIR_MARK);
    progress()->repairCount = 5;
    progress()->fromBandGame = true;
    activity_.clear();
    tapNodeCentre(node("triggerLayer_" + std::to_string(marked - 1)));
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"P041:sfx_00"});
    EXPECT_GE(secondsUntilGoto(11, 3), 0);
    EXPECT_EQ(progress()->lastMapSpot, marked);
    EXPECT_EQ(progress()->repairCount, 1);
    EXPECT_FALSE(progress()->fromBandGame);
}

// A shown hint arrow stands for its trigger.
TEST_F(MapTriggers, AHintArrowOpensItsTrigger) {
    MainScene* map = freshMap();
    ASSERT_NE(map, nullptr);
    map->hintIndex = 5;
    map->hintTip();
    runFor(0.1);
    ze::Node* arrow = node("tip_5");
    ASSERT_TRUE(arrow->isVisible());
    tapNodeCentre(arrow);
    EXPECT_EQ(map->scrollTrigger, 6);
    EXPECT_GE(secondsUntilGoto(6, 3), 0);
}

// A trigger already at the focus point: no motion, the stop test holds on the
// first frame and the game opens 1 s later. At zoom 1 the zoom step keeps it
// exactly 1.
TEST_F(MapTriggers, ATriggerAtTheFocusPointOpensOneSecondLater) {
    MainScene* map = freshMap();
    ASSERT_NE(map, nullptr);
    map->zooMap->setScale(1.0f);
    QXSkeletonAnimation* t = trigger(6);
    map->zooMap->setPosition(map->zooMap->getPosition() + (map->focusPoint - worldOf(t)));
    step();
    ASSERT_LT(offset(t), 0.01f);
    tapNodeCentre(node("triggerLayer_5"));
    EXPECT_EQ(map->scrollVelocity, ze::Vec2(0, 0));
    step();
    EXPECT_FALSE(map->isScrolling());
    EXPECT_EQ(map->zooMap->getScale(), 1.0f);
    const double seconds = secondsUntilGoto(6, 2);
    EXPECT_NEAR(seconds, 1.0, 0.05);
}

// The scroll's zoom step: 0.005 a frame towards 1 until the scale enters
// [0.97, 1.04) (compared in double precision: 1.04 as a float is inside),
// then exactly 1.
TEST_F(MapTriggers, TheScrollsZoomStepEasesToExactlyOne) {
    struct Case {
        float start;
        std::vector<float> scales;
    };
    const Case cases[] = {
        // Four float steps from 0.95 end just below 0.97.
        {0.95f, {0.955f, 0.96f, 0.965f, 0.97f, 0.975f, 1.0f, 1.0f}},
        {1.06f, {1.055f, 1.05f, 1.045f, 1.04f, 1.0f, 1.0f}},
        {1.0f, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        MainScene* map = freshMap();
        ASSERT_NE(map, nullptr);
        map->zooMap->setScale(c.start);
        // A trigger far enough for the whole run of steps.
        tapNodeCentre(node("triggerLayer_9"));
        // The tap's frame runs the first step.
        for (size_t i = 0; i < c.scales.size(); ++i) {
            EXPECT_NEAR(map->zooMap->getScale(), c.scales[i], 1e-5) << i;
            ASSERT_TRUE(map->isScrolling());
            step();
        }
    }
}

// A long frame carries the map past the stop window: the scroll does not
// approach its goal any more and ends there, as if it had arrived, instead of
// scrolling on with the map disabled for good.
TEST_F(MapTriggers, ALongFrameSteppingPastTheStopWindowStillOpensTheGame) {
    MainScene* map = freshMap();
    ASSERT_NE(map, nullptr);
    tapNodeCentre(node("triggerLayer_6"));
    ASSERT_TRUE(map->isScrolling());
    clock_.advanceMicros(2500000);
    step();
    EXPECT_FALSE(map->isScrolling());
    EXPECT_EQ(map->getStalledScrolls(), 1);
    EXPECT_GT(offset(trigger(7)), 90);
    EXPECT_GE(secondsUntilGoto(7, 1.2), 0);
    EXPECT_EQ(progress()->lastMapSpot, 7);
}

// A trigger near a corner: the limits hold the map, mapClamped is set, and
// the scroll stops as soon as one offset is under 90. One closer to the corner
// than the limits let come within 90 on either axis stops once the held map
// no longer brings it nearer.
TEST_F(MapTriggers, ATriggerNearACornerStopsOnceTheMapIsHeld) {
    struct Case {
        ze::Vec2 place; // in the map
        bool stalls;
    };
    for (const Case& c : {Case{ze::Vec2(1000, 250), false}, Case{ze::Vec2(200, 200), true}}) {
        SCOPED_TRACE(c.place.y);
        MainScene* map = freshMap();
        ASSERT_NE(map, nullptr);
        // Zoom 1 with the map's lower left corner at the origin.
        map->zooMap->setScale(1.0f);
        map->zooMap->setPosition(1363, 768);
        trigger(1)->setPosition(c.place);
        step();
        tapNodeCentre(node("triggerLayer_0"));
        ASSERT_TRUE(waitFor([&] { return !map->isScrolling(); }, 2));
        EXPECT_TRUE(map->mapClamped);
        const ze::Vec2 d = map->focusPoint - worldOf(trigger(1));
        EXPECT_TRUE(std::fabs(d.x) >= 60 || std::fabs(d.y) >= 60);
        EXPECT_EQ(std::fabs(d.x) < 90 || std::fabs(d.y) < 90, !c.stalls);
        EXPECT_EQ(map->getStalledScrolls(), c.stalls ? 1 : 0);
        EXPECT_GE(secondsUntilGoto(1, 1.2), 0);
    }
}

} // namespace
