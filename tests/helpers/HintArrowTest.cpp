// The hint arrow: cycle lengths and paths of the four hints from the rest pose,
// repetition with its gap, the first delay (and first-time-not-wait), a new
// hint cancelling a waiting one, and the arrow made in place of a sprite.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/QXSprite.h"
#include "helpers/TipArrowSprite.h"
#include "tests/helpers/HelpersFixture.h"

namespace {

constexpr const char* kArrow = "game/common/arrow.png";

class HintArrowTest : public zt::HelpersTest {
protected:
    TipArrowSprite* arrow(float rotation) {
        TipArrowSprite* a = TipArrowSprite::create(kArrow, ze::Vec2(400, 300), rotation, 1.5f);
        EXPECT_NE(a, nullptr);
        scene_->addChild(a);
        return a;
    }
    void expectAtRest(TipArrowSprite* a, float rotation) {
        EXPECT_NEAR(a->getPositionX(), 400, 1e-3);
        EXPECT_NEAR(a->getPositionY(), 300, 1e-3);
        EXPECT_NEAR(a->getRotation(), rotation, 1e-3);
        EXPECT_NEAR(a->getScale(), 1.5f, 1e-4);
    }
};

TEST_F(HintArrowTest, StartsHiddenAtItsRestPoseAndNeedsAPicture) {
    TipArrowSprite* a = arrow(30);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getOpacity(), 0);
    expectAtRest(a, 30);
    EXPECT_EQ(a->getSavedPosition(), ze::Vec2(400, 300));
    EXPECT_EQ(TipArrowSprite::create("game/common/none-such.png", {}, 0, 1), nullptr);
    EXPECT_EQ(TipArrowSprite::create(static_cast<QXSprite*>(nullptr)), nullptr);
}

TEST_F(HintArrowTest, EachHintMovesAlongTheArrowsDirectionAndEndsHiddenAtRest) {
    struct Row {
        KVAniTypeArrow kind;
        float rotation;
        double probe;        // a moment inside the first cycle
        ze::Vec2 offset;     // position minus rest at that moment
        float turn;          // rotation at that moment
        double length;       // one cycle
    } rows[] = {
        // Nudge: 10 px along the direction by 0.35 s (0.15 fade + 0.2 out).
        {ANI_ARROW_NUDGE, 0, 0.35, {-10, 0}, 0, 1.5},
        {ANI_ARROW_NUDGE, 90, 0.35, {0, 10}, 90, 1.5},
        // Pulse: upright while it plays.
        {ANI_ARROW_PULSE, 60, 0.35, {0, 0}, 0, 1.5},
        // Slide: 50 px in 1 s, so 25 px at half a second; rotation 90 points up.
        {ANI_ARROW_SLIDE, 90, 0.5, {0, 25}, 90, 4.5},
        {ANI_ARROW_SLIDE, 0, 0.5, {-25, 0}, 0, 4.5},
        // Sweep: 45 degrees in 1 s.
        {ANI_ARROW_SWEEP, 20, 0.5, {0, 0}, 42.5f, 4.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " at " << r.rotation);
        TipArrowSprite* a = arrow(r.rotation);
        a->playTipAni(r.kind, false, 0, 3);
        runFor(r.probe);
        EXPECT_TRUE(a->isVisible());
        // Within one frame's motion (actions take a zero first step).
        EXPECT_NEAR(a->getPositionX() - 400, r.offset.x, 1.0);
        EXPECT_NEAR(a->getPositionY() - 300, r.offset.y, 1.0);
        EXPECT_NEAR(a->getRotation(), r.turn, 1.0);
        runFor(r.length - r.probe + 0.05);
        EXPECT_EQ(a->getNumberOfRunningActions(), 0u) << "a hint without repeat ends by itself";
        EXPECT_FALSE(a->isVisible());
        EXPECT_NEAR(a->getPositionX(), 400, 1e-2);
        EXPECT_NEAR(a->getPositionY(), 300, 1e-2);
        if (r.kind == ANI_ARROW_PULSE)
            EXPECT_EQ(a->getRotation(), 0) << "upright until the next hint";
        else
            EXPECT_NEAR(a->getRotation(), r.rotation, 1e-2);
        a->removeFromParent();
    }
}

TEST_F(HintArrowTest, AFlippedArrowSweepsTheOtherWay) {
    TipArrowSprite* a = arrow(20);
    a->setFlippedX(true);
    a->playTipAni(ANI_ARROW_SWEEP, false, 0, 0);
    runFor(0.5);
    EXPECT_NEAR(a->getRotation(), 20 - 22.5f, 1.0);
    runFor(0.7);
    EXPECT_NEAR(a->getRotation(), 20, 1e-2) << "back after every pass";
}

TEST_F(HintArrowTest, RepeatingHintsPauseForTheGapAndStopOnRequest) {
    TipArrowSprite* a = arrow(0);
    a->playTipAniRapeat(ANI_ARROW_NUDGE, 0);
    runFor(0.1);
    EXPECT_TRUE(a->isVisible());
    runFor(1.5);
    EXPECT_FALSE(a->isVisible()) << "the 3 s gap after a 1.5 s nudge";
    runFor(3.0);
    EXPECT_TRUE(a->isVisible()) << "the next cycle";
    a->stopTipAni();
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getOpacity(), 0);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    expectAtRest(a, 0);

    // Without a gap the cycles follow each other.
    a->playTipAniRapeatNotDelay(ANI_ARROW_PULSE, 0);
    runFor(1.55);
    EXPECT_TRUE(a->isVisible());
    a->stopTipAni();
    expectAtRest(a, 0);  // the saved rotation is back after a pulse
}

TEST_F(HintArrowTest, TheFirstDelayWaitsUnlessTheArrowIsToldNotTo) {
    TipArrowSprite* a = arrow(0);
    a->playTipAni(ANI_ARROW_SLIDE, true, 2, 3);
    runFor(1.9);
    EXPECT_FALSE(a->isVisible());
    // A new hint cancels the waiting one: only the pulse plays.
    a->playTipAni(ANI_ARROW_PULSE, false, 0, 0);
    runFor(1.6);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);

    a->setFirstTimeNotWait(true);
    EXPECT_TRUE(a->getFirstTimeNotWait());
    a->playTipAni(ANI_ARROW_NUDGE, false, 2, 0);
    runFor(0.1);
    EXPECT_TRUE(a->isVisible());
}

TEST_F(HintArrowTest, UpdatedPoseAndAnArrowInPlaceOfASprite) {
    TipArrowSprite* a = arrow(0);
    a->updatePosition({100, 100});
    a->updateRotation(90);
    a->updateScale(2);
    a->setPosition(0, 0);
    a->playTipAni(ANI_ARROW_NUDGE, false, 0, 0);
    runFor(0.35);
    EXPECT_NEAR(a->getPositionY(), 110, 1.0) << "hints start from the updated rest pose";
    EXPECT_NEAR(a->getScale(), 2, 1e-4);

    QXSprite* marker = QXSprite::create(kArrow);
    marker->setPosition(50, 60);
    marker->setRotation(45);
    marker->setName("hint");
    scene_->addChild(marker);
    TipArrowSprite* b = TipArrowSprite::create(marker);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(marker->getParent(), nullptr) << "the sprite leaves its parent";
    EXPECT_EQ(b->getParent(), nullptr) << "the arrow is added by the caller";
    EXPECT_EQ(b->getName(), "hint");
    EXPECT_EQ(b->getSpriteFileName(), kArrow);
    EXPECT_EQ(b->getSavedPosition(), ze::Vec2(50, 60));
    EXPECT_EQ(b->getSavedRotation(), 45);
    EXPECT_FALSE(b->isVisible());
}

} // namespace
