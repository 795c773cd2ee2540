// Slot textures: a slot's image replaced by an image file, a texture registered
// under a name, or a texture object (here a render texture's), stretched over
// the box of the slot's setup attachment; disposal on replacement and clearing.
#include <gtest/gtest.h>

#include "engine/anim/Skeleton.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TextureRegistry.h"
#include "framework/QXSkeletonAnimation.h"
#include "tests/framework/skeleton/SkeletonFixture.h"

using zt::SkeletonTest;

namespace {

const ze::Color4B kRed(255, 0, 0, 255), kYellow(255, 255, 0, 255), kMagenta(255, 0, 255, 255),
    kWhite(255, 255, 255, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255), kBlack(0, 0, 0, 255);

// (x, y) with y up, in an image read back top row first.
ze::Color4B at(const ze::Image* image, int x, int y) { return zt::pixelAt(image, x, image->getHeight() - 1 - y); }

ze::TextureRegistry* registry() { return ze::TextureRegistry::getInstance(); }

const ze::RegionAttachment* regionOf(QXSkeletonAnimation* node, const char* slot) {
    const ze::Attachment* a = node->findSlot(slot)->getAttachment();
    return a && a->getType() == ze::AttachmentType::Region ? static_cast<const ze::RegionAttachment*>(a) : nullptr;
}

} // namespace

TEST_F(SkeletonTest, SlotImagesFromAFileARegisteredNameAndARenderTexture) {
    // a: an image file.
    QXSkeletonAnimation* a = QXSkeletonAnimation::createWithFile(json_, atlas_);
    ASSERT_NE(a, nullptr);
    a->setPosition(16, 0);
    a->setSlotTexture("body", writePng("red.png", 8, 8, kRed));

    // b: a registered texture wins over a file of the same name, which is never read.
    const std::string painted = writePng("painted.png", 8, 8, kGreen);
    ze::RefPtr<ze::Texture2D> yellow = zt::solidTexture(4, 4, kYellow);
    registry()->addTexture(painted, yellow.get());
    QXSkeletonAnimation* b = QXSkeletonAnimation::createWithFile(json_, atlas_);
    b->setPosition(48, 0);
    b->setSlotTexture("body", painted);
    EXPECT_EQ(ze::TextureCache::getInstance()->getTextureForKey(painted), nullptr);

    // c: a render texture, drawn into mirrored so that it shows upright (its
    // row 0 is the bottom of what was drawn): magenta over white.
    ze::RenderTexture* rt = ze::RenderTexture::create(16, 16);
    ze::Node* mirror = ze::Node::create();
    mirror->setScaleY(-1);
    mirror->setPosition(0, 16);
    ze::LayerColor* top = ze::LayerColor::create(kMagenta, 16, 8);
    top->setPosition(0, 8);
    mirror->addChild(top);
    mirror->addChild(ze::LayerColor::create(kWhite, 16, 8));
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitInto(mirror);
    rt->end();
    QXSkeletonAnimation* c = QXSkeletonAnimation::createWithFile(json_, atlas_);
    c->setPosition(80, 0);
    c->setSlotTexture("body", rt->getTexture());
    EXPECT_EQ(registry()->getTexture(QXSkeletonAnimation::kSlotTextureKey), nullptr);

    for (QXSkeletonAnimation* n : {a, b, c}) {
        n->update(0);
        EXPECT_EQ(n->getSlotTextureCount(), 1u);
        // Stretched over the 16 x 16 box of the setup attachment.
        ASSERT_NE(regionOf(n, "body"), nullptr);
        EXPECT_EQ(regionOf(n, "body")->width, 16);
        EXPECT_EQ(regionOf(n, "body")->height, 16);
    }
    ze::Image* image = zt::drawNodes({a, b, c}, 96, 32);
    EXPECT_TRUE(zt::colorNear(at(image, 16, 16), kRed));
    EXPECT_TRUE(zt::colorNear(at(image, 48, 16), kYellow));
    EXPECT_TRUE(zt::colorNear(at(image, 80, 20), kMagenta));
    EXPECT_TRUE(zt::colorNear(at(image, 80, 12), kWhite));
    EXPECT_TRUE(zt::colorNear(at(image, 16, 28), kBlue));  // the hat is untouched
    EXPECT_TRUE(zt::colorNear(at(image, 2, 16), kBlack));
    EXPECT_TRUE(zt::matchesGolden(image, "slot_textures"));
}

TEST_F(SkeletonTest, ReplacingAndClearingSlotImages) {
    ze::RefPtr<QXSkeletonAnimation> kept = QXSkeletonAnimation::createWithFile(json_, atlas_);
    QXSkeletonAnimation* node = kept.get();
    ASSERT_NE(node, nullptr);
    node->setSlotTexture("body", writePng("red.png", 8, 8, kRed));
    ze::WeakPtr<ze::Attachment> first(node->findSlot("body")->getAttachment());
    ze::WeakPtr<ze::Atlas> firstAtlas(regionOf(node, "body")->getAtlas());

    // Again: the first attachment and its atlas go; the box stays the setup one.
    ze::RefPtr<ze::Texture2D> texture = zt::solidTexture(4, 2, kYellow);
    ze::WeakPtr<ze::Texture2D> watch(texture.get());
    node->setSlotTexture("body", texture.get());
    pool_->clear();
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstAtlas);
    EXPECT_EQ(node->getSlotTextureCount(), 1u);
    EXPECT_EQ(regionOf(node, "body")->width, 16);
    EXPECT_EQ(regionOf(node, "body")->getTexture(), texture.get());
    // The generated page keeps the texture alive after its registration ended.
    texture = nullptr;
    EXPECT_TRUE(watch);

    // A slot without a setup attachment takes the box of what it shows now.
    node->setAttachment("glove", "glove");
    node->setSlotTexture("glove", writePng("blue.png", 2, 2, kBlue));
    EXPECT_EQ(regionOf(node, "glove")->width, 4);
    EXPECT_EQ(node->getSlotTextureCount(), 2u);
    // Image names of any length (the generated atlas text has no size limit).
    const std::string longName = "painted/" + std::string(600, 'x') + ".png";
    ze::RefPtr<ze::Texture2D> painted = zt::solidTexture(2, 2, kGreen);
    registry()->addTexture(longName, painted.get());
    node->setSlotTexture("glove", longName);
    EXPECT_EQ(regionOf(node, "glove")->getTexture(), painted.get());
    EXPECT_EQ(node->getSlotTextureCount(), 2u);

    node->clearSlotTexture("body");
    EXPECT_EQ(node->findSlot("body")->getAttachment(), nullptr);
    EXPECT_EQ(node->getSlotTextureCount(), 1u);
    EXPECT_FALSE(watch);

    // The skeleton's own attachment: the slot empties, nothing is disposed.
    node->clearSlotTexture("hat");
    EXPECT_EQ(node->findSlot("hat")->getAttachment(), nullptr);
    EXPECT_EQ(node->getSlotTextureCount(), 1u);

    // Unknown slots and names that neither are registered nor load change nothing.
    node->setSlotTexture("nothing", writePng("red.png", 8, 8, kRed));
    node->clearSlotTexture("nothing");
    {
        ze::RefPtr<ze::Texture2D> gone = zt::solidTexture(2, 2, kRed);
        registry()->addTexture("gone", gone.get());
    }
    pool_->clear();
    EXPECT_EQ(registry()->getTexture("gone"), nullptr);  // a destroyed texture left the registry
    ze::LogCapture log;
    node->setSlotTexture("glove", "gone");
    EXPECT_TRUE(log.contains("setSlotTexture: image cannot be loaded: gone"));
    EXPECT_EQ(node->getSlotTextureCount(), 1u);
    EXPECT_NE(regionOf(node, "glove"), nullptr);
}
