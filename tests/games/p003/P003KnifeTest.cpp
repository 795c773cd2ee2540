// The hair salon's knife on injected touches: the mask of the long mane read
// back at the step's start, a piece's pixels erased where the blade went and
// left opaque elsewhere, the square of cells one cut clears (cut off at the
// mask's borders, the last row and column at its edges, nothing over cut
// places), and the end at 1500 cells or fewer: on a drag step with the whole
// long mane cleared, on the release with the rest left as it is. Without its
// blade the step is left out.
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "framework/QXCanvas.h"
#include "framework/QXLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "games/p003/P003Steps004.h"
#include "tests/games/p003/P003Fixture.h"

namespace {

using zt::P003Test;

// A pixel of a hair piece's render texture, (x, row) counted from the
// picture's top left (the texture keeps the picture's rows top first).
struct Pixel {
    uint8_t r, g, b, a;
};

Pixel pixelOf(const P003HairTexture& piece, int x, int row) {
    ze::RefPtr<ze::Image> image(piece.renderTexture->newImage(false));
    const uint8_t* p = image->getData() + (static_cast<size_t>(row) * image->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

const P003HairTexture* pieceNamed(P003* salon, const std::string& name) {
    for (const P003HairTexture& piece : salon->curHairTextures)
        if (piece.name == name) return &piece;
    return nullptr;
}

// The mask filled row by row with `cells` hair cells.
void fillMask(P003Steps004* knife, int cells) {
    for (std::string& row : knife->mask)
        for (char& cell : row) cell = cells-- > 0 ? '1' : '0';
}

TEST_F(P003Test, TheKnifeErasesAPieceWhereTheBladeWentAndLeavesTheRestOpaque) {
    P003* salon = salonAtStep(4);
    ASSERT_NE(salon, nullptr);
    auto* knife = stepOf<P003Steps004>(salon, 4);
    ASSERT_NE(knife, nullptr);
    // Ten hidden canvases of half the pieces' size; the mask at that scale:
    // the ten 20 x 20 squares of the long mane in its 100 x 100 cells.
    ASSERT_EQ(knife->canvases.size(), 10u);
    for (const auto& entry : knife->canvases) {
        EXPECT_FALSE(entry.first->isVisible());
        EXPECT_EQ(entry.first->getContentSize(), ze::Size(20, 20));
    }
    ASSERT_EQ(knife->maskRows, 100);
    ASSERT_EQ(knife->maskColumns, 100);
    EXPECT_EQ(knife->countHairCells(), 4000);
    EXPECT_EQ(knife->maskLayer->getContentRectInWorld(), ze::Rect(510, 580, 100, 100));
    EXPECT_EQ(knife->knifeLayer->getSavedRotation(), P003Steps004::kRestRotation);
    EXPECT_EQ(salon->lion->getPlayingAnimationName(0), "aniBlink3");

    // The blade from the right to the top right corner of "dtf03" (its canvas
    // spans 590..610 x 660..680), then a nudge a quarter second later: the
    // cut there and the erase pass.
    const P003HairTexture* cut = pieceNamed(salon, "dtf03");
    const P003HairTexture* far = pieceNamed(salon, "dtf07");
    ASSERT_TRUE(cut && far);
    EXPECT_EQ(pixelOf(*cut, 39, 0).a, 255);
    bladeTo({700, 690});
    EXPECT_EQ(knife->countHairCells(), 4000);  // over no hair yet
    moves({700 - kBladeDx, 690 - kBladeDy}, {{608.5f - kBladeDx, 677.5f - kBladeDy}});
    runFor(0.25);
    moves({608.5f - kBladeDx, 677.5f - kBladeDy}, {{609.5f - kBladeDx, 677.5f - kBladeDy}});
    // The cut at cell (2, 98) cleared rows 0..52 and columns 48..99 of the mask.
    EXPECT_EQ(knife->countHairCells(), 4000 - 20 * 32 - 13 * 32);
    EXPECT_EQ(knife->mask[0][99], '0');
    EXPECT_EQ(knife->mask[0][47], '1');
    EXPECT_EQ(knife->mask[53][99], '1');
    EXPECT_TRUE(hasActivity("sound", "P003:sfx_06"));
    // Transparent at the corner the blade reached, opaque away from it.
    EXPECT_EQ(pixelOf(*cut, 39, 0).a, 0);
    EXPECT_EQ(pixelOf(*cut, 36, 4).a, 0);
    EXPECT_EQ(pixelOf(*cut, 0, 39).a, 255);
    EXPECT_EQ(pixelOf(*cut, 0, 0).a, 255);
    EXPECT_EQ(pixelOf(*far, 20, 20).a, 255);
    // Let go with most of the mane left: the knife goes back and stays usable.
    const ze::Vec2 at(609.5f - kBladeDx, 677.5f - kBladeDy);
    zt::injectTouch(ze::TouchPhase::Ended, 0, at.x, at.y);
    runFor(0.5);
    EXPECT_EQ(salon->currentStep, 4);
    EXPECT_TRUE(knife->knifeLayer->isEnabled());
    EXPECT_EQ(knife->knifeLayer->getPosition(), knife->knifeLayer->getSavedPosition());
}

TEST_F(P003Test, ACutClearsTheSquareAroundTheBladeOverHairOnly) {
    P003* salon = salonAtStep(4);
    ASSERT_NE(salon, nullptr);
    auto* knife = stepOf<P003Steps004>(salon, 4);
    ASSERT_NE(knife, nullptr);
    // An all-hair mask of 200 rows of 300 cells over 510..810 x 580..780,
    // and the blade put at whole world points (the knife upright).
    knife->knifeLayer->stopAllActions();
    knife->knifeLayer->setRotation(0);
    knife->knifeLayer->setScale(1);
    knife->maskLayer->setContentSize(ze::Size(300, 200));
    knife->maskRows = 200;
    knife->maskColumns = 300;
    // Whole positions all the way, so the edges are met exactly.
    knife->knifeLayer->setPosition(ze::Vec2(1000, 300));
    auto putBlade = [&](float x, float y) {
        knife->knifeLayer->setPosition(knife->knifeLayer->getPosition() + ze::Vec2(x, y) -
                                       knife->bladeWorldPosition());
        ASSERT_EQ(knife->bladeWorldPosition(), ze::Vec2(x, y));
    };
    struct Case {
        const char* what;
        float x, y;
        bool cut;
        int left;           // hair cells left
        int row, column;    // a cell cleared
    };
    const Case cases[] = {
        {"the middle: 101 x 101 cells", 660, 680, true, 60000 - 101 * 101, 100, 150},
        {"a corner: cut off at the borders", 510, 780, true, 60000 - 51 * 51, 0, 0},
        {"the right edge: the last column", 810, 680, true, 60000 - 51 * 101, 100, 299},
        {"the bottom edge: the last row", 660, 580, true, 60000 - 101 * 51, 199, 150},
        {"outside the mask", 811, 680, false, 60000, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        knife->mask.assign(200, std::string(300, '1'));
        putBlade(c.x, c.y);
        EXPECT_EQ(knife->touchInColor(), c.cut);
        EXPECT_EQ(knife->countHairCells(), c.left);
        if (c.row >= 0) {
            EXPECT_EQ(knife->mask[c.row][c.column], '0');
        }
    }
    // Over a place already cut nothing more is cleared.
    knife->mask.assign(200, std::string(300, '1'));
    putBlade(660, 680);
    ASSERT_TRUE(knife->touchInColor());
    putBlade(700, 680);
    EXPECT_FALSE(knife->touchInColor());
    EXPECT_EQ(knife->countHairCells(), 60000 - 101 * 101);
    // At least six cuts clear the whole of it.
    int cuts = 1;
    for (float x : {560.0f, 760.0f})
        for (float y : {630.0f, 730.0f}) {
            putBlade(x, y);
            cuts += knife->touchInColor() ? 1 : 0;
        }
    EXPECT_EQ(cuts, 5);
    EXPECT_GT(knife->countHairCells(), 0);
}

TEST_F(P003Test, TheCutEndsOnTheDragStepThatCountsFifteenHundredCellsOrFewerAndClearsTheMane) {
    P003* salon = salonAtStep(4);
    ASSERT_NE(salon, nullptr);
    auto* knife = stepOf<P003Steps004>(salon, 4);
    ASSERT_NE(knife, nullptr);
    const size_t bindings = salon->lion->getBindingCount();
    // The blade swept to the middle of the mane (the sweep itself passes no
    // hair cell); the next drag step cuts there and clears every cell, but
    // the count waits for its half second.
    bladeTo({560, 630});
    EXPECT_EQ(knife->countHairCells(), 4000);
    ze::Vec2 at(561 - kBladeDx, 630 - kBladeDy);
    zt::injectTouch(ze::TouchPhase::Moved, 0, at.x, at.y);
    step();
    EXPECT_EQ(knife->countHairCells(), 0);
    EXPECT_TRUE(knife->knifeLayer->isEnabled());
    // The drag step that counts ends the cut.
    runFor(0.5);
    at.x += 1;
    zt::injectTouch(ze::TouchPhase::Moved, 0, at.x, at.y);
    step();
    EXPECT_FALSE(knife->knifeLayer->isEnabled());
    // Every long-mane piece is cleared, cut or not.
    for (const P003HairTexture& piece : salon->curHairTextures) {
        SCOPED_TRACE(piece.name);
        EXPECT_EQ(pixelOf(piece, 2, 2).a, 0);
        EXPECT_EQ(pixelOf(piece, 37, 37).a, 0);
    }
    zt::injectTouch(ze::TouchPhase::Ended, 0, at.x, at.y);
    // The fade, the sparkle, "aniFinish", and 1 s later the step's end.
    activity_.clear();
    ASSERT_GE(stepUntil([&] { return hasActivity("sound", "Lion:tone"); }, 2), 0);
    EXPECT_EQ(salon->lion->getPlayingAnimationName(0), "aniFinish");
    EXPECT_EQ(salon->currentStep, 4);
    ASSERT_GE(stepUntil([&] { return salon->currentStep == 5; }, 1.2), 0);
    EXPECT_EQ(salon->sceneJson->getSubLayer("knifeLayer"), nullptr);
    EXPECT_EQ(salon->sceneJson->getSubSprite("area"), nullptr);
    EXPECT_EQ(knife->knifeLayer, nullptr);
    EXPECT_EQ(knife->blade, nullptr);
    EXPECT_TRUE(knife->canvases.empty());
    EXPECT_TRUE(knife->mask.empty());
    EXPECT_EQ(knife->maskLayer, nullptr);
    EXPECT_EQ(salon->lion->getBindingCount(), bindings - 10);
}

TEST_F(P003Test, OnTheReleaseTheCutEndsAtFifteenHundredCellsAndLeavesTheRestOfTheMane) {
    P003* salon = salonAtStep(4);
    ASSERT_NE(salon, nullptr);
    auto* knife = stepOf<P003Steps004>(salon, 4);
    ASSERT_NE(knife, nullptr);
    const P003HairTexture* piece = pieceNamed(salon, "dtf05");
    ASSERT_NE(piece, nullptr);
    // 1501 cells left: a press and release goes back and waits.
    fillMask(knife, 1501);
    stroke({{kToolX, kToolY}});
    runFor(0.5);
    EXPECT_EQ(knife->countHairCells(), 1501);
    EXPECT_TRUE(knife->knifeLayer->isEnabled());
    // 1500: the release ends it, and the uncut mane stays.
    fillMask(knife, 1500);
    stroke({{kToolX, kToolY}});
    EXPECT_FALSE(knife->knifeLayer->isEnabled());
    EXPECT_EQ(pixelOf(*piece, 20, 20).a, 255);
    ASSERT_GE(stepUntil([&] { return salon->currentStep == 5; }, 3), 0);
    EXPECT_EQ(pixelOf(*piece, 20, 20).a, 255);
}


// A knife layer without its blade cannot cut: the salon goes without the step,
// and names why.
TEST_F(P003Test, WithoutItsBladeTheKnifeStepIsLeftOut) {
    P003* salon = openSalon();
    ASSERT_NE(salon, nullptr);
    salon->sceneJson->removeSubNode("collisionNode");
    ze::LogCapture log;
    EXPECT_EQ(createP003Step<P003Steps004>(salon, "P003Steps004"), nullptr);
    EXPECT_TRUE(log.contains("the knife layer has no blade collisionNode"));
    EXPECT_TRUE(log.contains("the salon goes on without its step P003Steps004: its set-up failed"));
}

} // namespace
