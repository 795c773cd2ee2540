// The step contract (flag and callback), the turning Bezier move (points on
// the curve, the end, the heading, moves that stack with it) and the move
// sequences YHUtil builds from curve files.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/actions/Actions.h"
#include "helpers/ArrowPathBezier.h"
#include "helpers/YHUtil.h"
#include "helpers/stepsBase.h"
#include "tests/helpers/HelpersFixture.h"

namespace {

class Step : public stepsBase {
public:
    static Step* create() { return ze::createObject<Step>(); }
    bool loadSceneResource() override { return true; }
};

class StepsAndBezierTest : public zt::HelpersTest {};

TEST_F(StepsAndBezierTest, AStepReportsItselfFinishedOnEveryStepsOut) {
    Step* step = Step::create();
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(step->isStepFinish());
    step->stepsOut();  // no callback: the flag only
    EXPECT_TRUE(step->isStepFinish());
    step->stepsIn();
    EXPECT_FALSE(step->isStepFinish());

    std::vector<std::pair<stepsBase*, bool>> calls;
    bool seenFinished = false;
    step->setStepsOutCallBack([&](stepsBase* s, bool finished) {
        calls.emplace_back(s, finished);
        seenFinished = s->isStepFinish();
    });
    step->stepsOut();
    step->stepsOut();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], std::make_pair(static_cast<stepsBase*>(step), true));
    EXPECT_TRUE(seenFinished) << "the callback sees the step finished";
    step->setStepsOutCallBack(nullptr);
    step->stepsOut();
    EXPECT_EQ(calls.size(), 2u) << "an empty callback removes it";
}

TEST_F(StepsAndBezierTest, TheArrowFollowsTheQuadraticCurveAndPointsAlongIt) {
    ze::Node* arrow = ze::Node::create();
    arrow->setPosition(100, 50);
    arrow->setRotation(33);
    scene_->addChild(arrow);
    _ccQuadBezierConfig curve;
    curve.controlPoint = ze::Vec2(100, 200);
    curve.endPosition = ze::Vec2(200, 0);
    ArrowPathBezier* move = ArrowPathBezier::create(1.0f, curve);
    ASSERT_NE(move, nullptr);
    arrow->runAction(move);
    step();
    EXPECT_EQ(arrow->getRotation(), 33) << "unchanged at t = 0";
    runFor(0.5);
    // Half way: (+100, +100), at the top of the arc, flying right (the last
    // step still climbs by 2 degrees).
    EXPECT_NEAR(arrow->getPositionX(), 200, 1e-2);
    EXPECT_NEAR(arrow->getPositionY(), 150, 1e-2);
    EXPECT_NEAR(std::fabs(arrow->getRotation()), 180, 2.5);
    runFor(0.5);
    EXPECT_NEAR(arrow->getPositionX(), 300, 1e-2);
    EXPECT_NEAR(arrow->getPositionY(), 50, 1e-2);
    // The picture's left edge, (-cos r, sin r), points along the last step:
    // the curve's tangent at its end, (200, -400).
    const float r = arrow->getRotation() * 3.14159265f / 180;
    const ze::Vec2 heading(-std::cos(r), std::sin(r));
    EXPECT_GT(heading.x * 0.4472f + heading.y * -0.8944f, 0.999f) << arrow->getRotation();

    // Straight up gives 90; a move running beside it shifts the whole curve.
    arrow->setPosition(0, 0);
    _ccQuadBezierConfig up;
    up.controlPoint = ze::Vec2(0, 50);
    up.endPosition = ze::Vec2(0, 100);
    arrow->runAction(ArrowPathBezier::create(1.0f, up));
    arrow->runAction(ze::MoveBy::create(1.0f, ze::Vec2(30, 0)));
    step();
    runFor(1.0);
    EXPECT_NEAR(arrow->getPositionX(), 30, 1e-2);
    EXPECT_NEAR(arrow->getPositionY(), 100, 1e-2);

    arrow->setPosition(0, 0);
    arrow->runAction(ArrowPathBezier::create(1.0f, up));
    step();
    runFor(0.5);
    EXPECT_NEAR(arrow->getRotation(), 90, 1e-3);
    // Straight right gives -180.
    _ccQuadBezierConfig right;
    right.controlPoint = ze::Vec2(100, 0);
    right.endPosition = ze::Vec2(200, 0);
    arrow->stopAllActions();
    arrow->runAction(ArrowPathBezier::create(1.0f, right));
    step();
    runFor(0.5);
    EXPECT_NEAR(arrow->getRotation(), -180, 1e-3);

    // A copy keeps the curve.
    arrow->stopAllActions();
    arrow->setPosition(0, 0);
    ze::Action* copy = ArrowPathBezier::create(0.5f, curve)->clone();
    arrow->runAction(copy);
    step();
    runFor(0.5);
    EXPECT_NEAR(arrow->getPositionX(), 200, 1e-2);
}

TEST_F(StepsAndBezierTest, CurveFilesBecomeMoveSequencesShiftedToTheStart) {
    // Two paths: points 0, 1, 2 and 3, 4; every point shifted so the first lies on (10, 10).
    auto lists = YHUtil::readBezierActionPlist("fixtures/curves/two_paths.plist", 0.5f, {10, 10}, false, true);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].size(), 3u);
    EXPECT_EQ(lists[1].size(), 2u);
    ze::Node* flyer = ze::Node::create();
    scene_->addChild(flyer);
    flyer->runAction(ze::Sequence::create(std::vector<ze::FiniteTimeAction*>(lists[1].begin(), lists[1].end())));
    step();
    EXPECT_EQ(flyer->getPosition(), ze::Vec2(10, 310)) << "placed on the path's first anchor";
    runFor(0.5);
    EXPECT_NEAR(flyer->getPositionX(), 310, 1e-2);
    EXPECT_NEAR(flyer->getPositionY(), 310, 1e-2);
    // Unshifted, and a file that is not a curve file.
    auto plain = YHUtil::readBezierActionPlist("fixtures/curves/two_paths.plist", 0.5f, {10, 10}, false, false);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_TRUE(YHUtil::readBezierActionPlist("particles/star.plist", 0.5f, {}, false, true).empty());
}

} // namespace
