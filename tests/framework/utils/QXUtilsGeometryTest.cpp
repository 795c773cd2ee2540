// Angles, rectangles, world boxes, node scales and rotations.
#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "framework/QXUtils.h"

namespace {

using ze::Node;
using ze::RefPtr;
using ze::Vec2;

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

    const Vec2 s = QXUtils::getNodeToWorldScale(leaf);
    EXPECT_FLOAT_EQ(s.x, 4.0f);
    EXPECT_FLOAT_EQ(s.y, -0.75f);
    EXPECT_FLOAT_EQ(QXUtils::getNodeToWorldRotation(leaf), 420.0f);
    EXPECT_FLOAT_EQ(QXUtils::getNodeToWorldRotation(root.get()), 30.0f);

    const Vec2 none = QXUtils::getNodeToWorldScale(nullptr);
    EXPECT_EQ(none, Vec2(1.0f, 1.0f));
    EXPECT_EQ(QXUtils::getNodeToWorldRotation(nullptr), 0.0f);
}

} // namespace
