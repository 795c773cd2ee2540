// Skeleton instances: world transforms, inheritance, skins and attachments, the
// pose box and the bounding-box polygons.
#include <gtest/gtest.h>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonBounds.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/base/Log.h"
#include "tests/engine/anim/AnimTestSupport.h"

using namespace ze;

namespace {

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        files_ = zt::writeSkeletonFiles(dir_);
        data_ = zt::loadSkeletonOnWorker(files_);
        ASSERT_TRUE(data_);
        skeleton_ = std::make_unique<Skeleton>(data_.get());
    }
    const std::string& regionOf(const char* slot) {
        static const std::string none = "(none)";
        auto* a = dynamic_cast<RegionAttachment*>(skeleton_->findSlot(slot)->getAttachment());
        return a ? a->getRegion()->name : none;
    }

    zt::TempDir dir_;
    zt::SkeletonFiles files_;
    RefPtr<SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
};

constexpr float kTol = 1e-4f;

} // namespace

TEST_F(SkeletonTest, WorldTransformsFollowTheChain) {
    const Bone& body = *skeleton_->findBone("body");
    const Bone& arm = *skeleton_->findBone("arm");
    EXPECT_NEAR(body.worldX, 10, kTol);
    EXPECT_NEAR(body.worldY, 20, kTol);
    EXPECT_NEAR(body.getWorldRotationX(), 90, kTol);
    EXPECT_NEAR(arm.worldX, 10, kTol);
    EXPECT_NEAR(arm.worldY, 70, kTol);
    EXPECT_NEAR(arm.a, 2, kTol);
    EXPECT_NEAR(arm.b, 0, kTol);
    EXPECT_NEAR(arm.c, 0, kTol);
    EXPECT_NEAR(arm.d, 1, kTol);
    EXPECT_NEAR(arm.getWorldRotationX(), 0, kTol);
    EXPECT_NEAR(arm.getWorldScaleX(), 2, kTol);
    EXPECT_NEAR(arm.getWorldScaleY(), 1, kTol);
    Vec2 local = arm.worldToLocal(arm.localToWorld(Vec2(3, -4)));
    EXPECT_NEAR(local.x, 3, kTol);
    EXPECT_NEAR(local.y, -4, kTol);

    // The skeleton's origin moves every bone; local changes show after an update.
    skeleton_->x = 100;
    skeleton_->findBone("body")->rotation = 0;
    skeleton_->updateWorldTransform();
    EXPECT_NEAR(arm.worldX, 160, kTol);
    EXPECT_NEAR(arm.worldY, 20, kTol);
    EXPECT_NEAR(arm.getWorldRotationX(), -90, kTol);
}

TEST_F(SkeletonTest, InheritanceFlags) {
    // A parent turned 90 degrees and scaled 2; the child's local transform is the identity.
    const char* json = R"({"bones": [
        {"name": "root", "rotation": 90, "scaleX": 2, "scaleY": 2},
        {"name": "both", "parent": "root", "x": 5},
        {"name": "noRotation", "parent": "root", "x": 5, "inheritRotation": false},
        {"name": "noScale", "parent": "root", "x": 5, "inheritScale": false},
        {"name": "neither", "parent": "root", "x": 5, "inheritRotation": false, "inheritScale": false}]})";
    SkeletonJson reader(nullptr);
    RefPtr<SkeletonData> data = reader.readSkeletonData(json);
    ASSERT_TRUE(data) << reader.getError();
    Skeleton s(data.get());
    struct Case {
        const char* bone;
        float rotation, scaleX;
    } cases[] = {{"both", 90, 2}, {"noRotation", 0, 2}, {"noScale", 90, 1}, {"neither", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        const Bone& b = *s.findBone(c.bone);
        EXPECT_NEAR(b.getWorldRotationX(), c.rotation, kTol);
        EXPECT_NEAR(b.getWorldScaleX(), c.scaleX, kTol);
        EXPECT_NEAR(b.getWorldScaleY(), c.scaleX, kTol);
        // Positions always go through the whole parent transform.
        EXPECT_NEAR(b.worldX, 0, kTol);
        EXPECT_NEAR(b.worldY, 10, kTol);
    }
}

TEST_F(SkeletonTest, SkinsSwitchByAttachmentName) {
    EXPECT_EQ(regionOf("body"), "body");  // no skin: the default skin's
    EXPECT_TRUE(skeleton_->setSkin("red"));
    EXPECT_EQ(regionOf("body"), "body_red");
    EXPECT_TRUE(skeleton_->setSkin("blue"));  // replaces what the old skin showed
    EXPECT_EQ(regionOf("body"), "body_blue");
    // Attachments a skin lacks come from the default skin.
    EXPECT_NE(skeleton_->getAttachment("box", "box"), nullptr);
    EXPECT_EQ(skeleton_->findSlot("box")->getAttachment(), skeleton_->getAttachment("box", "box"));

    LogCapture log;
    EXPECT_FALSE(skeleton_->setSkin("green"));
    EXPECT_TRUE(log.contains("skin not found: green"));
    EXPECT_EQ(regionOf("body"), "body_blue");
    EXPECT_EQ(skeleton_->getSkin()->getName(), "blue");

    // No skin, then the setup pose: the default skin's again; a skin set over no
    // skin gives every slot the new skin's attachment of its setup name.
    skeleton_->clearSkin();
    EXPECT_EQ(regionOf("body"), "body_blue");
    skeleton_->setSlotsToSetupPose();
    EXPECT_EQ(regionOf("body"), "body");
    skeleton_->findSlot("body")->setAttachment(nullptr);
    skeleton_->setSkin("red");
    EXPECT_EQ(regionOf("body"), "body_red");
}

TEST_F(SkeletonTest, AttachmentsBySlotAndName) {
    EXPECT_TRUE(skeleton_->setAttachment("body", ""));
    EXPECT_EQ(skeleton_->findSlot("body")->getAttachment(), nullptr);
    EXPECT_TRUE(skeleton_->setAttachment("body", "body"));
    EXPECT_EQ(regionOf("body"), "body");
    LogCapture log;
    EXPECT_FALSE(skeleton_->setAttachment("tail", "body"));
    EXPECT_FALSE(skeleton_->setAttachment("body", "wing"));
    EXPECT_TRUE(log.contains("slot not found: tail"));
    EXPECT_TRUE(log.contains("attachment not found: wing"));
    EXPECT_EQ(regionOf("body"), "body");

    // The setup pose restores colours, attachments and the draw order.
    Slot& box = *skeleton_->findSlot("box");
    box.color.a = 0.25f;
    skeleton_->getDrawOrder()[0] = &box;
    skeleton_->setAttachment("body", "");
    skeleton_->setToSetupPose();
    EXPECT_EQ(box.color, box.getData().color);
    EXPECT_EQ(skeleton_->getDrawOrder()[0]->getName(), "body");
    EXPECT_EQ(regionOf("body"), "body");
}

TEST_F(SkeletonTest, PoseBoxCoversRegionVertices) {
    // The 40 x 20 body region on a bone turned 90 degrees at (10, 20).
    Rect box = skeleton_->getBounds();
    EXPECT_NEAR(box.origin.x, 0, kTol);
    EXPECT_NEAR(box.origin.y, 0, kTol);
    EXPECT_NEAR(box.size.width, 20, kTol);
    EXPECT_NEAR(box.size.height, 40, kTol);
    // Bounding boxes do not count; nothing shown gives a zero box at the origin.
    skeleton_->setAttachment("body", "");
    EXPECT_EQ(skeleton_->getBounds(), Rect(0, 0, 0, 0));
}

TEST_F(SkeletonTest, BoundsPolygonsAndHits) {
    SkeletonBounds bounds;
    bounds.update(*skeleton_);
    ASSERT_EQ(bounds.getCount(), 1);
    // The +-10 square on the arm ([2 0; 0 1] at (10, 70)).
    EXPECT_NEAR(bounds.getBox().origin.x, -10, kTol);
    EXPECT_NEAR(bounds.getBox().origin.y, 60, kTol);
    EXPECT_NEAR(bounds.getBox().size.width, 40, kTol);
    EXPECT_NEAR(bounds.getBox().size.height, 20, kTol);
    const BoundingBoxAttachment* box = bounds.getAttachment(0);
    ASSERT_TRUE(bounds.getPolygonOfSlot("box"));
    EXPECT_EQ(bounds.getPolygonOfSlot("box"), bounds.getPolygon(box));
    EXPECT_EQ(bounds.getPolygonOfSlot("body"), nullptr);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{10, 70, true}, {29, 79, true}, {-9, 61, true}, {31, 70, false}, {10, 81, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(bounds.containsPoint(c.x, c.y) == box, c.inside);
        EXPECT_EQ(bounds.containsPoint(box, c.x, c.y), c.inside);
    }
    // Even-odd over a self-crossing polygon: the bow tie's middle is outside at the crossing.
    std::vector<float> bowTie = {0, 0, 10, 10, 10, 0, 0, 10};
    EXPECT_TRUE(SkeletonBounds::polygonContainsPoint(bowTie, 2, 5));
    EXPECT_TRUE(SkeletonBounds::polygonContainsPoint(bowTie, 8, 5));
    EXPECT_FALSE(SkeletonBounds::polygonContainsPoint(bowTie, 5, 8));

    // The polygons follow the pose; a slot without its box drops out.
    skeleton_->findBone("arm")->x += 100;
    skeleton_->updateWorldTransform();
    bounds.update(*skeleton_);
    EXPECT_FALSE(bounds.containsPoint(10, 70));
    EXPECT_TRUE(bounds.containsPoint(10, 170));
    skeleton_->setAttachment("box", "");
    bounds.update(*skeleton_);
    EXPECT_EQ(bounds.getCount(), 0);
    EXPECT_EQ(bounds.getBox(), Rect(0, 0, 0, 0));
    EXPECT_EQ(bounds.containsPoint(10, 170), nullptr);
}
