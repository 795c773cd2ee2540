/*
 * Checks the value types of the engine's maths: text forms, rectangles, matrices, colours and
 * curves. Each test compares results with values worked out by hand, with a tolerance where
 * rotation brings in rounding.
 */
#include <gtest/gtest.h>

#include "engine/base/Math.h"

namespace {

// Blanks, exponents and a flat list of four numbers are accepted. A missing number or closing
// brace gives the default value, not a partly filled one.
TEST(Math, PointSizeAndRectTextForms) {
    struct Case { const char* text; ze::Rect rect; };
    const Case cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {" { { -1.5 , 2 } , { 3e1 ,4 } } ", {-1.5f, 2, 30, 4}},
        {"{{1,2},{3}}", {}},
        {"{1,2,3,4}", {1, 2, 3, 4}},
        {"garbage", {}},
        {"", {}},
        {"{{1,2},{3,4}", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ze::rectFromString(c.text), c.rect) << c.text;
    EXPECT_EQ(ze::pointFromString("{10,-20}"), ze::Vec2(10, -20));
    EXPECT_EQ(ze::pointFromString("{10}"), ze::Vec2());
    EXPECT_EQ(ze::pointFromString("{a,b}"), ze::Vec2());
    EXPECT_EQ(ze::sizeFromString("{ 3 , 4 }"), ze::Size(3, 4));
    EXPECT_EQ(ze::pointToString({1.5f, -2}), "{1.5,-2}");
}

TEST(Math, RectContainsItsEdgesAndUnions) {
    ze::Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.containsPoint({10, 5}));
    EXPECT_TRUE(r.containsPoint({0, 0}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    // The union spans x from -5 to 10 and y from 0 to 12, hence 15 by 12.
    EXPECT_EQ(r.unionWithRect({-5, 2, 1, 10}), ze::Rect(-5, 0, 15, 12));
    // Touching at the single corner (10,5) already counts as intersecting.
    EXPECT_TRUE(r.intersectsRect({10, 5, 1, 1}));
    EXPECT_FALSE(r.intersectsRect({11, 5, 1, 1}));
}

TEST(Math, InverseUndoesTransformAndRectThroughRotation) {
    ze::Mat4 t = ze::Mat4::translation(5, 7) * ze::Mat4::rotationZ(0.3f) * ze::Mat4::scaling(2, 3);
    ze::Vec2 p(3, -4);
    ze::Vec2 back = t.inverse().transformPoint(t.transformPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    // Turned by 45 degrees about the origin, the square of side 2 has corners at x = -1.414 and
    // 1.414, so its bounding box is 2.828 wide.
    ze::Rect box = ze::rectApplyTransform({0, 0, 2, 2}, ze::Mat4::rotationZ(ze::kPi / 4));
    EXPECT_NEAR(box.size.width, 2 * std::sqrt(2.0f), 1e-4);
    EXPECT_NEAR(box.origin.x, -std::sqrt(2.0f), 1e-4);
    // A scale of zero cannot be undone; the answer is a default matrix.
    EXPECT_EQ(ze::Mat4::scaling(0, 0).inverse(), ze::Mat4());
}

TEST(Math, ColourConversionsRoundAndClamp) {
    // 0.5 * 255 = 127.5 rounds up to 128; values outside 0 to 1 are clamped first or last to the
    // byte range.
    EXPECT_EQ(ze::floatToByte(0.5f), 128);
    EXPECT_EQ(ze::floatToByte(1.2f), 255);
    EXPECT_EQ(ze::floatToByte(-0.1f), 0);
    ze::Color4B b(ze::Color4F(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(b, ze::Color4B(51, 102, 153, 255));
    EXPECT_FLOAT_EQ(ze::Color4F(b).g, 0.4f);
}

// At t = 0 and t = 1 the control points drop out. Halfway, the quadratic gives 2 * 0.5 * 0.5 * 1 =
// 0.5.
TEST(Math, BezierEndsAtItsEndPoints) {
    EXPECT_FLOAT_EQ(ze::bezierCubic(1, 5, -3, 2, 0), 1);
    EXPECT_FLOAT_EQ(ze::bezierCubic(1, 5, -3, 2, 1), 2);
    EXPECT_FLOAT_EQ(ze::bezierQuadratic(0, 1, 0, 0.5f), 0.5f);
}

} // namespace
