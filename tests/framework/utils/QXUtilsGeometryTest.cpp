// Angles, rectangles, world boxes, node scales and rotations.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "framework/QXUtils.h"

namespace {

using ze::Node;
using ze::RefPtr;
using ze::Vec2;

// Checks the node and geometry helpers of QXUtils on small hand-built trees whose expected numbers
// can be worked out on paper. A RefPtr holds the root of a tree, and the other nodes hang below it
// as children or protected nodes. Scale, rotation, visibility and world boxes are gathered from a
// node upwards, through its parent or, for a protected node, its owner; the searches go downwards
// instead. The angle, zoom and point array tests need no nodes.
TEST(QXUtilsGeometry, WorldScaleAndRotationAccumulateOverAncestors) {
    RefPtr<Node> root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setScale(2.0f, 3.0f);
    root->setRotation(30.0f);
    mid->setScale(0.5f, -1.0f);
    mid->setRotationSkewX(-10.0f);
    mid->setRotationSkewY(99.0f);  // only the x rotations count
    leaf->setScale(4.0f, 0.25f);
    leaf->setRotation(400.0f);

    // The factors multiply per axis and keep their sign: x is 2 * 0.5 * 4 = 4, y is 3 * -1 * 0.25
    // = -0.75.
    const Vec2 s = QXUtils::getNodeToWorldScale(leaf);
    EXPECT_FLOAT_EQ(s.x, 4.0f);
    EXPECT_FLOAT_EQ(s.y, -0.75f);
    // A plain sum, not wrapped at 360: 30 - 10 + 400 = 420. The 99 of the y skew is left out.
    EXPECT_FLOAT_EQ(QXUtils::getNodeToWorldRotation(leaf), 420.0f);
    EXPECT_FLOAT_EQ(QXUtils::getNodeToWorldRotation(root.get()), 30.0f);

    // No node means the neutral values, scale 1 and rotation 0, so callers can combine the result
    // without a check.
    const Vec2 none = QXUtils::getNodeToWorldScale(nullptr);
    EXPECT_EQ(none, Vec2(1.0f, 1.0f));
    EXPECT_EQ(QXUtils::getNodeToWorldRotation(nullptr), 0.0f);

    // A protected node is no child, but it lives in its owner's space.
    Node* held = Node::create();
    Node* inHeld = Node::create();
    leaf->setProtectedNode(held);
    held->addChild(inHeld);
    held->setScale(0.5f);
    held->setRotation(5.0f);
    // The chain runs inHeld, held, leaf, mid, root: x is 4 * 0.5 = 2, y is -0.75 * 0.5 = -0.375,
    // and the rotation is 420 + 5 = 425.
    const Vec2 through = QXUtils::getNodeToWorldScale(inHeld);
    EXPECT_FLOAT_EQ(through.x, 2.0f);
    EXPECT_FLOAT_EQ(through.y, -0.375f);
    EXPECT_FLOAT_EQ(QXUtils::getNodeToWorldRotation(inHeld), 425.0f);
}

TEST(QXUtilsGeometry, AnglesTable) {
    EXPECT_FLOAT_EQ(QXUtils::radianToDegree(1.0f), 57.29578f);
    EXPECT_FLOAT_EQ(QXUtils::degreeToRadian(180.0f), 3.1415926f);

    // Direction of the vector from b to a, counter-clockwise from +x.
    const struct {
        Vec2 a, b;
        float degrees;
    } directions[] = {
        {{1, 0}, {0, 0}, 0},     {{1, 1}, {0, 0}, 45},    {{0, 1}, {0, 0}, 90},    {{-1, 1}, {0, 0}, 135},
        {{-1, 0}, {0, 0}, 180},  {{-1, -1}, {0, 0}, 225}, {{0, -1}, {0, 0}, 270},  {{1, -1}, {0, 0}, 315},
        {{3, 3}, {3, 3}, 180},   {{12, 7}, {10, 5}, 45},  {{10, 9}, {10, 5}, 90},  {{5, 5}, {10, 5}, 180},
    };
    for (const auto& d : directions) {
        EXPECT_NEAR(QXUtils::twoPointDegreeNormal(d.a, d.b), d.degrees, 1e-3)
            << "(" << d.a.x << "," << d.a.y << ") from (" << d.b.x << "," << d.b.y << ")";
        EXPECT_NEAR(QXUtils::twoPointRadianNormal(d.a, d.b), d.degrees * 3.14159265f / 180.0f, 1e-5);
    }
    // The raw radian: atan(dy / dx), pi/2 straight up or down, 0 without dy.
    EXPECT_NEAR(QXUtils::twoPointRadian({-1, -1}, {0, 0}), 3.14159265f / 4, 1e-6);
    EXPECT_NEAR(QXUtils::twoPointRadian({0, -2}, {0, 0}), 3.14159265f / 2, 1e-6);
    EXPECT_EQ(QXUtils::twoPointRadian({-5, 0}, {0, 0}), 0.0f);

    // The difference is the shorter way round and does not depend on the order of the arguments:
    // 350 - 10 is 340, more than half a turn, so the result is 360 - 340 = 20. The largest
    // possible result here is 180.
    const struct {
        float a, b, expected;
    } differences[] = {{10, 350, 20}, {350, 10, 20}, {90, 90, 0}, {0, 180, 180}, {180, 0, 180},
                       {30, 100, 70}, {100, 30, 70}, {359, 0, 1}, {0, 359, 1}};
    for (const auto& d : differences) EXPECT_FLOAT_EQ(QXUtils::subDegree(d.a, d.b), d.expected) << d.a << " " << d.b;
}

TEST(QXUtilsGeometry, ZoomRectScalesAboutItsCentre) {
    ze::Rect r(10, 20, 100, 50);
    // The centre (60,45) stays. Doubling the size to 200 by 100 moves the origin to 60 - 100 = -40
    // and 45 - 50 = -5; halving it again restores the first rectangle.
    QXUtils::zoomRect(r, 2.0f);
    EXPECT_EQ(r, ze::Rect(-40, -5, 200, 100));
    QXUtils::zoomRect(r, 0.5f);
    EXPECT_EQ(r, ze::Rect(10, 20, 100, 50));
}

TEST(QXUtilsGeometry, WorldBoxesOfNodes) {
    RefPtr<Node> root = Node::create();
    root->setPosition(100, 50);
    root->setScale(2.0f);
    Node* a = Node::create();
    a->setContentSize({10, 20});
    a->setPosition(5, 5);
    root->addChild(a);
    Node* b = Node::create();
    b->setContentSize({4, 4});
    b->setAnchorPoint({0.5f, 0.5f});
    b->setPosition(-10, 0);
    root->addChild(b);

    // The root doubles and then shifts: 100 + 2 * 5 = 110, 50 + 2 * 5 = 60, and 10 by 20 becomes
    // 20 by 40.
    EXPECT_EQ(QXUtils::calculateAABBInWorld(a), ze::Rect(110, 60, 20, 40));
    // The centre anchor puts the local corner at (-12,-2), so the world corner is 100 - 24 = 76
    // and 50 - 4 = 46.
    EXPECT_EQ(QXUtils::calculateAABBInWorld(b), ze::Rect(76, 46, 8, 8));
    // Without a parent: the node's own bounding box.
    RefPtr<Node> lone = Node::create();
    lone->setContentSize({3, 4});
    lone->setPosition(1, 2);
    EXPECT_EQ(QXUtils::calculateAABBInWorld(lone.get()), ze::Rect(1, 2, 3, 4));
    EXPECT_EQ(QXUtils::calculateAABBInWorld(nullptr), ze::Rect::ZERO);

    // The union reaches from (0,0) to the far corner of a, 110 + 20 = 130 and 60 + 40 = 100.
    EXPECT_EQ(QXUtils::combineAABBInWorld(ze::Rect(0, 0, 1, 1), a), ze::Rect(0, 0, 130, 100));
    EXPECT_EQ(QXUtils::combineAABBInWorld(ze::Rect(0, 0, 1, 1), static_cast<Node*>(nullptr)), ze::Rect(0, 0, 1, 1));
    // From the near corner of b (76,46) to the far corner of a (130,100), so 54 each way.
    EXPECT_EQ(QXUtils::combineAABBInWorld(a, b, nullptr), ze::Rect(76, 46, 54, 54));
    EXPECT_EQ(QXUtils::combineAABBInWorld(a, nullptr, b), ze::Rect(110, 60, 20, 40)) << "the list ends at null";
    EXPECT_EQ(QXUtils::combineAABBInWorld(a, b, lone.get()), ze::Rect(1, 2, 129, 98));
    // A null in first place ends the list at once, so a and b do not count and the result is the
    // zero rectangle.
    EXPECT_EQ(QXUtils::combineAABBInWorld(static_cast<Node*>(nullptr), a, b), ze::Rect::ZERO);

    // A protected node's box is in its owner's space.
    Node* held = Node::create();
    held->setContentSize({10, 20});
    held->setPosition(5, 5);
    a->setProtectedNode(held);
    // Both offsets add up inside the root: 100 + 2 * (5 + 5) = 120 and 50 + 2 * (5 + 5) = 70.
    EXPECT_EQ(QXUtils::calculateAABBInWorld(held), ze::Rect(120, 70, 20, 40));
}

TEST(QXUtilsGeometry, SetNodeAnchorPointKeepsAnUnrotatedNodeInPlace) {
    RefPtr<Node> parent = Node::create();
    Node* node = Node::create();
    parent->addChild(node);
    node->setContentSize({40, 20});
    node->setScale(2.0f, 0.5f);
    node->setPosition(100, 100);
    const ze::Rect before = QXUtils::calculateAABBInWorld(node);

    // The new anchor lies half the scaled width (80) and the whole scaled height (10) away from
    // the old one, so the position moves by (40,10) while the box stays.
    QXUtils::setNodeAnchorPoint(node, {0.5f, 1.0f});
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.5f, 1.0f));
    EXPECT_EQ(node->getPosition(), Vec2(140, 110));
    EXPECT_EQ(QXUtils::calculateAABBInWorld(node), before);
    QXUtils::setNodeAnchorPoint(nullptr, {0, 0});
}

TEST(QXUtilsNodes, VisibilityAndSearch) {
    RefPtr<Node> root = Node::create();
    Node* a = Node::create();
    Node* a1 = Node::create();
    Node* b = Node::create();
    Node* b1 = Node::create();
    Node* b1x = Node::create();
    root->addChild(a);
    root->addChild(b);
    a->addChild(a1);
    b->addChild(b1);
    b1->addChild(b1x);
    a->setName("layer_a");
    a1->setName("btn_deep");
    b->setName("panel");
    b1->setName("btn_play");
    b1x->setName("btn_x");
    // Tag 7 sits in both branches, so the search results show the order of the walk.
    a1->setTag(7);
    b1x->setTag(7);
    b1->setTag(8);
    b->setTag(9);

    EXPECT_TRUE(QXUtils::isVisibleInParent(b1x));
    EXPECT_TRUE(QXUtils::isVisibleInParent(nullptr));
    // Only the flag of b changes, yet everything below it counts as hidden, while the branch of a
    // is unaffected.
    b->setVisible(false);
    EXPECT_FALSE(QXUtils::isVisibleInParent(b1x));
    EXPECT_FALSE(QXUtils::isVisibleInParent(b));
    EXPECT_TRUE(QXUtils::isVisibleInParent(a1));
    // Through a protected node to its owner.
    Node* held = Node::create();
    Node* inHeld = Node::create();
    b1->setProtectedNode(held);
    held->addChild(inHeld);
    EXPECT_FALSE(QXUtils::isVisibleInParent(inHeld));
    b->setVisible(true);
    EXPECT_TRUE(QXUtils::isVisibleInParent(inHeld));
    // Hidden again for the searches below, which still find b and its descendants: they take no
    // notice of visibility.
    b->setVisible(false);

    EXPECT_EQ(QXUtils::findChildByTag(root.get(), 9), b);      // direct child first
    EXPECT_EQ(QXUtils::findChildByTag(root.get(), 7), a1);     // depth-first in child order
    // Starting at b leaves the branch of a out, so the other node with tag 7 is found.
    EXPECT_EQ(QXUtils::findChildByTag(b, 7), b1x);
    EXPECT_EQ(QXUtils::findChildByTag(root.get(), 8), b1);
    EXPECT_EQ(QXUtils::findChildByTag(root.get(), 42), nullptr);
    EXPECT_EQ(QXUtils::findChildByTag(nullptr, 7), nullptr);

    EXPECT_EQ(QXUtils::findChildByNameStartWith(root.get(), "layer"), a);
    EXPECT_EQ(QXUtils::findChildByNameStartWith(root.get(), "btn_"), a1);
    EXPECT_EQ(QXUtils::findChildByNameStartWith(b, "btn_"), b1);  // the child before its own child
    EXPECT_EQ(QXUtils::findChildByNameStartWith(root.get(), "btn_x"), b1x);
    EXPECT_EQ(QXUtils::findChildByNameStartWith(root.get(), "Btn"), nullptr);
}

TEST(QXUtilsGeometry, PointPointerArrays) {
    std::vector<Vec2*> points{new Vec2(1, 2), new Vec2(3, 4)};
    // A deep copy: the vector and its points are new objects, so clearing the original leaves the
    // copy's values intact. The test deletes nothing itself; the points go to clearCcpArray and
    // the copy to releaseCcpArray.
    std::vector<Vec2*>* copy = QXUtils::cloneCcpArray(points);
    ASSERT_EQ(copy->size(), 2u);
    EXPECT_NE((*copy)[0], points[0]);
    EXPECT_EQ(*(*copy)[1], Vec2(3, 4));
    QXUtils::clearCcpArray(points);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(*(*copy)[0], Vec2(1, 2));
    QXUtils::releaseCcpArray(copy);
    QXUtils::releaseCcpArray(nullptr);
}

} // namespace
