// Text, geometry and node helpers: numbered names, the parent's grid points,
// sides and screen edges, spaces and reparenting, the document lookup, and the
// small text and number helpers of YHUtil and PUtil with PUtil's null sprite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSprite.h"
#include "helpers/PUtil.h"
#include "helpers/YHUtil.h"
#include "helpers/ZK.h"
#include "tests/helpers/HelpersFixture.h"

namespace {

// Feeds fixed inputs to the static helpers of ZK, YHUtil and PUtil and compares the results with
// numbers worked out by hand. The tests that need a scene share one parent and one child placed
// around its middle, so most expected coordinates follow from that layout. Pure text and number
// checks run without the fixture. Several tests rescale, move or reparent the shared nodes as they
// go, so a later expectation rests on the statements before it and their order matters.
class TextAndPlacementTest : public zt::HelpersTest {
protected:
    // A 100 x 50 node at (500, 300) in a 1000 x 600 parent at (100, 100).
    void SetUp() override {
        // The base set-up comes first because the inherited scene_ is used below to attach the
        // parent.
        HelpersTest::SetUp();
        parent_ = ze::Node::create();
        parent_->setContentSize(ze::Size(1000, 600));
        parent_->setPosition(100, 100);
        scene_->addChild(parent_);
        node_ = ze::Node::create();
        node_->setContentSize(ze::Size(100, 50));
        // With the anchor in the middle the node covers 450 to 550 by 275 to 325 in its parent,
        // which is 550 to 650 by 375 to 425 in the world.
        node_->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        node_->setPosition(500, 300);
        parent_->addChild(node_);
    }
    ze::Node* parent_ = nullptr;
    ze::Node* node_ = nullptr;
};

// The digit count leaves out the sign: -5 in three digits is "-005", and -1234 in two keeps "-34".
// Zero digits give an empty text, while a negative count, -1 or -7 alike, leaves the number
// neither padded nor cut.
TEST(NumberNames, NumToStringPadsOrKeepsTheLastDigits) {
    struct Row {
        int n, digits;
        const char* text;
    } rows[] = {
        {7, 3, "007"},  {12, 2, "12"}, {1234, 2, "34"}, {5, -1, "5"},    {0, 2, "00"},   {123, 0, ""},
        {0, 1, "0"},    {-5, -1, "-5"}, {-5, 3, "-005"}, {-1234, 2, "-34"}, {9, -7, "9"},
        {2147483647, 12, "002147483647"},
    };
    for (const Row& r : rows) EXPECT_EQ(ZK::num_to_string(r.n, r.digits), r.text) << r.n << ", " << r.digits;
    // The length is capped: a request for 1000 digits yields 254 characters.
    EXPECT_EQ(ZK::num_to_string(3, 1000).size(), 254u);
}

// With inside set, the node is pulled in by half its size so that it fits: RIGHT_BOTTOM is (1000 -
// 50, 0 + 25). Without it the result is the parent's bare grid point. Values outside the enum, 9
// and 15 here, give the inner LEFT_TOP point whatever the flag says.
TEST_F(TextAndPlacementTest, InParentSideGivesTheGridPointsOfTheParent) {
    struct Row {
        _nodeSizeVec::eSideVec point;
        bool inside;
        ze::Vec2 at;
    } rows[] = {
        {_nodeSizeVec::RIGHT_BOTTOM, true, {950, 25}},  {_nodeSizeVec::LEFT_TOP, true, {50, 575}},
        {_nodeSizeVec::CENTER, true, {500, 300}},       {_nodeSizeVec::LEFT_CENTER, true, {50, 300}},
        {_nodeSizeVec::CENTER_TOP, true, {500, 575}},   {_nodeSizeVec::RIGHT_TOP, false, {1000, 600}},
        {_nodeSizeVec::LEFT_BOTTOM, false, {0, 0}},     {_nodeSizeVec::CENTER_BOTTOM, false, {500, 0}},
        {static_cast<_nodeSizeVec::eSideVec>(9), false, {50, 575}},
        {static_cast<_nodeSizeVec::eSideVec>(15), true, {50, 575}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ZK::in_parent_side(node_, r.point, r.inside), r.at) << r.point << " inside " << r.inside;
    }
    // The anchor and the scale count: anchor (0, 0), scale 2.
    node_->setAnchorPoint(ze::Vec2(0, 0));
    node_->setScale(2);
    // The scaled node measures 200 x 100 and extends right and up from its anchor, so fitting it
    // in the corner gives (1000 - 200, 600 - 100).
    EXPECT_EQ(ZK::in_parent_side(node_, _nodeSizeVec::RIGHT_TOP, true), ze::Vec2(800, 500));
    EXPECT_EQ(ZK::in_parent_side(node_, _nodeSizeVec::CENTER, true), ze::Vec2(600, 350));
    EXPECT_EQ(node_->getPosition(), ze::Vec2(500, 300)) << "the node does not move";
}

TEST_F(TextAndPlacementTest, SidesRectanglesAndScreenEdges) {
    // Only the width doubles, to 200, so the sides lie 100 to the left and right of x = 500 but
    // still 25 above and below y = 300.
    node_->setScale(2, 1);
    EXPECT_EQ(ZK::node_side(node_, _nodeSide::LEFT), 400);
    EXPECT_EQ(ZK::node_side(node_, _nodeSide::RIGHT), 600);
    EXPECT_EQ(ZK::node_side(node_, _nodeSide::TOP), 325);
    EXPECT_EQ(ZK::node_side(node_, _nodeSide::BOTTOM), 275);
    EXPECT_EQ(ZK::node_side(node_, _nodeSide::CENTER_X), 500);
    // A side outside the enum falls back to the same 500 as CENTER_X, and the vector form below
    // falls back to the centre point.
    EXPECT_EQ(ZK::node_side(node_, static_cast<_nodeSide::eSide>(9)), 500);
    EXPECT_EQ(ZK::node_side_vec(node_, _nodeSizeVec::RIGHT_BOTTOM), ze::Vec2(600, 275));
    EXPECT_EQ(ZK::node_side_vec(node_, static_cast<_nodeSizeVec::eSideVec>(12)), ze::Vec2(500, 300));
    // This is the distance from the parent's origin to the node's farthest corner, here the top
    // right one; the square root is why a tolerance is used.
    EXPECT_NEAR(ZK::node_side_most_length(node_), ze::Vec2(600, 325).length(), 1e-3);
    // A zero width is replaced by 0.0001, so the rectangle never ends up with no width at all
    // here.
    EXPECT_EQ(ZK::vec_range_rect({10, 10}, 0, 4).size.width, 0.0001f);
    // The anchor (2, -1) is limited to (1, 0), which gives x = 10 - 1 * 4 = 6 and y = 10 - 0 * 6 =
    // 10.
    EXPECT_EQ(ZK::vec_range_rect({10, 10}, {2, -1}, 4, 6), ze::Rect(6, 10, 4, 6));

    // The visible rectangle is the design area here: the parent's origin is at (100, 100).
    struct Row {
        // Expected values are in the parent's space, hence the - 100 in each. The node's half
        // size, 100 by 25 after scaling, is then added to put it just past the edge or taken off
        // to keep it just within. CENTER_Y names no screen edge and gives the same numbers as
        // LEFT.
        _nodeSide::eSide side;
        float out, in;
    } rows[] = {
        {_nodeSide::LEFT, -100 - 100, -100 + 100},
        {_nodeSide::RIGHT, 1363 - 100 + 100, 1363 - 100 - 100},
        {_nodeSide::TOP, 768 - 100 + 25, 768 - 100 - 25},
        {_nodeSide::BOTTOM, -100 - 25, -100 + 25},
        {_nodeSide::CENTER_Y, -100 - 100, -100 + 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.side);
        EXPECT_EQ(ZK::out_screen(node_, r.side, false), r.out);
        EXPECT_EQ(ZK::in_screen(node_, r.side, false), r.in);
        EXPECT_EQ(node_->getPosition(), ze::Vec2(500, 300)) << "moves only when applied";
    }
    // Applying the result changes only the axis of the side: y becomes 768 - 100 + 25 = 693 and x
    // stays 500.
    ZK::out_screen(node_, _nodeSide::TOP, true);
    EXPECT_EQ(node_->getPosition(), ze::Vec2(500, 693));
    // The share is limited to 1, so 2.0 gives 1363 - 100 = 1263. It places the position itself,
    // with no allowance for the node's width; likewise half the height gives 384 - 100 = 284.
    ZK::in_screen_percentage_x(node_, 2.0f);
    EXPECT_EQ(node_->getPositionX(), 1263);
    ZK::in_screen_percentage_y(node_, 0.5f);
    EXPECT_EQ(node_->getPositionY(), 284);
}

TEST_F(TextAndPlacementTest, SpacesAndParentsKeepTheNodeOnTheSameScreenSpot) {
    EXPECT_EQ(ZK::node_world_vec(node_), ze::Vec2(600, 400));
    // The node's own space starts at its lower left corner, world (550, 375), so its centre is
    // (50, 25) there.
    EXPECT_EQ(ZK::world_to_node(node_, {600, 400}, true), ze::Vec2(50, 25));
    EXPECT_EQ(ZK::node_to_world(node_, {0, 0}, true), ze::Vec2(550, 375));
    // Zero width and height stand for the node's own size, so x may reach 650.
    EXPECT_TRUE(ZK::in_node_range(node_, {649, 424}, 0, 0));
    EXPECT_FALSE(ZK::in_node_range(node_, {651, 400}, 0, 0));
    // A given width replaces the node's own and is centred on it: 20 allows x from 590 to 610.
    EXPECT_TRUE(ZK::in_node_range(node_, {609, 400}, 20, 0));
    EXPECT_FALSE(ZK::in_node_range(node_, {611, 400}, 20, 0));

    // Moving from a layer at (100, 100) to one at (0, 0): the position grows by (100, 100).
    ze::Node* other = ze::Node::create();
    scene_->addChild(other);
    // The action is there to show that reparenting does not stop it. No frame runs in this test,
    // so it cannot shift the positions compared below.
    node_->runAction(ze::MoveBy::create(10, ze::Vec2(1, 0)));
    ZK::change_parent_without_move(node_, other);
    EXPECT_EQ(node_->getParent(), other);
    EXPECT_EQ(node_->getPosition(), ze::Vec2(600, 400));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u) << "its actions are kept";
    // With false the result stays at (600, 400); with true it is expressed in parent_'s space, 100
    // less on both axes.
    EXPECT_EQ(ZK::node_self_to_node(node_, parent_, false), ze::Vec2(600, 400));
    EXPECT_EQ(ZK::node_self_to_node(node_, parent_, true), ze::Vec2(500, 300));

    // Into a new parent with the old parent's pose.
    node_->setScale(3);
    node_->setRotation(15);
    node_->setAnchorPoint(ze::Vec2(0.2f, 0.4f));
    ze::Node* child = ze::Node::create();
    child->setPosition(5, 5);
    node_->addChild(child);
    // The child's own (5, 5) is dropped: it takes over scale, rotation, anchor and world position
    // from node_. The new parent sits unscaled at the origin, so local and world positions agree.
    ZK::change_parent_with_parent_properties(child, other);
    EXPECT_EQ(child->getParent(), other);
    EXPECT_EQ(child->getScale(), 3);
    EXPECT_EQ(child->getRotation(), 15);
    EXPECT_EQ(child->getAnchorPoint(), ze::Vec2(0.2f, 0.4f));
    EXPECT_EQ(child->getPosition(), ZK::node_world_vec(node_));
    // The node returns before parent_ is scaled and turned, while the way back is still a plain
    // offset.
    ZK::change_parent_without_move(node_, parent_);
    parent_->setScale(2);
    parent_->setRotation(30);
    ZK::set_to_original_status(parent_);
    EXPECT_EQ(parent_->getScaleY(), 1);
    EXPECT_EQ(parent_->getRotation(), 0);

    // A blocker and a cover over a node, with its size and place.
    QXSprite* blocker = ZK::create_corver_sprite(node_, -5, true);
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->getParent(), node_->getParent());
    EXPECT_EQ(blocker->getContentSize(), node_->getContentSize());
    // The blocker is hidden yet open to touches, and it counts as moveable with both directions
    // off, which leaves a drag no axis to move it along.
    EXPECT_FALSE(blocker->isVisible());
    EXPECT_TRUE(blocker->isClickAble() && blocker->isMoveAble());
    EXPECT_FALSE(blocker->getHorizontalMove() || blocker->getVerticalMove());
    EXPECT_EQ(blocker->getTouchPriority(), -5);
    EXPECT_TRUE(blocker->isInvisibleTouchAble());
    ze::LayerColor* cover = ZK::create_corver_layer_color(node_, ze::Color4B(1, 2, 3, 4), 77);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getLocalZOrder(), 77);
    // The node still has scale 3 and a turn of 15 degrees, so equal boxes need more than an equal
    // content size.
    EXPECT_EQ(cover->getBoundingBox(), node_->getBoundingBox());
}

TEST_F(TextAndPlacementTest, DocumentLookupFindsOnlyRegisteredChildren) {
    QXLayerJson* document = QXLayerJson::create("fixtures/json/demo.json");
    ASSERT_NE(document, nullptr);
    ze::Node* logo = document->getSubNode("logo");
    ASSERT_NE(logo, nullptr);
    ze::Node* holder = logo->getParent();
    // A hit needs both conditions: the document knows the name, and the node is a direct child of
    // the one passed in.
    EXPECT_EQ(ZK::getSubNodeByJsonName(holder, "logo", document), logo);
    EXPECT_EQ(ZK::getSubNodeByJsonName(holder, "caption", document), document->getSubNode("caption"));
    EXPECT_EQ(ZK::getSubNodeByJsonName(holder, "missing", document), nullptr);
    EXPECT_EQ(ZK::getSubNodeByJsonName(logo, "logo", document), nullptr) << "children only";
    EXPECT_EQ(ZK::getSubNodeByJsonName(holder, "logo", nullptr), nullptr);
}

TEST(TextHelpers, YHUtilAnglesAndTextFormats) {
    // The angle runs from the second point to the first with its sign reversed, so straight up is
    // -90. Coinciding points give 0.
    EXPECT_NEAR(YHUtil::getDegreesOfTwoPoint({0, 10}, {0, 0}), -90, 1e-3);
    EXPECT_EQ(YHUtil::getDegreesOfTwoPoint({10, 0}, {0, 0}), 0);
    EXPECT_NEAR(YHUtil::getDegreesOfTwoPoint({-5, 0}, {0, 0}), -180, 1e-2);
    EXPECT_EQ(YHUtil::getDegreesOfTwoPoint({3, 3}, {3, 3}), 0);
    EXPECT_EQ(YHUtil::getDistanceOfTwoPoint({0, 0}, {3, 4}), 5);
    EXPECT_EQ(YHUtil::convertNumberToString(-12), "-12");

    float x = 7, y = 8;
    YHUtil::parsePositionCString("{12.5,-3}", x, y);
    EXPECT_EQ(x, 12.5f);
    EXPECT_EQ(y, -3);
    YHUtil::parsePositionString("{1 2}", x, y);
    EXPECT_EQ(x, 12.5f) << "without a comma nothing changes";

    // The search positions decide the odd rows. In "12,,5" the first comma is at index 2, the next
    // search starts at index 4 and finds none, and the remaining ",5" reads as 0. Text that is no
    // number also reads as 0, and a number too large stops at the int limit.
    struct Row {
        const char* text;
        std::vector<int> ints;
    } rows[] = {
        {"3,12,7", {3, 12, 7}}, {"", {}}, {"5", {5}}, {"x,4", {0, 4}},
        {",5", {0}},             // the first comma is looked for from the second character
        {"12,,5", {12, 0}},       // and each later one from two characters after the previous
        {"99999999999,-3", {2147483647, -3}},
    };
    for (const Row& r : rows) {
        // The -1 already in the list has to survive, which shows that parsing appends and does not
        // clear.
        std::vector<int> out{-1};
        YHUtil::parseIntString(r.text, out);
        std::vector<int> expected{-1};
        expected.insert(expected.end(), r.ints.begin(), r.ints.end());
        EXPECT_EQ(out, expected) << '"' << r.text << '"';
    }

    // Made-up addresses are enough because the list is only searched by pointer value; nothing
    // here may dereference them.
    QXSprite* a = reinterpret_cast<QXSprite*>(0x10);
    QXSprite* b = reinterpret_cast<QXSprite*>(0x20);
    std::vector<QXSprite*> list{a, b, a};
    // Only the first match goes, so the second a stays behind b.
    YHUtil::removeChiledOfVector(list, a);
    EXPECT_EQ(list, (std::vector<QXSprite*>{b, a}));
    YHUtil::removeChiledOfVector(list, static_cast<QXSprite*>(nullptr));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(YHUtil::getRandomChildOfVector(std::vector<QXLayer*>{}), nullptr);
}

TEST(TextHelpers, PUtilNumbersAndLines) {
    // Zero counts as having no digits, and a minus sign is not counted.
    EXPECT_EQ(PUtil::getIntLeng(0), 0);
    EXPECT_EQ(PUtil::getIntLeng(12345), 5);
    EXPECT_EQ(PUtil::getIntLeng(-70), 2);
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, and its
    // magnitude cannot be held in one either.
    EXPECT_EQ(PUtil::getIntLeng(-2147483647 - 1), 10);
    EXPECT_EQ(PUtil::itoString(-3), "-3");
    EXPECT_TRUE(PUtil::stringWithString("lion", "lion"));
    EXPECT_TRUE(PUtil::stringWithString("lion", ""));
    EXPECT_FALSE(PUtil::stringWithString("lion", "lions"));
    EXPECT_EQ(PUtil::distanceBetweenTwoPoints({1, 1}, {4, 5}), 5);
    EXPECT_EQ(PUtil::lineWrap("abcde", 2), "ab\ncd\ne\n");
    // A break follows each full group and another closes the text, so a length that divides evenly
    // ends with an empty line. A width of 0 adds just the closing break.
    EXPECT_EQ(PUtil::lineWrap("abcd", 2), "ab\ncd\n\n");
    EXPECT_EQ(PUtil::lineWrap("", 3), "\n");
    EXPECT_EQ(PUtil::lineWrap("abc", 0), "abc\n");
    EXPECT_FALSE(PUtil::isNodeContainsPoint(static_cast<QXLayer*>(nullptr), {0, 0}));
}

TEST_F(TextAndPlacementTest, NullSpritesRunDelayedCallsThatEndWithTheirNode) {
    QXSprite* timer = PUtil::createNullSprite();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getTag(), TAG_NULL_SPRITE);
    EXPECT_FALSE(timer->isVisible());
    EXPECT_FALSE(timer->isEnabled());
    EXPECT_FALSE(timer->isClickAble() || timer->isMoveAble());

    // The two calls add 1 and 10, so the total tells which of them ran: 11 would mean both.
    int calls = 0;
    // The delay runs on a tagged null sprite added under the given node, so the call depends on
    // that node staying in the scene. Both are due at 0.5 s, and node_ leaves at 0.3 s.
    PUtil::delayTimeRunFunc(parent_, ze::CallFunc::create([&calls] { ++calls; }), 0.5f);
    PUtil::delayTimeRunFunc(node_, ze::CallFunc::create([&calls] { calls += 10; }), 0.5f);
    EXPECT_EQ(node_->getChildByTag(TAG_NULL_SPRITE) != nullptr, true);
    runFor(0.3);
    node_->removeFromParent();  // cancels its call
    runFor(0.3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(parent_->getChildByTag(TAG_NULL_SPRITE), nullptr) << "the timer removed itself";
    // The point is taken in world space, where the parent starts at (100, 100), so x = 50 lies to
    // its left.
    EXPECT_TRUE(PUtil::isNodeContainsPoint(parent_, {150, 150}));
    EXPECT_FALSE(PUtil::isNodeContainsPoint(parent_, {50, 150}));
    EXPECT_EQ(PUtil::addFilter("game/common/none-such.png"), nullptr);
    QXSprite* filter = PUtil::addFilter("game/common/filter.png");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->getScale(), 2);
    // This is the middle of the 1363 x 768 design area.
    EXPECT_EQ(filter->getPosition(), ze::Vec2(681.5f, 384));
    EXPECT_EQ(filter->getBlendFunc().src, 0x0306u);
    EXPECT_EQ(filter->getBlendFunc().dst, 0x0300u);
}

TEST_F(TextAndPlacementTest, FrameAnimationsFromNumberedPictures) {
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    image->initWithSize(4, 4, false);
    for (const char* name : {"walk001.png", "walk002.png", "walk003.png"})
        ASSERT_TRUE(image->saveToFile(data_.file(name)));
    // The name passed is a stem, to which a three-digit number from 001 and ".png" are added.
    ze::Animation* walk = PUtil::addAnimation(data_.file("walk"), 4, 0.1f, false);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getFrames().size(), 3u) << "the missing fourth picture is left out";
    EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.1f);
    EXPECT_TRUE(walk->getRestoreOriginalFrame());
    // Zero frames still yield an animation object, not null, so the result can be used directly.
    EXPECT_TRUE(PUtil::addAnimation(data_.file("walk"), 0, 0.1f, false)->getFrames().empty());
}

} // namespace
