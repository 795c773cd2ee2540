// Clipping nodes: plain, inverted with an alpha threshold, nested, and in
// render textures with and without a stencil buffer.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace ze;

namespace {

const Color4B kRed(255, 0, 0, 255), kBlack(0, 0, 0, 255);

LayerColor* square(float x, float y, float size, const Color4B& c) {
    LayerColor* l = LayerColor::create(c, size, size);
    l->setPosition(x, y);
    return l;
}

using ClippingTest = zt::RenderFixture;

} // namespace

TEST_F(ClippingTest, ContentsAppearOnlyInsideTheStencil) {
    ClippingNode* clip = ClippingNode::create(square(8, 8, 16, Color4B(0, 255, 0, 255)));
    LayerColor* content = square(0, 0, 64, kRed);
    content->setLocalZOrder(-1);  // negative z is content too
    clip->addChild(content);
    Image* img = zt::drawNodes({clip});
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 12, 64 - 12), kRed, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 30, 64 - 12), kBlack, 0));  // outside
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 2, 2), kBlack, 0));
    // The stencil itself draws nothing in colour.
    int green = 0;
    for (size_t k = 0; k < img->getDataLen(); k += 4) green += img->getData()[k + 1] > 0;
    EXPECT_EQ(green, 0);
}

TEST_F(ClippingTest, InvertedWithAnAlphaThreshold) {
    // A 32 x 32 stencil sprite: alpha 255 in its left half, 100 in the right
    // top quarter, 0 in the right bottom quarter.
    Image* img = zt::solidImage(32, 32, Color4B(255, 255, 255, 255));
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x) img->getData()[(y * 32 + x) * 4 + 3] = y < 16 ? 100 : 0;
    RefPtr<Texture2D> tex = Texture2D::createWithImage(img);
    Sprite* stencil = Sprite::createWithTexture(tex.get());
    stencil->setPosition(32, 32);
    struct Case {
        bool inverted;
        float threshold;
        // left half, right top, right bottom (inside the sprite), outside
        bool drawn[4];
    } cases[] = {
        {false, 1.0f, {true, true, true, false}},
        {false, 0.5f, {true, false, false, false}},
        {false, 0.2f, {true, true, false, false}},
        {true, 0.5f, {false, true, true, true}},
        {true, 1.0f, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inverted " << c.inverted << " threshold " << c.threshold);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(c.inverted);
        clip->setAlphaThreshold(c.threshold);
        clip->addChild(square(0, 0, 64, kRed));
        Image* out = zt::drawNodes({clip});
        // Upright rows: the sprite covers rows 16..47; its top quarter is rows 16..31.
        int probes[4][2] = {{20, 30}, {44, 20}, {44, 40}, {4, 4}};
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(zt::colorNear(zt::pixelAt(out, probes[k][0], probes[k][1]), c.drawn[k] ? kRed : kBlack, 0))
                << "probe " << k;
        if (c.inverted && c.threshold == 0.5f) {
            EXPECT_TRUE(zt::matchesGolden(out, "clip_inverted_threshold", 0, 0));
        }
        clip->setStencil(nullptr);
    }
}

TEST_F(ClippingTest, NestedClipsIntersectAndTooDeepDrawsUnclipped) {
    ClippingNode* outer = ClippingNode::create(square(0, 0, 40, kBlack));
    ClippingNode* inner = ClippingNode::create(square(20, 20, 40, kBlack));
    inner->addChild(square(0, 0, 64, kRed));
    outer->addChild(inner);
    LayerColor* sibling = square(0, 0, 64, Color4B(0, 0, 255, 255));
    sibling->setPosition(0, 0);
    outer->addChild(sibling, -5);  // drawn first inside the outer clip only
    Image* img = zt::drawNodes({outer});
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 30, 64 - 30), kRed, 0));                      // both
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 10, 64 - 10), Color4B(0, 0, 255, 255), 0));  // outer only
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 50, 64 - 50), kBlack, 0));                   // inner only
    // Nine levels: the ninth is drawn unclipped, with a log line.
    Node* root = Node::create();
    Node* parent = root;
    for (int level = 0; level < 9; ++level) {
        ClippingNode* c = ClippingNode::create(square(0, 0, 32, kBlack));
        parent->addChild(c);
        parent = c;
    }
    parent->addChild(square(0, 0, 64, kRed));
    LogCapture log;
    Image* deep = zt::drawNodes({root});
    EXPECT_TRUE(log.contains("nested clipping levels"));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(deep, 10, 64 - 10), kRed, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(deep, 50, 64 - 50), kBlack, 0));  // the eight outer levels still clip
}

TEST_F(ClippingTest, TargetsWithoutStencilDrawUnclippedAndTheStencilRunsWithTheNode) {
    ClippingNode* clip = ClippingNode::create(square(0, 0, 8, kBlack));
    clip->addChild(square(0, 0, 16, kRed));
    RefPtr<RenderTarget> rt = RenderTarget::create(16, 16, false);
    LogCapture log;
    rt->beginWithClear(Color4F(0, 0, 0, 1));
    clip->visit(Renderer::getInstance(), Mat4(), kFlagTransformDirty);
    rt->end();
    EXPECT_TRUE(log.contains("no stencil buffer"));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(rt->newImage(), 12, 2), kRed, 0));

    Node* stencil = clip->getStencil();
    EXPECT_FALSE(stencil->isRunning());
    clip->onEnter();
    EXPECT_TRUE(stencil->isRunning());
    clip->onExit();
    EXPECT_FALSE(stencil->isRunning());
}
