// The hair salon's scene: the hair pieces drawn into render textures that the
// lion draws as its atlas pages, the step machine's order and the Next
// dispatch, a step that cannot be set up left out and skipped.
#include <string>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonData.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/TextureRegistry.h"
#include "framework/QXButton.h"
#include "framework/QXSkeletonAnimation.h"
#include "games/p003/P003StepsBase.h"
#include "tests/games/p003/P003Fixture.h"
#include "tests/support/ImageCheck.h"

namespace {

using zt::P003Test;

// The texture a slot of the lion draws its current attachment from, or null.
ze::Texture2D* slotTexture(QXSkeletonAnimation* lion, const std::string& slotName) {
    ze::Slot* slot = lion->findSlot(slotName);
    auto* region = slot ? dynamic_cast<ze::RegionAttachment*>(slot->getAttachment()) : nullptr;
    return region ? region->getTexture() : nullptr;
}

// Pixels that differ between two captures of the window within 120 points of
// the lion's nose (560, 590); the captures hold their top row first.
int differingPixels(ze::Image* a, ze::Image* b) {
    int n = 0;
    for (int y = a->getHeight() - 710; y < a->getHeight() - 470; ++y)
        for (int x = 440; x < 680; ++x) {
            const ze::Color4B p = zt::pixelAt(a, x, y), q = zt::pixelAt(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) ++n;
        }
    return n;
}

TEST_F(P003Test, TheHairPiecesAreRenderTexturesTheLionDrawsAsItsPages) {
    P003* salon = openSalon();
    ASSERT_NE(salon, nullptr);
    ASSERT_NE(salon->lion, nullptr);
    // Both lists complete and in table order; the registry empty once the lion is built.
    std::vector<std::string> styles, mane;
    for (const P003HairTexture& piece : salon->hairTextures) styles.push_back(piece.name);
    for (const P003HairTexture& piece : salon->curHairTextures) mane.push_back(piece.name);
    EXPECT_EQ(styles, std::vector<std::string>({"boz", "1-1", "1-2", "2", "2-1", "3", "3-1", "4", "5-1", "5-2", "5-3",
                                                "5-4", "5-5", "5-6", "5-8", "5-9", "5-10", "6"}));
    EXPECT_EQ(mane, std::vector<std::string>({"dtf01", "dtf02", "dtf03", "dtf04", "dtf05", "dtf06", "dtf07", "dtf08",
                                              "dtf09", "dtf10"}));
    EXPECT_EQ(salon->hairTextures[0].groups, std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(salon->curHairTextures[0].groups, std::vector<int>({0}));
    EXPECT_EQ(salon->hairTextures[0].getFullPath(), "game/skeleton/lion/boz.png");
    EXPECT_EQ(salon->hairTextures[0].bone, "bozbone");
    EXPECT_EQ(ze::TextureRegistry::getInstance()->size(), 0u);
    // Style pieces at twice their 60 x 40 pictures, the long mane at its 40 x 40.
    for (const P003HairTexture& piece : salon->hairTextures) {
        ASSERT_NE(piece.renderTexture, nullptr) << piece.name;
        EXPECT_EQ(piece.renderTexture->getPixelsWide(), 120) << piece.name;
        EXPECT_EQ(piece.renderTexture->getPixelsHigh(), 80) << piece.name;
        EXPECT_FLOAT_EQ(piece.width, 120);
        EXPECT_EQ(piece.renderTexture->getParent(), salon->lion->getParent());
        EXPECT_FALSE(piece.renderTexture->isVisible());
    }
    for (const P003HairTexture& piece : salon->curHairTextures) {
        ASSERT_NE(piece.renderTexture, nullptr) << piece.name;
        EXPECT_EQ(piece.renderTexture->getPixelsWide(), 40) << piece.name;
        EXPECT_FLOAT_EQ(piece.height, 40);
        // The long mane shows in the skin "hair00", drawn from the piece's texture.
        EXPECT_EQ(slotTexture(salon->lion, piece.name), piece.renderTexture->getTexture()) << piece.name;
    }

    // What is drawn into a shown piece's texture shows on the lion; a style
    // piece the skin does not show changes nothing.
    step();
    ze::RefPtr<ze::Image> before(ze::captureNode(director()->getRunningScene()));
    salon->hairTextures.back().renderTexture->clear(1, 0, 0, 1);
    step();
    ze::RefPtr<ze::Image> hidden(ze::captureNode(director()->getRunningScene()));
    salon->curHairTextures[0].renderTexture->clear(1, 0, 0, 1);
    step();
    ze::RefPtr<ze::Image> after(ze::captureNode(director()->getRunningScene()));
    ASSERT_NE(before, nullptr);
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_LT(differingPixels(before.get(), hidden.get()), 50);
    EXPECT_GT(differingPixels(hidden.get(), after.get()), 40 * 40 / 2);
}

// --- The step machine -----------------------------------------------------------------------------

// A step that notes its start and its Next presses.
class NotingStep : public P003StepsBase {
public:
    std::vector<std::string>* trace = nullptr;
    bool loadSceneResource() override { return true; }
    void stepsIn() override {
        stepsBase::stepsIn();
        trace->push_back("in " + std::to_string(stepNumber));
    }
    bool nextCallBack(int current) override {
        trace->push_back("next " + std::to_string(stepNumber) + " at " + std::to_string(current));
        return P003StepsBase::nextCallBack(current);
    }
    bool mainModelComplete(const std::string&, QXSkeletonAnimation*, int, int, int) override { return false; }
};

// The salon with noting steps, all but the numbers left out.
class MachineProbe : public P003 {
public:
    std::vector<int> leftOut;
    std::vector<std::string> trace;
    void initStepsControl() override {
        currentStep = STEPS_NONE;
        for (int number = 1; number <= 7; ++number) {
            if (std::find(leftOut.begin(), leftOut.end(), number) != leftOut.end()) continue;
            auto* step = createP003Step<NotingStep>(this, "NotingStep");
            ASSERT_NE(step, nullptr);
            step->trace = &trace;
            sceneJson->addChild(step);
            step->setSteps(number);
            step->setStepsOutCallBack([this](stepsBase* s, bool finished) { stepsOutCallBack(s, finished); });
            steps.emplace_back(step, number);
        }
    }
};

TEST_F(P003Test, TheMachineRunsTheStepsInOrderWhicheverReportsAndNextGoesToTheRunningOne) {
    auto* salon = new MachineProbe();
    ze::RefPtr<ze::Scene> scene(PBase::createGameScene(salon, nullptr, "P003"));
    director()->replaceScene(scene.get());
    step();
    ASSERT_EQ(salon->steps.size(), 7u);
    EXPECT_TRUE(salon->trace.empty());  // none started at set-up
    EXPECT_EQ(P003::getNextSteps_e(0), 1);
    EXPECT_EQ(P003::getNextSteps_e(7), 8);
    EXPECT_EQ(P003::getNextSteps_e(8), 0);
    EXPECT_EQ(P003::getNextSteps_e(-1), 0);

    salon->nextCallback();  // before the first step: no entry, nothing
    EXPECT_TRUE(salon->trace.empty());
    salon->stepsOutCallBack(nullptr, true);  // the story's end starts step 1
    salon->stepsOutCallBack(salon->steps[5].first.get(), false);  // not finished: nothing
    // Step 6 reporting still advances from the machine's own number.
    salon->stepsOutCallBack(salon->steps[5].first.get(), true);
    salon->nextCallback();
    EXPECT_EQ(salon->trace, std::vector<std::string>({"in 1", "in 2", "next 2 at 2"}));
    for (int i = 0; i < 7; ++i) salon->stepsOutCallBack(nullptr, true);
    EXPECT_EQ(salon->currentStep, P003::STEPS_ALL_DONE);
    EXPECT_EQ(salon->trace.back(), "in 7");
    EXPECT_EQ(std::count(salon->trace.begin(), salon->trace.end(), "in 7"), 1);
    EXPECT_FALSE(salon->gameCompleted);  // the dress-up step ends the game, not the machine
    EXPECT_EQ(salon->getStepsFromVector(salon->steps[3].first.get(), 0, true), &salon->steps[3]);
    EXPECT_EQ(salon->getStepsFromVector(nullptr, 9, false), nullptr);
}

TEST_F(P003Test, AStepThatCannotBeSetUpIsLeftOutAndSkipped) {
    auto* salon = new MachineProbe();
    salon->leftOut = {3};
    ze::RefPtr<ze::Scene> scene(PBase::createGameScene(salon, nullptr, "P003"));
    director()->replaceScene(scene.get());
    step();
    ze::LogCapture log;
    salon->stepsOutCallBack(nullptr, true);
    salon->stepsOutCallBack(nullptr, true);
    salon->stepsOutCallBack(nullptr, true);
    EXPECT_EQ(salon->trace, std::vector<std::string>({"in 1", "in 2", "in 4"}));
    EXPECT_EQ(salon->currentStep, 4);
    EXPECT_TRUE(log.contains("the salon skips the step it has not got 3"));

    // The base's set-up needs the scale layer (and the lion within it).
    salon->sceneJson->removeSubNode("scaleLayer");
    salon->lion = nullptr;
    EXPECT_EQ(salon->createStepsNode(2), nullptr);
    EXPECT_EQ(salon->createStepsNode(1), nullptr);
    EXPECT_TRUE(log.contains("the salon goes on without its step P003Steps002: its set-up failed"));
}

TEST_F(P003Test, WithoutADressUpStepTheMachineEndsTheGame) {
    auto* salon = new MachineProbe();
    salon->leftOut = {7};
    ze::RefPtr<ze::Scene> scene(PBase::createGameScene(salon, nullptr, "P003"));
    director()->replaceScene(scene.get());
    step();
    for (int i = 0; i < 7; ++i) salon->stepsOutCallBack(nullptr, true);
    EXPECT_EQ(salon->currentStep, P003::STEPS_ALL_DONE);
    EXPECT_TRUE(salon->gameCompleted);
}

TEST_F(P003Test, TheStepBaseServesTheNextButtonAndTheToolShift) {
    P003* salon = openSalon();
    ASSERT_NE(salon, nullptr);
    auto* shampoo = stepOf<P003StepsBase>(salon, 1);
    ASSERT_NE(shampoo, nullptr);
    EXPECT_EQ(shampoo->lion, salon->lion);
    EXPECT_EQ(shampoo->toolTimelineShift(), ze::Vec2(0, 0));  // the visible area is the design size
    EXPECT_FLOAT_EQ(shampoo->getScaleLayerScaleX(), 1);
    EXPECT_TRUE(shampoo->nextCallBack(1));
    EXPECT_FALSE(shampoo->nextCallBack(2));
    EXPECT_FALSE(shampoo->isNextButtonShow());
    shampoo->addNextButton();
    EXPECT_TRUE(shampoo->isNextButtonShow());
    shampoo->showNextButton(false);
    EXPECT_FALSE(shampoo->isNextButtonShow());
    shampoo->showNextButton(true);
    // The snapshot hides both buttons meanwhile and gives them back as they were.
    shampoo->getBackButton()->setVisible(false);
    shampoo->showSnapshot(nullptr);
    EXPECT_TRUE(shampoo->isNextButtonShow());
    EXPECT_FALSE(shampoo->getBackButton()->isVisible());
    // A narrower visible area shifts the tools by the difference of its right edge.
    shampoo->visibleOrigin = ze::Vec2(81.5f, 0);
    shampoo->visibleSize = ze::Size(1200, 768);
    EXPECT_EQ(shampoo->toolTimelineShift(), ze::Vec2(-81.5f, 0));
}

} // namespace
