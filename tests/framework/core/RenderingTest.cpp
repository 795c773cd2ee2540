// What framework nodes draw, read back from the headless screen: the grey
// program and the layer's scissor clip.
#include "engine/render/GLProgram.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"
#include "framework/QXSpriteShader.h"
#include "framework/QXUtils.h"
#include "tests/framework/core/CoreFixture.h"

namespace {

class RenderingTest : public zt::CoreTest {};

TEST_F(RenderingTest, GreyProgramIsSharedAndWeighsTheChannels) {
    ze::GLProgram* gray = QXSpriteShaderGray::getShader();
    ASSERT_NE(gray, nullptr);
    EXPECT_TRUE(gray->isLinked());
    EXPECT_EQ(QXSpriteShaderGray::getShader(), gray);
    EXPECT_EQ(QXSpriteShader::getShader("gray"), gray);
    EXPECT_EQ(QXSpriteShader::addShader("gray", "not even a shader"), gray) << "the first program of a name stays";
    EXPECT_EQ(QXSpriteShader::getShader("hue"), nullptr);

    struct Row {
        ze::Color4B texel;
        ze::Color4B expected;
    };
    // Each expected grey is the weighted sum of the channels, rounded: 255 x 0.299 = 76.2 gives
    // 76, and 255 x 0.587 = 149.7 gives 150. White stays 255 because the weights add up to one. In
    // the last row the weight applies to the premultiplied red: 128 x 0.299 = 38.3 gives 38.
    const Row rows[] = {
        {{255, 0, 0, 255}, {76, 76, 76, 255}},     // 0.299
        {{0, 255, 0, 255}, {150, 150, 150, 255}},  // 0.587
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
        {{255, 0, 0, 128}, {38, 38, 38, 128}},  // premultiplied (128, 0, 0, 128): alpha kept
    };
    int i = 0;
    for (const Row& r : rows) {
        // A new file name for each row, so no row can draw a texture loaded for an earlier colour.
        const std::string file = "img/texel" + std::to_string(i++) + ".png";
        writePng(file, 16, 16, r.texel);
        QXSprite* s = QXSprite::create(file);
        ASSERT_NE(s, nullptr);
        s->setPosition(100, 100);
        s->setBlendFunc(ze::BlendFunc::DISABLE);  // the fragment as the program wrote it
        scene()->addChild(s);
        s->setGrayEnabled(true, false);
        step();
        EXPECT_TRUE(zt::colorNear(screenPixel(100, 100), r.expected)) << file;
        s->setGrayEnabled(false, false);
        step();
        const ze::Color4B plain = screenPixel(100, 100);
        // Without the grey program the texel comes out premultiplied: red 255 at alpha 128 is 255
        // x 128 / 255 = 128.
        EXPECT_TRUE(zt::colorNear(plain, ze::Color4B(r.texel.r * r.texel.a / 255, r.texel.g * r.texel.a / 255,
                                                     r.texel.b * r.texel.a / 255, r.texel.a)))
            << "ordinary drawing again";
        s->removeFromParent();
    }
}

TEST_F(RenderingTest, ClipAreaInTheLayerOrInItsParent) {
    for (bool inParent : {false, true}) {
        SCOPED_TRACE(inParent ? "parent space" : "layer space");
        QXLayer* layer = QXLayer::create();
        layer->addChild(ze::LayerColor::create(ze::Color4B(255, 0, 0, 255)));
        layer->setClipArea(ze::Rect(100, 100, 200, 100), inParent);
        layer->setPosition(50, 0);
        scene()->addChild(layer);
        step();
        // The clip is at x 100..300 in the parent's space, or 150..350 when it moves with the layer.
        EXPECT_TRUE(zt::colorNear(screenPixel(200, 150), ze::Color4B(255, 0, 0, 255)));
        // The probes are chosen by where the two clips differ: x 120 lies only in the parent's
        // clip, x 320 only in the one that moves with the layer, and x 200 in both. The last
        // probe, y 250, is above the top edge at 200 in both cases.
        EXPECT_TRUE(zt::colorNear(screenPixel(120, 150), inParent ? ze::Color4B(255, 0, 0, 255)
                                                                   : ze::Color4B(0, 0, 0, 255)));
        EXPECT_TRUE(zt::colorNear(screenPixel(320, 150), inParent ? ze::Color4B(0, 0, 0, 255)
                                                                   : ze::Color4B(255, 0, 0, 255)));
        EXPECT_TRUE(zt::colorNear(screenPixel(200, 250), ze::Color4B(0, 0, 0, 255)));
        EXPECT_EQ(layer->getScissorRect(), inParent ? ze::Rect(100, 100, 200, 100) : ze::Rect(150, 100, 200, 100));

        // With the clip off, the point that was black turns red, so it was the clip and not the
        // extent of the colour layer that kept it black.
        layer->setClipEnabled(false);
        step();
        EXPECT_TRUE(zt::colorNear(screenPixel(200, 250), ze::Color4B(255, 0, 0, 255)));
        layer->removeFromParent();
    }
}

// A frame twice the design size: screen pixels are half points.
class RetinaRenderingTest : public zt::CoreTest {
protected:
    // The sizes are set in the constructor because SetUp passes them to the engine when it starts.
    RetinaRenderingTest() {
        frameWidth_ = 2726;
        frameHeight_ = 1536;
    }
    // Needs a capture to have been taken first, as the image is used without a null check.
    // Coordinates are in capture pixels from the bottom left.
    static ze::Color4B capturedPixel(float x, float y) {
        const ze::Image* image = QXUtils::getLastScreenShotImage();
        const int px = static_cast<int>(x), py = image->getHeight() - 1 - static_cast<int>(y);
        const uint8_t* p = image->getData() + (static_cast<size_t>(py) * image->getWidth() + px) * 4;
        return ze::Color4B(p[0], p[1], p[2], p[3]);
    }
};

TEST_F(RetinaRenderingTest, CaptureKeepsTheClipOfTheScreen) {
    QXLayer* layer = QXLayer::create();
    layer->addChild(ze::LayerColor::create(ze::Color4B(255, 0, 0, 255)));
    layer->setClipArea(ze::Rect(100, 100, 200, 100), false);
    scene()->addChild(layer);
    step();
    // The scissor rectangle is in frame pixels, so the clip in points is doubled.
    EXPECT_EQ(layer->getScissorRect(), ze::Rect(200, 200, 400, 200));
    EXPECT_TRUE(zt::colorNear(screenPixel(250, 250), ze::Color4B(255, 0, 0, 255)));
    // Pixel 650 is point 325, past the clip's right edge at 300.
    EXPECT_TRUE(zt::colorNear(screenPixel(650, 250), ze::Color4B(0, 0, 0, 255)));

    struct Row {
        bool frameSize;
        float scale;  // capture pixels a point
    };
    // The same points are probed at both sizes: point 150 is pixel 150 in the design-size capture
    // and pixel 300 in the frame-size one. Points x 320 and y 220 lie just past the clip's right
    // and top edges.
    for (const Row& r : {Row{false, 1.0f}, Row{true, 2.0f}}) {
        SCOPED_TRACE(r.frameSize ? "at frame size" : "at design size");
        ASSERT_NE(QXUtils::captureScreen(scene(), r.frameSize), nullptr);
        ASSERT_NE(QXUtils::getLastScreenShotImage(), nullptr);
        EXPECT_EQ(QXUtils::getLastScreenShotImage()->getWidth(), static_cast<int>(1363 * r.scale));
        EXPECT_TRUE(zt::colorNear(capturedPixel(150 * r.scale, 150 * r.scale), ze::Color4B(255, 0, 0, 255)));
        // A capture starts out transparent, unlike the screen, where the area outside the clip
        // reads as opaque black.
        EXPECT_EQ(capturedPixel(320 * r.scale, 150 * r.scale).a, 0) << "outside the clip nothing is drawn";
        EXPECT_EQ(capturedPixel(150 * r.scale, 220 * r.scale).a, 0);
    }
    // The flag is static and must be down again once the captures have returned.
    EXPECT_FALSE(QXUtils::s_isCaptureScreen);
}

} // namespace
