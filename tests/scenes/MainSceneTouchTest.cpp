// The zoo map under the fingers, at the design frame and at a frame whose
// visible rectangle starts right of the origin (2048 x 1536: 1024 x 768 from
// x = 169.5): a drag keeps the edges within 61 x scale of the visible borders
// and bounces back to them on release; pinches step the zoom by 0.02 and the
// release snaps a scale past a limit to 1.35 or 0.717; a touch on the map
// clears the clamp flag (a trigger tap too), a second finger does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/scenes/MapFixture.h"

namespace {

struct Frame {
    int width, height;
};

class MapTouches : public zt::MapTest, public testing::WithParamInterface<Frame> {
protected:
    MapTouches() : MapTest(GetParam().width, GetParam().height) {}

    ze::Rect visible() const { return map_->visibleRect; }
    ze::Vec2 centre() const { return ze::Vec2(visible().getMidX(), visible().getMidY()); }
    float margin() const { return MainScene::kMarginPerScale * map_->zooMap->getScale(); }
};

// Dragging towards each corner: while the finger moves, the edges come at most
// the margin inside the visible borders; after the release they are back on
// the borders within 0.5 s.
TEST_P(MapTouches, ADragIsHeldWithinTheMarginAndBouncesBackToTheBorders) {
    MainScene* map = enterInteractiveMap();
    ASSERT_NE(map, nullptr);
    const ze::Rect v = visible();
    struct Case {
        ze::Vec2 by;
        bool left, bottom; // the edges that come inside
    };
    for (const Case& c : {Case{ze::Vec2(900, 700), true, true}, Case{ze::Vec2(-900, -700), false, false},
                          Case{ze::Vec2(900, -700), true, false}}) {
        SCOPED_TRACE(c.by.x);
        const ze::Vec2 a = centre() - c.by * 0.2f;
        touches(ze::TouchPhase::Began, {{0, a}});
        step();
        for (int i = 1; i <= 20; ++i) {
            touches(ze::TouchPhase::Moved, {{0, a + c.by * (i / 20.0f)}});
            step();
        }
        EXPECT_TRUE(map->mapClamped);
        const Edges held = mapEdges();
        const float m = margin();
        if (c.left)
            EXPECT_NEAR(held.left, v.getMinX() + m, 0.5f);
        else
            EXPECT_NEAR(held.right, v.getMaxX() - m, 0.5f);
        if (c.bottom)
            EXPECT_NEAR(held.bottom, v.getMinY() + m, 0.5f);
        else
            EXPECT_NEAR(held.top, v.getMaxY() - m, 0.5f);
        touches(ze::TouchPhase::Ended, {{0, a + c.by}});
        step();
        runFor(0.6);
        const Edges back = mapEdges();
        if (c.left)
            EXPECT_NEAR(back.left, v.getMinX(), 0.5f);
        else
            EXPECT_NEAR(back.right, v.getMaxX(), 0.5f);
        if (c.bottom)
            EXPECT_NEAR(back.bottom, v.getMinY(), 0.5f);
        else
            EXPECT_NEAR(back.top, v.getMaxY(), 0.5f);
        EXPECT_TRUE(map->zooMap->isMoveAble());
    }
}

// Pinching: 0.02 a move event, capped at 1.4 and 0.667 with one step past the
// cap possible; released past a cap the map snaps to 1.35 or 0.717 in 0.15 s
// and then lies within the visible rectangle's borders again.
TEST_P(MapTouches, APinchStepsTheZoomAndTheReleaseSnapsInsideTheLimits) {
    MainScene* map = enterInteractiveMap();
    ASSERT_NE(map, nullptr);
    ASSERT_FLOAT_EQ(map->zooMap->getScale(), MainScene::kMinScale);
    // Opening: 5 moves, 5 steps up.
    const ze::Vec2 c = centre();
    float gap = 60;
    auto fingers = [&](ze::TouchPhase phase) {
        touches(phase, {{0, c - ze::Vec2(gap, 0)}, {1, c + ze::Vec2(gap, 0)}});
        step();
    };
    fingers(ze::TouchPhase::Began);
    for (int i = 0; i < 5; ++i) {
        gap += 4;
        fingers(ze::TouchPhase::Moved);
    }
    EXPECT_NEAR(map->zooMap->getScale(), MainScene::kMinScale + 5 * 0.02f, 1e-4);
    EXPECT_FALSE(map->zooMap->isMoveAble()) << "the one-finger drag stops while pinching";
    // Past 1.4: one step beyond at most, then held at 1.4.
    float most = 0;
    for (int i = 0; i < 40; ++i) {
        gap += 4;
        fingers(ze::TouchPhase::Moved);
        most = std::max(most, map->zooMap->getScale());
    }
    EXPECT_LE(most, MainScene::kMaxScale + 0.02f + 1e-4);
    EXPECT_FLOAT_EQ(map->zooMap->getScale(), MainScene::kMaxScale);
    // One step past 1.4 when released snaps to 1.35.
    map->zooMap->setScale(1.41f);
    fingers(ze::TouchPhase::Ended);
    runFor(0.2);
    EXPECT_NEAR(map->zooMap->getScale(), MainScene::kSnapMaxScale, 1e-4);
    runFor(0.6);
    const ze::Rect v = visible();
    Edges e = mapEdges();
    EXPECT_LE(e.left, v.getMinX() + 0.5f);
    EXPECT_GE(e.right, v.getMaxX() - 0.5f);
    EXPECT_LE(e.bottom, v.getMinY() + 0.5f);
    EXPECT_GE(e.top, v.getMaxY() - 0.5f);
    EXPECT_TRUE(map->zooMap->isMoveAble());

    // Closing below 0.667: held there (one step past at most), then the snap to 0.717.
    fingers(ze::TouchPhase::Began);
    float least = 10;
    for (int i = 0; i < 45; ++i) {
        gap -= 4;
        fingers(ze::TouchPhase::Moved);
        least = std::min(least, map->zooMap->getScale());
    }
    EXPECT_GE(least, MainScene::kMinScale - 0.02f - 1e-4);
    EXPECT_FLOAT_EQ(map->zooMap->getScale(), MainScene::kMinScale);
    map->zooMap->setScale(0.66f);
    fingers(ze::TouchPhase::Ended);
    runFor(0.2);
    EXPECT_NEAR(map->zooMap->getScale(), MainScene::kSnapMinScale, 1e-4);
    runFor(0.6);
    e = mapEdges();
    EXPECT_LE(e.left, v.getMinX() + 0.5f);
    EXPECT_GE(e.right, v.getMaxX() - 0.5f);
    EXPECT_LE(e.bottom, v.getMinY() + 0.5f);
    EXPECT_GE(e.top, v.getMaxY() - 0.5f);
}

// A touch that begins on the map clears the clamp flag. The one-touch rule
// refuses only other touches: a trigger tap is the same touch for the tap
// area and the map under it, so it clears the flag too; a second finger while
// one is held is refused by the map and leaves it.
TEST_P(MapTouches, ATouchBeginningOnTheMapClearsTheClampFlag) {
    MainScene* map = enterInteractiveMap();
    ASSERT_NE(map, nullptr);
    map->mapClamped = true;
    tapNodeCentre(node("triggerLayer_2"));
    EXPECT_EQ(map->scrollTrigger, 3);
    EXPECT_TRUE(map->isScrolling());
    EXPECT_FALSE(map->mapClamped);

    map = enterInteractiveMap();
    ASSERT_NE(map, nullptr);
    map->mapClamped = true;
    touches(ze::TouchPhase::Began, {{0, centre()}});
    step();
    EXPECT_FALSE(map->mapClamped);
    map->mapClamped = true;
    touches(ze::TouchPhase::Began, {{1, centre() + ze::Vec2(100, 0)}});
    step();
    EXPECT_TRUE(map->mapClamped);
    touches(ze::TouchPhase::Ended, {{0, centre()}, {1, centre() + ze::Vec2(100, 0)}});
    step();
}

INSTANTIATE_TEST_SUITE_P(Frames, MapTouches, testing::Values(Frame{1363, 768}, Frame{2048, 1536}),
                         [](const testing::TestParamInfo<Frame>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
