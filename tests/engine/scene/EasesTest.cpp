/*
 * Checks the easing curves as plain functions, then as action wrappers around a one-second move.
 * The function tests compare sampled values with a table and require the timeline numbering to
 * give the same results. The action tests step a node frame by frame and read its x position,
 * which shows the curve scaled by the move's 100 units. Both the wrapped action and its reverse
 * must land exactly on the end position.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/actions/Actions.h"
#include "tests/support/SceneFixture.h"

namespace {

// Values at t = 0.25, 0.5, 0.75, worked out from the written formulas in double
// precision; rows in the keyframe timeline's numbering.
struct Row {
    // The number passed to byTimelineType, which must select the same curve as f.
    int type;
    const char* name;
    ze::ease::Function f;
    // Expected results at t = 0.25, 0.5 and 0.75, in that order.
    float at[3];
};

// As a worked row, quadIn is t * t, giving 0.0625, 0.25 and 0.5625. The elastic and back curves
// leave the range 0 to 1 on the way, so values such as -0.0877 or 1.0877 are intended and must not
// be clamped.
const Row kRows[] = {
    {1, "sineIn", ze::ease::sineIn, {0.07612047f, 0.2928932f, 0.6173166f}},
    {2, "sineOut", ze::ease::sineOut, {0.3826834f, 0.7071068f, 0.9238795f}},
    {3, "sineInOut", ze::ease::sineInOut, {0.1464466f, 0.5f, 0.8535534f}},
    {4, "quadIn", ze::ease::quadIn, {0.0625f, 0.25f, 0.5625f}},
    {5, "quadOut", ze::ease::quadOut, {0.4375f, 0.75f, 0.9375f}},
    {6, "quadInOut", ze::ease::quadInOut, {0.125f, 0.5f, 0.875f}},
    {7, "cubicIn", ze::ease::cubicIn, {0.015625f, 0.125f, 0.421875f}},
    {8, "cubicOut", ze::ease::cubicOut, {0.578125f, 0.875f, 0.984375f}},
    {9, "cubicInOut", ze::ease::cubicInOut, {0.0625f, 0.5f, 0.9375f}},
    {10, "quartIn", ze::ease::quartIn, {0.00390625f, 0.0625f, 0.3164062f}},
    {11, "quartOut", ze::ease::quartOut, {0.6835938f, 0.9375f, 0.9960938f}},
    {12, "quartInOut", ze::ease::quartInOut, {0.03125f, 0.5f, 0.96875f}},
    {13, "quintIn", ze::ease::quintIn, {0.0009765625f, 0.03125f, 0.2373047f}},
    {14, "quintOut", ze::ease::quintOut, {0.7626953f, 0.96875f, 0.9990234f}},
    {15, "quintInOut", ze::ease::quintInOut, {0.015625f, 0.5f, 0.984375f}},
    {16, "expoIn", ze::ease::expoIn, {0.005524272f, 0.03125f, 0.1767767f}},
    {17, "expoOut", ze::ease::expoOut, {0.8232233f, 0.96875f, 0.9944757f}},
    {18, "expoInOut", ze::ease::expoInOut, {0.015625f, 0.5f, 0.984375f}},
    {19, "circleIn", ze::ease::circleIn, {0.03175416f, 0.1339746f, 0.3385622f}},
    {20, "circleOut", ze::ease::circleOut, {0.6614378f, 0.8660254f, 0.9682458f}},
    {21, "circleInOut", ze::ease::circleInOut, {0.0669873f, 0.5f, 0.9330127f}},
    {22, "elasticIn", ze::ease::elasticIn, {-0.005524272f, -0.015625f, 0.08838835f}},
    {23, "elasticOut", ze::ease::elasticOut, {0.9116117f, 1.015625f, 1.005524f}},
    {24, "elasticInOut", ze::ease::elasticInOut, {-0.0078125f, 0.5f, 1.007812f}},
    {25, "backIn", ze::ease::backIn, {-0.06413656f, -0.0876975f, 0.1825903f}},
    {26, "backOut", ze::ease::backOut, {0.8174097f, 1.087697f, 1.064137f}},
    {27, "backInOut", ze::ease::backInOut, {-0.09968184f, 0.5f, 1.099682f}},
    {28, "bounceIn", ze::ease::bounceIn, {0.02734375f, 0.234375f, 0.5273438f}},
    {29, "bounceOut", ze::ease::bounceOut, {0.4726562f, 0.765625f, 0.9726562f}},
    {30, "bounceInOut", ze::ease::bounceInOut, {0.1171875f, 0.5f, 0.8828125f}},
};

TEST(EaseFunctions, TableOfKindsAgainstTheFormulasAndTimelineNumbers) {
    const float ts[3] = {0.25f, 0.5f, 0.75f};
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        // The ends are compared exactly, not within a tolerance. The bare exponential formula
        // would give 2^-10, about 0.001, at t = 0, so a curve like expoIn has to treat its ends
        // specially or an action would not start and finish where it should.
        EXPECT_EQ(r.f(0.0f), 0.0f);
        EXPECT_EQ(r.f(1.0f), 1.0f);
        EXPECT_EQ(ze::ease::byTimelineType(r.type, 0.0f), 0.0f);
        EXPECT_EQ(ze::ease::byTimelineType(r.type, 1.0f), 1.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(r.f(ts[i]), r.at[i], 2e-6) << "t=" << ts[i];
            // Equality is exact because the lookup has to give the very same float as the named
            // function, not just a near one.
            EXPECT_EQ(ze::ease::byTimelineType(r.type, ts[i]), r.f(ts[i])) << "t=" << ts[i];
        }
        // In-out curves are picked out by name, so a new row takes part only if its name contains
        // InOut. Their second half mirrors the first through the middle point: elasticInOut gives
        // -0.0078125 at 0.25 and 1.0078125 at 0.75, which add up to 1.
        if (std::string(r.name).find("InOut") != std::string::npos) {
            for (float t : {0.1f, 0.3f, 0.45f, 0.5f})
                EXPECT_NEAR(r.f(1 - t), 1 - r.f(t), 2e-6) << "symmetric at t=" << t;
        }
    }
    // Numbers outside 1 to 30, negative ones included, fall back to the straight line and return t
    // unchanged.
    for (int type : {0, -1, 31, 1000, -7}) EXPECT_EQ(ze::ease::byTimelineType(type, 0.3f), 0.3f) << type;
}

// A rate of 3 means t^3 going in and the cube root of t going out: 0.25 becomes 0.015625 and
// 0.62996. The longer elastic period shows at only one of the two sample points, 0.75 going in and
// 0.25 going out; at the other the value equals the one in the table above, so both points are
// needed.
TEST(EaseFunctions, RateAndPeriod) {
    struct Case {
        const char* name;
        std::function<float(float)> f;
        float at25, at75;
    };
    const Case cases[] = {
        {"rate in 3", [](float t) { return ze::ease::rateIn(t, 3); }, 0.015625f, 0.421875f},
        {"rate out 3", [](float t) { return ze::ease::rateOut(t, 3); }, 0.6299605f, 0.9085603f},
        {"rate in-out 3", [](float t) { return ze::ease::rateInOut(t, 3); }, 0.0625f, 0.9375f},
        {"elastic in, period 0.5", [](float t) { return ze::ease::elasticIn(t, 0.5f); }, -0.005524272f, -0.1767767f},
        {"elastic out, period 0.5", [](float t) { return ze::ease::elasticOut(t, 0.5f); }, 1.176777f, 1.005524f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(0), 0.0f);
        EXPECT_EQ(c.f(1), 1.0f);
        EXPECT_NEAR(c.f(0.25f), c.at25, 2e-6);
        EXPECT_NEAR(c.f(0.75f), c.at75, 2e-6);
    }
}

class EaseActionsTest : public zt::SceneTest {
protected:
    // The start at x = 10 rather than 0 shows that the move is added to the node's position and
    // does not replace it.
    ze::Node* node() {
        ze::Node* n = ze::Node::create();
        n->setPosition(10, 0);
        scene()->addChild(n);
        return n;
    }
};

// Each wrapper bends the time of a 1 s move by 100: x = 10 + 100 f(t), and the
// move still ends exactly.
TEST_F(EaseActionsTest, WrappersPlayTheInnerActionOnTheirCurve) {
    using Wrap = std::function<ze::ActionInterval*(ze::ActionInterval*)>;
    // Pairs a wrapper with the plain function it should follow, so the expected position is
    // computed from f and not typed in. For sine out, f(0.25) = 0.38268 puts the node at x =
    // 48.27.
    struct Case {
        const char* name;
        Wrap wrap;
        std::function<float(float)> f;
    };
    const Case cases[] = {
        {"rate in", [](ze::ActionInterval* a) { return ze::EaseIn::create(a, 2.5f); },
         [](float t) { return ze::ease::rateIn(t, 2.5f); }},
        {"rate out", [](ze::ActionInterval* a) { return ze::EaseOut::create(a, 2.5f); },
         [](float t) { return ze::ease::rateOut(t, 2.5f); }},
        {"rate in-out", [](ze::ActionInterval* a) { return ze::EaseInOut::create(a, 2.5f); },
         [](float t) { return ze::ease::rateInOut(t, 2.5f); }},
        {"sine out", [](ze::ActionInterval* a) { return ze::EaseSineOut::create(a); }, ze::ease::sineOut},
        {"quintic in-out", [](ze::ActionInterval* a) { return ze::EaseQuinticInOut::create(a); }, ze::ease::quintInOut},
        {"exponential in", [](ze::ActionInterval* a) { return ze::EaseExponentialIn::create(a); }, ze::ease::expoIn},
        {"circle out", [](ze::ActionInterval* a) { return ze::EaseCircleOut::create(a); }, ze::ease::circleOut},
        {"elastic out, period 0.5", [](ze::ActionInterval* a) { return ze::EaseElasticOut::create(a, 0.5f); },
         [](float t) { return ze::ease::elasticOut(t, 0.5f); }},
        {"elastic in-out", [](ze::ActionInterval* a) { return ze::EaseElasticInOut::create(a); },
         [](float t) { return ze::ease::elasticInOut(t); }},
        {"back in", [](ze::ActionInterval* a) { return ze::EaseBackIn::create(a); }, ze::ease::backIn},
        {"bounce in-out", [](ze::ActionInterval* a) { return ze::EaseBounceInOut::create(a); }, ze::ease::bounceInOut},
        {"custom curve",
         [](ze::ActionInterval* a) {
             auto* e = ze::EaseBezierAction::create(a);
             // The four values are the curve's heights at its control points. They are set before
             // the action runs; without this call the curve is a straight line, as the last case
             // checks.
             e->setBezierParameters(0, 0.8f, 0.9f, 1);
             return e;
         },
         [](float t) { return ze::bezierCubic(0.0f, 0.8f, 0.9f, 1.0f, t); }},
        {"custom curve, default is straight", [](ze::ActionInterval* a) { return ze::EaseBezierAction::create(a); },
         ze::ease::linear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ze::Node* n = node();
        n->runAction(c.wrap(ze::MoveBy::create(1, ze::Vec2(100, 0))));
        step(1 + 15);  // the zero step and 15 frames: t = 0.25
        EXPECT_NEAR(n->getPositionX(), 10 + 100 * c.f(0.25f), 0.01f);
        // 30 more frames bring the total to 45 of 60, so t = 0.75.
        step(30);
        EXPECT_NEAR(n->getPositionX(), 10 + 100 * c.f(0.75f), 0.01f);
        step(15);
        // Exact on purpose: rounding gathered over 60 frames must not leave the node slightly off
        // its target.
        EXPECT_EQ(n->getPositionX(), 110.0f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

// The reverse of an eased move retraces it: at time t it stands where the
// original stood at 1 - t.
TEST_F(EaseActionsTest, ReverseRetracesTheCurve) {
    using Make = std::function<ze::ActionInterval*()>;
    // Each entry builds a new action when called, so no state carries over between cases. The
    // curves are mostly lopsided, since a symmetric one would look the same if the reverse forgot
    // to flip it.
    const std::pair<const char*, Make> cases[] = {
        {"sine in", [] { return ze::EaseSineIn::create(ze::MoveBy::create(1, ze::Vec2(100, 0))); }},
        {"elastic in", [] { return ze::EaseElasticIn::create(ze::MoveBy::create(1, ze::Vec2(100, 0)), 0.4f); }},
        {"bounce out", [] { return ze::EaseBounceOut::create(ze::MoveBy::create(1, ze::Vec2(100, 0))); }},
        {"back in-out", [] { return ze::EaseBackInOut::create(ze::MoveBy::create(1, ze::Vec2(100, 0))); }},
        {"custom", [] {
             auto* e = ze::EaseBezierAction::create(ze::MoveBy::create(1, ze::Vec2(100, 0)));
             e->setBezierParameters(0, 0.1f, 0.7f, 1);
             return e;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ze::ActionInterval* forward = c.second();
        // The reverse is taken before the original has run, so it cannot depend on a started
        // action or on a target node.
        ze::ActionInterval* backward = forward->reverse();
        ASSERT_NE(backward, nullptr);
        ze::Node* a = node();
        ze::Node* b = node();
        // The reversed move goes by -100, so its node starts where the original one ends.
        b->setPositionX(110);
        a->runAction(forward);
        b->runAction(backward);
        step(1 + 15);
        // Both positions are kept at t = 0.25 and compared crosswise at t = 0.75. For sine in, a
        // stands at 17.61 and b at 71.73 first, and by the later moment they have traded places.
        float aAtQuarter = a->getPositionX();
        float bAtQuarter = b->getPositionX();
        step(30);
        EXPECT_NEAR(b->getPositionX(), aAtQuarter, 0.02f);
        EXPECT_NEAR(a->getPositionX(), bAtQuarter, 0.02f);
        step(15);
        EXPECT_EQ(b->getPositionX(), 10.0f);
        a->removeFromParent();
        b->removeFromParent();
    }
}

} // namespace
