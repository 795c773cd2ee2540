// Pixel helpers on headless drawing: the colour of a sprite at a point (its
// quadrants, edges, points off the picture, rotated and scaled sprites), the
// cleared-share test of a render texture, one-pass drawing into a texture and
// the texture that stands in for a node's picture.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "helpers/YHUtil.h"
#include "helpers/ZK.h"
#include "tests/helpers/HelpersFixture.h"
#include "tests/support/ImageCheck.h"

namespace {

using ze::Color3B;
using ze::Color4B;

const Color3B kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255), kBlack(0, 0, 0);

class PixelHelpersTest : public zt::HelpersTest {
protected:
    void SetUp() override {
        HelpersTest::SetUp();
        // 32 x 32, rows top first: red | green over blue | white.
        ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
        image->initWithSize(32, 32, false);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool right = x >= 16, bottom = y >= 16;
                const Color3B c = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
                QXGraphics::setPointColor(image.get(), x, y, Color4B(c.r, c.g, c.b, 255));
            }
        quadrants_ = ze::Texture2D::createWithImage(image.get());
        ASSERT_TRUE(quadrants_);
    }

    QXSprite* quadrantSprite() {
        QXSprite* sprite = QXSprite::createWithTexture(quadrants_.get());
        sprite->setPosition(300, 200);
        scene_->addChild(sprite);
        return sprite;
    }

    // A red w x h block drawn at (x, y) into a 100 x 100 texture cleared to
    // transparent black, through the one-pass drawing of ZK.
    ze::RefPtr<ze::RenderTexture> paintedTexture(float x, float y, float w, float h) {
        ze::RefPtr<ze::RenderTexture> texture(ze::RenderTexture::create(100, 100));
        ze::LayerColor* block = ze::LayerColor::create(Color4B(255, 0, 0, 255), w, h);
        block->setIgnoreAnchorPointForPosition(false);
        block->setAnchorPoint(ze::Vec2(0, 0));
        block->setPosition(x, y);
        block->setVisible(false);
        texture->beginWithClear(0, 0, 0, 0);
        ZK::visit_node(block, false, true, ze::Vec2(0, 0));
        texture->end();
        EXPECT_FALSE(block->isVisible()) << "visibility restored";
        return texture;
    }

    ze::RefPtr<ze::Texture2D> quadrants_;
};

TEST_F(PixelHelpersTest, ColourAtAPointOfTheSpriteAsDrawn) {
    struct Row {
        const char* what;
        float rotation, scale;
        ze::Vec2 point;
        Color3B colour;
    } rows[] = {
        {"top left", 0, 1, {8, 24}, kRed},
        {"top right", 0, 1, {24, 24}, kGreen},
        {"bottom left", 0, 1, {8, 8}, kBlue},
        {"bottom right", 0, 1, {24, 8}, kWhite},
        {"top row, first column", 0, 1, {0, 31.9f}, kRed},
        {"last column near the bottom", 0, 1, {31.9f, 0.5f}, kWhite},
        {"y = 0 reads the bottom row", 0, 1, {5, 0}, kBlue},
        {"x = width reads the last column", 0, 1, {32, 20}, kGreen},
        {"off the picture above and left", 0, 1, {-10, 50}, kRed},
        {"off the picture below and right", 0, 1, {100, -100}, kWhite},
        {"not a number reads the first pixel", 0, 1, {NAN, NAN}, kRed},
        {"turned 90: the top left shows the bottom left", 90, 1, {8, 24}, kBlue},
        {"turned 90: the top right shows the top left", 90, 1, {24, 24}, kRed},
        {"turned 90: the bottom right shows the top right", 90, 1, {24, 8}, kGreen},
        {"half size: transparent corner", 0, 0.5f, {2, 2}, kBlack},
        {"half size: the small top left quadrant", 0, 0.5f, {12, 20}, kRed},
        {"half size: the small bottom right quadrant", 0, 0.5f, {20, 12}, kWhite},
    };
    QXSprite* sprite = quadrantSprite();
    const size_t children = scene_->getChildrenCount();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        sprite->setRotation(r.rotation);
        sprite->setScale(r.scale);
        const Color3B c = YHUtil::getColor3BOfSpriteAtPoint(sprite, r.point);
        EXPECT_EQ(c, r.colour) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(sprite->getPosition(), ze::Vec2(300, 200)) << "put back";
        EXPECT_EQ(scene_->getChildrenCount(), children) << "the texture is gone";
    }
    // Without a parent, and with nothing to draw.
    sprite->removeFromParentAndCleanup(false);
    sprite->setRotation(0);
    sprite->setScale(1);
    EXPECT_EQ(YHUtil::getColor3BOfSpriteAtPoint(sprite, {24, 24}), kGreen);
    EXPECT_EQ(YHUtil::getColor3BOfSpriteAtPoint(QXSprite::create(), {0, 0}), kBlack);
    EXPECT_EQ(YHUtil::getColor3BOfSpriteAtPoint(nullptr, {0, 0}), kBlack);
}

TEST_F(PixelHelpersTest, ClearedShareCountsBlackPixelsWhereverTheyAre) {
    struct Row {
        const char* what;
        float x, y, w, h;  // the red block; the rest stays cleared
        float threshold;
        bool clear;
    } rows[] = {
        {"nothing painted", 0, 0, 0, 0, 1.0f, true},
        {"500 painted: 9500 cleared", 0, 0, 20, 25, 0.95f, true},
        {"500 painted in the middle", 40, 37, 25, 20, 0.95f, true},
        {"600 painted: 9400 cleared", 80, 70, 20, 30, 0.95f, false},
        {"600 painted, lower threshold", 80, 70, 20, 30, 0.94f, true},
        {"all painted", 0, 0, 100, 100, 0.0001f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ze::RefPtr<ze::RenderTexture> texture = paintedTexture(r.x, r.y, r.w, r.h);
        EXPECT_EQ(YHUtil::judgeImageClear(texture.get(), r.threshold), r.clear);
    }
    // Alpha plays no part: opaque black counts as cleared.
    ze::RefPtr<ze::RenderTexture> black(ze::RenderTexture::create(10, 10));
    black->clear(0, 0, 0, 1);
    EXPECT_TRUE(YHUtil::judgeImageClear(black.get(), 1.0f));
    EXPECT_FALSE(YHUtil::judgeImageClear(nullptr, 0.5f));
}

TEST_F(PixelHelpersTest, OnePassDrawingAndTexturesStandingInForNodes) {
    // visit_node moved to the parent's bottom left corner for the pass.
    ze::Node* holder = ze::Node::create();
    holder->setContentSize(ze::Size(100, 100));
    QXSprite* sprite = QXSprite::createWithTexture(quadrants_.get());
    sprite->setPosition(70, 70);
    holder->addChild(sprite);
    ze::RefPtr<ze::RenderTexture> texture(ze::RenderTexture::create(100, 100));
    texture->beginWithClear(0, 0, 0, 0);
    ZK::visit_node(sprite, true, true, ze::Vec2(1, 2));
    texture->end();
    EXPECT_EQ(sprite->getPosition(), ze::Vec2(70, 70));
    ze::Image* image = texture->newImage(true);
    // Rows top first: the sprite covers x 1..32, y 2..33 from the bottom.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(image, 5, 99 - 30), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(image, 30, 99 - 4), Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(image, 50, 50), Color4B(0, 0, 0, 0)));

    // A texture of the node's picture over its content; the node goes transparent.
    QXSprite* shown = quadrantSprite();
    ze::RenderTexture* stand = YHUtil::addRenderToNode(shown);
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->getParent(), shown);
    EXPECT_EQ(stand->getLocalZOrder(), 1);
    EXPECT_EQ(stand->getBoundingBox(), ze::Rect(0, 0, 32, 32));
    EXPECT_EQ(shown->getOpacity(), 0);
    EXPECT_EQ(shown->getPosition(), ze::Vec2(300, 200));
    ze::Image* copy = stand->newImage(true);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(copy, 4, 4), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(copy, 28, 28), Color4B(255, 255, 255, 255)));
    EXPECT_EQ(YHUtil::addRenderToNode(ze::Node::create()), nullptr) << "an empty size";

    // A texture of a node's size, centred on it or on its own middle.
    ze::RenderTexture* over = ZK::create_render_by_node(shown, false);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->getParent(), scene_);
    EXPECT_EQ(over->getBoundingBox(), shown->getBoundingBox());
    ze::RenderTexture* corner = ZK::create_render_by_node(shown, true);
    EXPECT_EQ(corner->getBoundingBox(), ze::Rect(0, 0, 32, 32));
}

} // namespace
