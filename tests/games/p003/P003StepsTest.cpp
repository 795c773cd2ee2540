// The hair salon's first three steps on injected touches: the shampoo ends at
// 95 % of its bubbles (and at once without bubbles), the shower on the drag
// step that rinses the last bubble and never on a release, the drier on the
// drag step after the last drop has been blown off, each drop after 0.2 s in
// the wind added up over its passes; the drier's wind effect goes once,
// before its layer.
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteBatchNode.h"
#include "framework/QXLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "games/p003/P003Steps002.h"
#include "games/p003/P003Steps003.h"
#include "helpers/ParticleEffectEx.h"
#include "tests/games/p003/P003Fixture.h"

namespace {

using zt::P003Test;

int lathered(const std::vector<QXSprite*>& bubbles) {
    int n = 0;
    for (QXSprite* bubble : bubbles)
        if (bubble->getUserTag() == 1) ++n;
    return n;
}

TEST_F(P003Test, TheShampooEndsWhenNinetyFivePercentOfTheBubblesAreLathered) {
    P003* salon = salonAtStep(1);
    ASSERT_NE(salon, nullptr);
    auto* shampoo = stepOf<P003Steps001>(salon, 1);
    ASSERT_NE(shampoo, nullptr);
    ASSERT_EQ(shampoo->bubbles.size(), 12u);
    ASSERT_NE(salon->dustBatchNode, nullptr);
    // Eleven of twelve (0.92): the ball goes back and swings again; the foam stays.
    stroke({{kBallX, kBallY}, {470, 635}, {650, 635}, {650, 590}, {470, 590}, {470, 545}, {600, 545}});
    EXPECT_EQ(lathered(shampoo->bubbles), 11);
    runFor(0.5);
    EXPECT_EQ(salon->currentStep, 1);
    EXPECT_TRUE(shampoo->ball->isEnabled());
    EXPECT_EQ(shampoo->ball->getPosition(), shampoo->ball->getSavedPosition());
    // The twelfth ends it on that drag step: the ball is let go and disabled.
    stroke({{kBallX, kBallY}, {627, 545}}, true);
    EXPECT_EQ(lathered(shampoo->bubbles), 12);
    EXPECT_FALSE(shampoo->ball->isEnabled());
    zt::injectTouch(ze::TouchPhase::Ended, 0, 627, 545);
    // The fade, the sparkle and 0.5 s: the dust goes, the drops and highlights come.
    ASSERT_GE(stepUntil([&] { return salon->currentStep == 2; }, 3), 0);
    EXPECT_EQ(salon->dustBatchNode, nullptr);
    EXPECT_EQ(salon->waterDrops.size(), 28u);
    EXPECT_EQ(salon->highlights.size(), 10u);
    EXPECT_EQ(shampoo->ball, nullptr);
    EXPECT_EQ(salon->getSteps1BubblesVector().size(), 12u);  // the foam stays for the shower
}

TEST_F(P003Test, WithoutBubblesTheShampooCountsAsFullyLathered) {
    P003* salon = salonAtStep(1);
    ASSERT_NE(salon, nullptr);
    auto* shampoo = stepOf<P003Steps001>(salon, 1);
    ASSERT_NE(shampoo, nullptr);
    shampoo->bubbles.clear();
    EXPECT_FLOAT_EQ(shampoo->coverage(), 1);
    stroke({{kBallX, kBallY}, {kBallX - 10, kBallY}});
    EXPECT_FALSE(shampoo->ball->isEnabled());
    EXPECT_GE(stepUntil([&] { return salon->currentStep == 2; }, 3), 0);
}

TEST_F(P003Test, TheShowerEndsOnTheDragStepThatRinsesTheLastBubble) {
    P003* salon = salonAtStep(2);
    ASSERT_NE(salon, nullptr);
    auto* shower = stepOf<P003Steps002>(salon, 2);
    ASSERT_NE(shower, nullptr);
    ASSERT_EQ(shower->bubbles->size(), 12u);
    // The rinsing area over the right column only: three go, the release ends nothing.
    stroke({{kToolX, kToolY}, {755, 600}});
    EXPECT_EQ(shower->bubbles->size(), 9u);
    runFor(0.5);
    EXPECT_EQ(salon->currentStep, 2);
    ASSERT_NE(shower->showerLayer, nullptr);
    EXPECT_TRUE(shower->showerLayer->isEnabled());
    // Dragged far down the shower stops 400 below its place.
    stroke({{kToolX, kToolY}, {kToolX, -200}}, true);
    EXPECT_FLOAT_EQ(shower->showerLayer->getPositionY(), shower->showerLayer->getSavedPosition().y - 400);
    zt::injectTouch(ze::TouchPhase::Ended, 0, kToolX, -200);
    runFor(0.5);
    // Over the rest: done on the drag step, the shower disabled before any release.
    stroke({{kToolX, kToolY}, {560, 580}}, true);
    EXPECT_TRUE(shower->bubbles->empty());
    ASSERT_NE(shower->showerLayer, nullptr);
    EXPECT_FALSE(shower->showerLayer->isEnabled());
    zt::injectTouch(ze::TouchPhase::Ended, 0, 560, 580);
    ASSERT_GE(stepUntil([&] { return salon->currentStep == 3; }, 3), 0);
    EXPECT_EQ(stepOf<P003Steps001>(salon, 1)->bubbleLayer, nullptr);  // the foam left the lion
    EXPECT_EQ(salon->sceneJson->getSubLayer("showerLayer"), nullptr);
}

TEST_F(P003Test, TheDrierBlowsEveryDropThenEndsOnTheNextDragStepAndRemovesItsWindOnce) {
    P003* salon = salonAtStep(3);
    ASSERT_NE(salon, nullptr);
    auto* drier = stepOf<P003Steps003>(salon, 3);
    ASSERT_NE(drier, nullptr);
    ASSERT_EQ(drier->waterDrops->size(), 28u);
    ASSERT_NE(drier->windEffect, nullptr);
    ze::WeakPtr<ze::Node> wind(drier->windEffect);
    // Held still while it jumps under the finger, then beside the mane, held.
    stroke({{kToolX, kToolY}}, true);
    runFor(0.3);
    moves({kToolX, kToolY}, {{800, 640}});
    runFor(0.25);
    EXPECT_TRUE(drier->waterDrops->empty());
    EXPECT_TRUE(drier->allBlown);
    EXPECT_EQ(drier->highlights->size(), 10u);  // fading by 3 a frame, not gone yet
    EXPECT_LT(drier->highlights->front().node->getOpacity(), 255);
    EXPECT_TRUE(drier->drierLayer->isEnabled());
    // The next drag step: the drier let go, the highlights fade, the drier fades away.
    zt::injectTouch(ze::TouchPhase::Moved, 0, 805, 640);
    step();
    EXPECT_FALSE(drier->allBlown);
    EXPECT_FALSE(drier->drierLayer->isEnabled());
    EXPECT_TRUE(drier->highlights->empty());
    ASSERT_GE(stepUntil([&] { return salon->currentStep > 3; }, 3), 0);
    // The wind effect and the drier layer are gone; the drops' batch node too.
    EXPECT_EQ(drier->windEffect, nullptr);
    EXPECT_EQ(drier->drierLayer, nullptr);
    EXPECT_EQ(wind.get(), nullptr);
    EXPECT_EQ(salon->waterBatchNode, nullptr);
    // The knife and the perm end at once for now: the dye follows.
    EXPECT_EQ(salon->currentStep, 6);
}

TEST_F(P003Test, ADropFliesOffAfterTwoTenthsOfASecondInTheWindOverItsPasses) {
    P003* salon = salonAtStep(3);
    ASSERT_NE(salon, nullptr);
    auto* drier = stepOf<P003Steps003>(salon, 3);
    ASSERT_NE(drier, nullptr);
    // The wind area over the whole mane: the grip at (800, 640).
    drier->drierLayer->setPosition(ze::Vec2(680, 560));
    drier->updateDetection(0.15f);
    EXPECT_EQ(drier->waterDrops->size(), 28u);
    EXPECT_EQ(drier->highlights->front().node->getOpacity(), 252);
    drier->updateDetection(0.05f);
    EXPECT_TRUE(drier->waterDrops->empty());
    EXPECT_TRUE(drier->allBlown);
}

// The drier's end with nothing else holding its layer: the wind effect, the
// layer's child, is removed once, before the layer (removing it after the
// layer had gone would touch freed memory; the address sanitizer build sees
// that).
TEST_F(P003Test, TheDriersEndRemovesItsWindEffectOnceBeforeItsLayer) {
    P003* salon = salonAtStep(3);
    ASSERT_NE(salon, nullptr);
    auto* drier = stepOf<P003Steps003>(salon, 3);
    ASSERT_NE(drier, nullptr);
    ze::WeakPtr<ze::Node> layer(drier->drierLayer);
    ze::WeakPtr<ze::Node> wind(drier->windEffect);
    ASSERT_NE(wind.get(), nullptr);
    drier->drierLayer->stopAllActions();
    drier->stepsOut();
    EXPECT_EQ(drier->windEffect, nullptr);
    EXPECT_EQ(drier->drierLayer, nullptr);
    EXPECT_EQ(layer.get(), nullptr);
    EXPECT_EQ(wind.get(), nullptr);
    EXPECT_EQ(salon->currentStep, 6);  // the knife and the perm end at once for now
}

} // namespace
