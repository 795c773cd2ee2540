// QXSkeletonAnimation: animations by name and track with the record of started
// names, event times, bone bindings, slot fades and cloning.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "framework/QXSkeletonAnimation.h"
#include "tests/framework/skeleton/SkeletonFixture.h"

using zt::SkeletonTest;

namespace {

// Gives each test a fresh node_ built from the base fixture's json_ and atlas_. The tests drive it
// by calling update() with chosen steps, so every expected time, angle or opacity follows from the
// sum of those steps.
class SkeletonNodeTest : public SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        node_ = QXSkeletonAnimation::createWithFile(json_, atlas_);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // node_ without checking it.
        ASSERT_TRUE(node_);
    }
    void TearDown() override {
        // The member would otherwise live until the fixture object is destroyed, which is after
        // TearDown. Dropping it here releases the test's reference while the base fixture is still
        // set up.
        node_ = nullptr;
        SkeletonTest::TearDown();
    }
    ze::RefPtr<QXSkeletonAnimation> node_;
};

} // namespace

// Two readings per track are compared: getAnimationName is the record of the last animation
// started, getPlayingAnimationName is what the track holds now. They part as soon as a track is
// cleared.
TEST_F(SkeletonNodeTest, StartedNamesAreKeptPerTrack) {
    QXSkeletonAnimation& n = *node_;
    EXPECT_NE(n.playAnimation("jump", false, 0), nullptr);
    EXPECT_NE(n.addAnimation("walk", true, 0, 0.0f), nullptr);
    EXPECT_NE(n.playAnimation("idle", true, 1), nullptr);
    EXPECT_EQ(n.getAnimationName(0), "jump");
    EXPECT_EQ(n.getAnimationName(1), "idle");
    // A track on which nothing has started reads as an empty name.
    EXPECT_EQ(n.getAnimationName(2), "");
    EXPECT_FALSE(n.isSkeletonAniCompleted(0));

    // The queued animation starts when the one-shot ends, and is recorded then.
    n.update(0.3f);
    EXPECT_EQ(n.getAnimationName(0), "walk");
    EXPECT_EQ(n.getPlayingAnimationName(0), "walk");
    EXPECT_TRUE(n.isAnimationLoop(0));
    EXPECT_FALSE(n.isSkeletonAniCompleted(0));
    EXPECT_EQ(n.getAnimationName(1), "idle");

    // A cleared track keeps its record; an empty or unknown track is complete
    // and not looping.
    n.stopAnimation(0);
    EXPECT_EQ(n.getAnimationName(0), "walk");
    EXPECT_EQ(n.getPlayingAnimationName(0), "");
    EXPECT_TRUE(n.isSkeletonAniCompleted(0));
    EXPECT_FALSE(n.isAnimationLoop(0));
    EXPECT_TRUE(n.isSkeletonAniCompleted(7));
    EXPECT_FALSE(n.isAnimationLoop(50));

    // A one-shot reads as completed once its time has reached its duration.
    n.playAnimation("jump", false, 2);
    // Nothing is queued behind this jump, so the finished entry stays current on its track: it is
    // completed and still has a playing name.
    n.update(0.25f);
    EXPECT_TRUE(n.isSkeletonAniCompleted(2));
    EXPECT_EQ(n.getPlayingAnimationName(2), "jump");
    n.stopAllAnimation();
    EXPECT_EQ(n.getPlayingAnimationName(1), "");
    EXPECT_EQ(n.getAnimationName(1), "idle");
}

// A failed lookup returns null and must leave the track alone. The entry pointer is kept to show
// that the same idle entry is still current, not a restarted one, and that nothing was queued
// behind it.
TEST_F(SkeletonNodeTest, AnUnknownAnimationChangesNothing) {
    QXSkeletonAnimation& n = *node_;
    ze::TrackEntry* idle = n.playAnimation("idle", true, 0);
    ze::LogCapture log;
    EXPECT_EQ(n.playAnimation("fly", true, 0), nullptr);
    EXPECT_EQ(n.addAnimation("fly", false, 0, 0.0f), nullptr);
    EXPECT_TRUE(log.contains("animation not found: fly"));
    EXPECT_EQ(n.getState()->getCurrent(0), idle);
    EXPECT_EQ(idle->getNext(), nullptr);
    EXPECT_EQ(n.getAnimationName(0), "idle");
    EXPECT_EQ(n.getAnimation("fly"), nullptr);
}

TEST_F(SkeletonNodeTest, EventTimes) {
    struct Case {
        const char *animation, *event, *text;
        int timeline;
        float time;
    } cases[] = {
        {"walk", "step", nullptr, -1, 0.25f},  {"walk", "step", "right", -1, 0.5f}, {"walk", "step", "up", -1, -1.0f},
        {"walk", "step", nullptr, 1, 0.25f},   // the translate timeline is 0, events 1
        {"walk", "step", nullptr, 0, -1.0f},   {"idle", "step", nullptr, -1, -1.0f},
        {"fly", "step", nullptr, -1, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " " + (c.text ? c.text : "-") + " " + std::to_string(c.timeline));
        EXPECT_FLOAT_EQ(node_->getAnimationEventTime(c.animation, c.event, c.text, c.timeline), c.time);
    }
    EXPECT_NE(node_->getEvent("step"), nullptr);
}

TEST_F(SkeletonNodeTest, ABoundNodeFollowsItsBoneUntilItIsGone) {
    ze::RefPtr<ze::Node> world = ze::Node::create();
    node_->setPosition(50, 0);
    node_->setScale(1.5f);
    world->addChild(node_.get());
    ze::Node* holder = ze::Node::create();
    holder->setPosition(10, 10);
    holder->setRotation(30);
    world->addChild(holder);
    ze::Node* prop = ze::Node::create();
    ze::WeakPtr<ze::Node> watch(prop);
    holder->addChild(prop);
    // Releases what the pool still holds of the nodes created above. After this only parents and
    // RefPtrs keep prop alive, which the weak pointer check at the end relies on.
    pool_->clear();

    // The offset (1, 2) is added in the skeleton's own space, before the node's transform, so the
    // scale of 1.5 stretches it too. The 5 and the 2 are prop's own rotation and scale on top of
    // what it takes from the bone and the node.
    node_->bindNodeToBone(prop, "hand", ze::Vec2(1, 2), true, 5, true, 2);
    node_->playAnimation("walk", false, 0);
    node_->playAnimation("idle", false, 1);
    node_->update(0.25f);
    // The body has moved 10 to the right and the hand turned 22.5 degrees.
    const ze::Vec2 expected = holder->convertToNodeSpace(node_->convertToWorldSpace(ze::Vec2(20 + 1, 16 + 2)));
    EXPECT_NEAR(prop->getPosition().x, expected.x, 1e-3);
    EXPECT_NEAR(prop->getPosition().y, expected.y, 1e-3);
    // The bone's turn counts against the node's direction of rotation, and the holder's 30 is
    // taken off because prop inherits it: 5 - 22.5 - 30 = -47.5.
    EXPECT_NEAR(prop->getRotation(), 5 - 22.5f - 30, 1e-3);
    EXPECT_NEAR(prop->getScaleX(), 1.5f * 2, 1e-4);
    EXPECT_FLOAT_EQ(node_->getBonePosition("hand").x, 20);
    EXPECT_FLOAT_EQ(node_->getSlotPosition("glove").y, 16);

    // Without a parent the node is skipped, and followed again once it has one.
    ze::RefPtr<ze::Node> keep = prop;
    prop->removeFromParent();
    prop->setPosition(-7, -7);
    node_->update(0.25f);
    EXPECT_EQ(prop->getPosition(), ze::Vec2(-7, -7));
    world->addChild(prop);
    // A step of zero still places bound nodes. Prop now hangs directly under world, which has no
    // transform, so its position can be compared with world coordinates.
    node_->update(0.0f);
    const ze::Vec2 now = node_->convertToWorldSpace(node_->getBonePosition("hand") + ze::Vec2(1, 2));
    EXPECT_NEAR(prop->getPosition().x, now.x, 1e-3);
    EXPECT_NEAR(prop->getPosition().y, now.y, 1e-3);
    EXPECT_EQ(node_->getBindingCount(), 1u);

    // Once the node is gone the binding ends quietly.
    prop->removeFromParent();
    keep = nullptr;
    // Shows that the binding holds no owning reference: with the parent and keep gone, prop is
    // destroyed although it is still bound.
    EXPECT_FALSE(watch);
    node_->update(0.1f);
    EXPECT_EQ(node_->getBindingCount(), 0u);
}

TEST_F(SkeletonNodeTest, ABoundNodeInAProtectedNodeFollowsInItsOwnersSpace) {
    // The prop sits in the protected node of a moved, scaled and turned owner, which places,
    // scales and turns it as a parent would.
    ze::RefPtr<ze::Node> world = ze::Node::create();
    world->addChild(node_.get());
    ze::Node* owner = ze::Node::create();
    owner->setPosition(30, 40);
    owner->setScale(2);
    owner->setRotation(10);
    world->addChild(owner);
    ze::Node* held = ze::Node::create();
    owner->setProtectedNode(held);
    ze::Node* prop = ze::Node::create();
    held->addChild(prop);
    pool_->clear();

    // Extra rotation 0 and extra scale 1 leave only the owner's effect to undo: -10 against its
    // rotation of 10, and 1 / 2 = 0.5 against its scale of 2.
    node_->bindNodeToBone(prop, "hand", ze::Vec2(), true, 0, true, 1);
    node_->update(0.0f);
    const ze::Vec2 expected = held->convertToNodeSpace(node_->convertToWorldSpace(node_->getBonePosition("hand")));
    EXPECT_NEAR(prop->getPosition().x, expected.x, 1e-3);
    EXPECT_NEAR(prop->getPosition().y, expected.y, 1e-3);
    EXPECT_NEAR(prop->getRotation(), -10, 1e-3);
    EXPECT_NEAR(prop->getScaleX(), 0.5f, 1e-4);
}

// Bindings are applied in the order they were made, so the last one for a node decides its
// position. Removal takes one binding per call, the oldest first.
TEST_F(SkeletonNodeTest, BindingsInOrderAndRemoval) {
    ze::RefPtr<ze::Node> world = ze::Node::create();
    world->addChild(node_.get());
    ze::Node* prop = ze::Node::create();
    world->addChild(prop);
    node_->bindNodeToBone(prop, "hand");
    node_->bindNodeToBone(prop, "body", ze::Vec2(0, 5));
    node_->update(0.0f);
    EXPECT_NEAR(prop->getPosition().x, 0, 1e-4);  // the later binding wins
    // The body bone lies at height 16, and the offset adds 5.
    EXPECT_NEAR(prop->getPosition().y, 21, 1e-4);
    node_->removeBindNode(prop);                       // removes the earlier one
    EXPECT_EQ(node_->getBindingCount(), 1u);
    // Moves prop away so that the next update has to place it again. Reaching 21 once more shows
    // that the body binding is the one left.
    prop->setPosition(0, 0);
    node_->update(0.0f);
    EXPECT_NEAR(prop->getPosition().x, 0, 1e-4);
    EXPECT_NEAR(prop->getPosition().y, 21, 1e-4);
}

TEST_F(SkeletonNodeTest, SlotFades) {
    QXSkeletonAnimation& n = *node_;
    n.slotFadeTo("body", 1.0f, 0);
    n.update(0.0f);  // no time: nothing advances, nothing finishes
    EXPECT_EQ(n.getSlotOpacity("body"), 255);
    EXPECT_EQ(n.getSlotFadeCount(), 1u);
    n.update(0.5f);
    // Opacity is cut to a whole number, not rounded: 255 * 0.5 = 127.5 reads as 127, and after
    // 0.75 s 63.75 reads as 63.
    EXPECT_EQ(n.getSlotOpacity("body"), 127);
    // Fading to where it already is starts nothing; the running fade goes on.
    n.slotFadeTo("body", 5.0f, 127);
    n.update(0.25f);
    EXPECT_EQ(n.getSlotOpacity("body"), 63);
    // Runs to 1.25 s in total, past the duration of 1. The opacity stops at the target and the
    // fade is dropped from the count.
    n.update(0.5f);
    EXPECT_EQ(n.getSlotOpacity("body"), 0);
    EXPECT_EQ(n.getSlotFadeCount(), 0u);

    n.slotFadeTo("body", 0.0f, 255);  // no duration: nothing at all
    EXPECT_EQ(n.getSlotFadeCount(), 0u);
    EXPECT_EQ(n.getSlotOpacity("body"), 0);
    n.slotFadeIn("body", 1.0f);
    n.update(0.5f);
    // Stopping freezes the slot where the fade has brought it, without jumping to the target or
    // back to the start.
    n.stopSlotFadeTo("body");
    n.update(0.5f);
    EXPECT_EQ(n.getSlotOpacity("body"), 127);
    n.setSlotOpacity("hat", 51);
    EXPECT_EQ(n.getSlotOpacity("hat"), 51);
    // An unknown slot starts no fade and reads as fully opaque.
    n.slotFadeTo("nothing", 1.0f, 0);
    EXPECT_EQ(n.getSlotFadeCount(), 0u);
    EXPECT_EQ(n.getSlotOpacity("nothing"), 255);
}

// Gives the node some of every kind of state first, then checks which of it a clone carries: file
// names and opacity do, while animations, fades, slot textures, bindings and children do not.
TEST_F(SkeletonNodeTest, ClonesShareCachedDataAndNothingElse) {
    QXSkeletonData* entry = node_->getSharedData();
    ASSERT_NE(entry, nullptr);
    node_->setSkeletonDataFile(json_);
    node_->setAtlasFile(atlas_);
    node_->setOpacity(100);
    node_->playAnimation("idle", true);
    node_->slotFadeOut("body", 1.0f);
    node_->setSlotTexture("hat", writePng("red.png", 4, 4, ze::Color4B(255, 0, 0, 255)));
    ze::RefPtr<ze::Node> world = ze::Node::create();
    ze::Node* prop = ze::Node::create();
    world->addChild(prop);
    node_->bindNodeToBone(prop, "hand");
    node_->addChild(ze::Node::create());  // a plain child is not cloned

    // Read just before cloning, so that the difference of one is the clone's own reference to the
    // cached entry.
    const int before = entry->getReferenceCount();
    auto* copy = dynamic_cast<QXSkeletonAnimation*>(node_->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSharedData(), entry);
    EXPECT_EQ(entry->getReferenceCount(), before + 1);
    EXPECT_EQ(copy->getSkeletonDataFile(), json_);
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getAnimationName(0), "");
    EXPECT_EQ(copy->getPlayingAnimationName(0), "");
    EXPECT_EQ(copy->getSlotFadeCount(), 0u);
    EXPECT_EQ(copy->getSlotTextureCount(), 0u);
    EXPECT_EQ(copy->getBindingCount(), 0u);
    EXPECT_EQ(copy->getChildrenCount(), 0u);
    EXPECT_EQ(QXBase::nodeQXInstanceType(copy), 3);

    // This way of cloning shares the raw skeleton data but has no cache entry, and with these
    // arguments the opacity of 100 is not carried over.
    QXSkeletonAnimation* bare = node_->cloneWithSkeletonData(false, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getSkeletonData(), node_->getSkeletonData());
    EXPECT_EQ(bare->getSharedData(), nullptr);
    EXPECT_EQ(bare->getOpacity(), 255);
}
