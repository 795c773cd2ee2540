// The hair salon's perm on injected touches: the panel in at the right edge
// and the lion moved aside; a style's perm with its 2 s count from "0%" to
// 100 while the radial timer empties, the lion's skin switched to the style
// and its number kept in g_hairSlotNumber; Next only after a perm and never
// while one runs; the style permed last refused, others taken in turn; the
// Next tip 5 s after the latest start; Next putting panel and hood away; a
// perm without the hood. And leaving through the back button in the middle
// of a perm.
#include <cstdlib>
#include <string>

#include "engine/anim/Skeleton.h"
#include "engine/base/Log.h"
#include "engine/anim/SkeletonData.h"
#include "engine/render/Label.h"
#include "engine/render/ProgressTimer.h"
#include "framework/QXButton.h"
#include "framework/QXLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "games/p003/P003Steps005.h"
#include "helpers/InteractiveAnimation.h"
#include "tests/games/p003/P003Fixture.h"
#include "ui-kit/KVModalDialog.h"

namespace {

using zt::P003Test;

std::string skinOf(QXSkeletonAnimation* lion) {
    ze::Skin* skin = lion->getSkeleton()->getSkin();
    return skin ? skin->getName() : std::string();
}

bool shows(QXSkeletonAnimation* lion, const char* slot) {
    ze::Slot* s = lion->getSkeleton()->findSlot(slot);
    return s && s->getAttachment();
}

TEST_F(P003Test, EachPermRunsTwoSecondsAndGivesTheLionTheStylesSkin) {
    P003* salon = salonAtStep(5);
    ASSERT_NE(salon, nullptr);
    auto* perm = stepOf<P003Steps005>(salon, 5);
    ASSERT_NE(perm, nullptr);
    ASSERT_EQ(perm->entries.size(), 6u);
    for (const P003_5HairNode& entry : perm->entries) {
        ASSERT_NE(entry.icon, nullptr);
        ASSERT_NE(entry.progressTimer, nullptr);
        EXPECT_FALSE(entry.numberLabel->isVisible());
        EXPECT_FALSE(entry.highlight->isVisible());
    }
    // The lion aside at "move_pos", the panel in at the right edge, the hood up.
    EXPECT_FLOAT_EQ(salon->sceneJson->getSubLayer("scaleLayer")->getPositionX(), -150);
    EXPECT_FLOAT_EQ(perm->stylePanel->getPositionX(), 1363 - 85);
    EXPECT_TRUE(perm->hoodBack->isVisible());
    EXPECT_EQ(perm->hoodFront->getPosition(), perm->hoodBack->getPosition());
    EXPECT_EQ(skinOf(salon->lion), "hair00");
    EXPECT_TRUE(shows(salon->lion, "dtf05"));
    // No Next before the first perm: a tap where it would be does nothing.
    EXPECT_FALSE(perm->isNextButtonShow());
    tap(1278, 718);
    runFor(0.6);
    EXPECT_EQ(salon->currentStep, 5);
    EXPECT_TRUE(perm->entries[1].icon->isEnabled());

    // Style 1, touched with a drag: the icon stays where it is; the others
    // stay enabled, it does not.
    P003_5HairNode* first = &perm->entries[0];
    const ze::Vec2 place = first->icon->getPosition();
    const ze::Vec2 at = first->icon->convertToWorldSpace(ze::Vec2(40, 40));
    stroke({at, at + ze::Vec2(-60, 0)});
    EXPECT_EQ(first->icon->getPosition(), place);
    EXPECT_EQ(perm->current, first);
    EXPECT_TRUE(perm->permRunning);
    EXPECT_FALSE(first->icon->isEnabled());
    EXPECT_TRUE(perm->entries[1].icon->isEnabled());
    // The hood comes down in 0.5 s; the count starts at "0%" with the timer full.
    ASSERT_GE(stepUntil([&] { return first->numberLabel->isVisible(); }, 0.6), 0);
    EXPECT_EQ(first->numberLabel->getString(), "0%");
    EXPECT_FLOAT_EQ(first->progressTimer->getPercentage(), 100);
    EXPECT_EQ(perm->hoodBack->getPosition(), perm->hoodFront->getSavedPosition());
    EXPECT_EQ(perm->hoodFront->getPlayingAnimationName(0), "aniRun");
    // Half way: the label counts up as the timer empties.
    runFor(1);
    const int shown = std::atoi(first->numberLabel->getString().c_str());
    EXPECT_GE(shown, 45);
    EXPECT_LE(shown, 55);
    const float sum = shown + first->progressTimer->getPercentage();
    EXPECT_GT(sum, 99);
    EXPECT_LE(sum, 100);
    // Next is refused while the perm runs.
    EXPECT_FALSE(perm->nextCallBack(5));

    // The count's end, the blink of the frame, the reaction: the skin of style 1.
    ASSERT_GE(stepUntil([&] { return skinOf(salon->lion) == "hair01"; }, 1.5), 0);
    EXPECT_EQ(P003Steps005::g_hairSlotNumber, 1);
    EXPECT_FALSE(shows(salon->lion, "dtf05"));
    EXPECT_TRUE(shows(salon->lion, "1-1"));
    EXPECT_FALSE(shows(salon->lion, "2"));
    EXPECT_TRUE(first->highlight->isVisible());
    EXPECT_FALSE(perm->entries[1].highlight->isVisible());
    EXPECT_FALSE(first->numberLabel->isVisible());
    EXPECT_FALSE(first->progressTimer->isVisible());
    EXPECT_TRUE(hasActivity("sound", "P003:sfx_13"));
    EXPECT_TRUE(perm->isNextButtonShow());
    // Next pressed while the hood goes up again is ignored and stays enabled.
    runFor(0.25);
    ASSERT_TRUE(perm->permRunning);
    ASSERT_TRUE(salon->nextButton->isEnabled());
    tap(1278, 718);
    EXPECT_EQ(salon->currentStep, 5);
    EXPECT_TRUE(salon->nextButton->isEnabled());
    ASSERT_GE(stepUntil([&] { return !perm->permRunning; }, 0.5), 0);
    EXPECT_EQ(perm->current, nullptr);

    // The style permed last is refused; the others are taken in turn.
    tapNode(first->icon);
    EXPECT_EQ(perm->current, nullptr);
    for (int style : {5, 3}) {
        SCOPED_TRACE(style);
        P003_5HairNode* entry = &perm->entries[style - 1];
        tapNode(entry->icon);
        ASSERT_EQ(perm->current, entry);
        EXPECT_TRUE(first->icon->isEnabled());
        // The Next tip waits 5 s from this perm's start.
        ASSERT_GE(stepUntil([&] { return entry->numberLabel->isVisible(); }, 0.6), 0);
        EXPECT_GT(perm->nextHintTime, 4.9f);
        ASSERT_GE(stepUntil([&] { return !perm->permRunning; }, 4), 0);
        EXPECT_EQ(skinOf(salon->lion), "hair0" + std::to_string(style));
        EXPECT_EQ(P003Steps005::g_hairSlotNumber, style);
    }
    EXPECT_TRUE(shows(salon->lion, "3-1"));
    EXPECT_FALSE(shows(salon->lion, "5-1"));
    // A frame longer than what is left of the count ends it at exactly 100.
    perm->current = &perm->entries[1];
    perm->permTime = 1.9f;
    perm->updatePermanentsTime(1);
    EXPECT_EQ(perm->entries[1].numberLabel->getString(), "100%");
    EXPECT_FLOAT_EQ(perm->entries[1].progressTimer->getPercentage(), 0);
    perm->current = nullptr;

    // Next: the icons disabled, panel and hood out, and the next step.
    tap(1278, 718);
    EXPECT_FALSE(perm->entries[3].icon->isEnabled());
    ASSERT_GE(stepUntil([&] { return salon->currentStep > 5; }, 1), 0);
    EXPECT_EQ(salon->sceneJson->getSubLayer("hairLayer"), nullptr);
    EXPECT_EQ(salon->sceneJson->getSubSprite("head_back"), nullptr);
    EXPECT_EQ(salon->sceneJson->getSubSkeleton("head_front"), nullptr);
    EXPECT_TRUE(perm->entries.empty());
    EXPECT_EQ(P003Steps005::g_hairSlotNumber, 3);
}

TEST_F(P003Test, TheNextTipComesFiveSecondsAfterTheLatestPermStart) {
    P003* salon = salonAtStep(5);
    ASSERT_NE(salon, nullptr);
    auto* perm = stepOf<P003Steps005>(salon, 5);
    ASSERT_NE(perm, nullptr);
    auto tipping = [&] { return salon->nextButton && salon->nextButton->getActionByTag(TAG_ANI_TIP_PULSE); };
    // The first perm's progress starts 0.5 s after the touch, once the hood is down.
    tapNode(perm->entries[1].icon);
    ASSERT_GE(stepUntil([&] { return !perm->permRunning; }, 4), 0);
    // A second one 3.5 s after the first touch moves the tip from 5.5 s to 9 s.
    runFor(0.3);
    tapNode(perm->entries[3].icon);
    ASSERT_TRUE(perm->permRunning);
    runFor(5.3);
    EXPECT_FALSE(tipping());
    runFor(0.4);
    EXPECT_TRUE(tipping());
}

// Leaving in the middle of a perm: the leave popup's "correct" goes to the
// map with nothing won or stored.
TEST_F(P003Test, LeavingInTheMiddleOfAPermGoesToTheMapWithNothingStored) {
    P003* salon = salonAtStep(5);
    ASSERT_NE(salon, nullptr);
    auto* perm = stepOf<P003Steps005>(salon, 5);
    ASSERT_NE(perm, nullptr);
    tapNode(perm->entries[2].icon);
    runFor(1);
    ASSERT_TRUE(perm->permRunning);
    activity_.clear();
    tapNode(salon->backButton);
    QXLayerJson* popup = nullptr;
    for (ze::Node* child : salon->getChildren())
        if (auto* dialog = dynamic_cast<KVModalDialog*>(child))
            if (dialog->isShowing() && !dialog->getChildren().empty())
                popup = dynamic_cast<QXLayerJson*>(dialog->getChildren().back());
    ASSERT_NE(popup, nullptr);
    runFor(1);
    tapNode(popup->getSubNode("correct"));
    runFor(6);
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"15 accepted"});
    EXPECT_TRUE(hasActivity("scene", "MainScene"));
    EXPECT_TRUE(activity("complete").empty());
    EXPECT_TRUE(activity("store").empty());
}


// A document without the hood: the step is made, names what it goes
// without, and perms without the hood's moves.
TEST_F(P003Test, WithoutItsHoodThePermStillSwitchesTheSkin) {
    P003* salon = salonAtStep(1);
    ASSERT_NE(salon, nullptr);
    salon->sceneJson->removeSubNode("head_back");
    salon->sceneJson->removeSubNode("head_front");
    ze::LogCapture log;
    auto* perm = createP003Step<P003Steps005>(salon, "P003Steps005");
    ASSERT_NE(perm, nullptr);
    EXPECT_TRUE(log.contains("the perm goes on without its hood head_back"));
    EXPECT_TRUE(log.contains("the perm goes on without its hood head_front"));
    salon->sceneJson->addChild(perm);
    perm->setSteps(5);
    perm->stepsIn();
    ASSERT_GE(stepUntil([&] { return perm->entries[3].icon->isMoveAble(); }, 1.5), 0);
    tapNode(perm->entries[3].icon);
    ASSERT_TRUE(perm->permRunning);
    ASSERT_GE(stepUntil([&] { return !perm->permRunning; }, 3), 0);
    EXPECT_EQ(skinOf(salon->lion), "hair04");
    EXPECT_EQ(P003Steps005::g_hairSlotNumber, 4);
    EXPECT_TRUE(perm->isNextButtonShow());
}

} // namespace
