// Sprites, frames and colour layers drawn headless.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/Actions.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"

using namespace ze;

namespace {

// Draws small scenes into images in memory and compares single pixels, draw counts or node state
// with values worked out by hand. Most of the sprites use one 16 x 16 texture whose quadrants are
// red, green, blue and white, so the colour of a pixel tells which part of the texture landed
// there and which way up. Most drawing goes through zt::drawNodes, while two tests step the
// director under a manual clock. The sprite frame cache, the file search paths, the director and
// the clock are shared by the whole process, so they have to be put back after use.
class SpriteTest : public zt::RenderFixture {
protected:
    void SetUp() override {
        zt::RenderFixture::SetUp();
        quadrants_ = Texture2D::createWithImage(zt::quadrantImage(16, 16));
    }
    // The texture is given up before the base fixture is torn down, mirroring SetUp, which makes
    // it only after the base is ready. The search paths are cleared because they may still name a
    // TempDir that was local to the test body and is already gone.
    void TearDown() override {
        quadrants_ = nullptr;
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        FileUtils::getInstance()->setSearchPaths({});
        zt::RenderFixture::TearDown();
    }
    RefPtr<Texture2D> quadrants_;
};

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kBlack(0, 0, 0, 255);

} // namespace

TEST_F(SpriteTest, AnchorsTransformsAndFlips) {
    Sprite* centred = Sprite::createWithTexture(quadrants_.get());
    centred->setPosition(12, 52);  // anchor (0.5, 0.5): covers 4..20 x 44..60
    Sprite* corner = Sprite::createWithTexture(quadrants_.get());
    corner->setAnchorPoint(Vec2(0, 0));
    // None of the pixel checks below samples this rotated sprite; only the golden image covers it.
    corner->setPosition(40, 40);
    corner->setRotation(30);
    Sprite* flipped = Sprite::createWithTexture(quadrants_.get());
    flipped->setPosition(12, 14);
    // 16 x 16 scaled to 24 x 12 around (12, 14) covers 0..24 x 8..20, which is rows 44..56 of the
    // image.
    flipped->setScale(1.5f, 0.75f);
    flipped->setFlippedX(true);
    Sprite* mirrored = Sprite::createWithTexture(quadrants_.get(), Rect(0, 0, 8, 16));  // left half
    // Covers 40..48 x 6..22, rows 42..58 of the image. The anchor is the centre, so the negative
    // scale turns the picture over without moving its box: blue fills rows 42..50 and red rows
    // 50..58.
    mirrored->setPosition(44, 14);
    mirrored->setScaleY(-1);
    mirrored->setOpacity(128);
    mirrored->setColor(Color3B(255, 255, 0));
    // Nodes count y upwards and the image counts rows from the top, so in the 64 pixel high image
    // the first sprite's y range 44..60 becomes rows 4..20.
    Image* img = zt::drawNodes({centred, corner, flipped, mirrored});
    // Upright image: the texture's top-left red quadrant is top left on screen.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 6, 6), kRed));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 18, 6), kGreen));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 6, 18), kBlue));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 18, 18), kWhite));
    // Column 3 is the last one outside the first sprite, whose left edge is at x = 4.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 3, 12), kBlack));
    // Flipped in x: green top left.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 2, 47), kGreen));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 20, 47), kRed));
    // Mirrored in y, tinted yellow at half opacity over black: blue becomes
    // (0, 0, 0) + (0, 0, 128) * yellow = black at the top, red to (128, 0, 0) below.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 44, 55), Color4B(128, 0, 0, 255), 2));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 44, 45), Color4B(0, 0, 0, 255), 2));
    EXPECT_TRUE(zt::matchesGolden(img, "sprite_transforms", 3, 8));
}

// The three plists cut up one sheet of four coloured quadrants, so a frame's rect can be checked
// by its colour. They go into the same cache one after another, because the last has to replace a
// name that the first brought in.
TEST_F(SpriteTest, FramesFromSheetsInEveryKeySetAndBadSheets) {
    zt::TempDir dir;
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    ASSERT_TRUE(zt::quadrantImage(16, 16)->saveToFile(dir.file("sheet.png")));
    // Leaves the frames dictionary open; each string built on it adds its entries and closes it.
    const char* head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
    // This metadata names no texture, so the load can only succeed if sheet.png is found from the
    // plist's own name.
    std::string f0 = std::string(head) +
        "<key>red</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
        "<key>width</key><integer>8</integer><key>height</key><integer>8</integer>"
        "<key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>"
        "<key>originalWidth</key><integer>8</integer><key>originalHeight</key><integer>8</integer></dict>"
        "</dict><key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict></plist>";
    // "green" is an 8 x 8 region trimmed from a 10 x 10 picture. "turned" gives its size as it
    // looks upright, 16 x 8, while the area it takes up in the sheet is 8 wide and 16 high.
    std::string f2 = std::string(head) +
        "<key>green</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>offset</key><string>{1,-1}</string>"
        "<key>rotated</key><false/><key>sourceSize</key><string>{10,10}</string></dict>"
        "<key>turned</key><dict><key>frame</key><string>{{0,0},{16,8}}</string><key>offset</key><string>{0,0}</string>"
        "<key>rotated</key><true/><key>sourceSize</key><string>{16,8}</string></dict>"
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
    // "red" appears again here with another rect, to clash with the entry from the first sheet.
    std::string f3 = std::string(head) +
        "<key>blue</key><dict><key>textureRect</key><string>{{0,8},{8,8}}</string><key>spriteOffset</key>"
        "<string>{0,0}</string><key>textureRotated</key><false/><key>spriteSourceSize</key><string>{8,8}</string>"
        "</dict><key>red</key><dict><key>textureRect</key><string>{{8,8},{8,8}}</string><key>spriteOffset</key>"
        "<string>{0,0}</string><key>textureRotated</key><false/><key>spriteSourceSize</key><string>{8,8}</string>"
        "</dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
        "<key>realTextureFileName</key><string>sheet.png</string></dict></dict></plist>";
    dir.write("sheet.plist", f0);
    dir.write("sheet2.plist", f2);
    dir.write("sheet3.plist", f3);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    // A plain pointer, checked before sheet3.plist replaces the cache's entry for this name and
    // not used after that.
    SpriteFrame* red0 = cache->getSpriteFrameByName("red");
    ASSERT_NE(red0, nullptr);
    EXPECT_EQ(red0->getRect(), Rect(0, 0, 8, 8));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet2.plist"));
    SpriteFrame* green = cache->getSpriteFrameByName("green");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->getOffset(), Vec2(1, -1));
    EXPECT_EQ(green->getOriginalSize(), Size(10, 10));
    EXPECT_TRUE(cache->getSpriteFrameByName("turned")->isRotated());
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet3.plist"));
    // The later sheet replaced "red" with the white quadrant.
    EXPECT_EQ(cache->getSpriteFrameByName("red")->getRect(), Rect(8, 8, 8, 8));

    Sprite* g = Sprite::createWithSpriteFrameName("green");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getContentSize(), Size(10, 10));
    // Trimmed: the 8 x 8 quad sits 1 + 1 to the right and 1 - 1 up in the 10 x 10 box.
    EXPECT_EQ(g->getOffsetPosition(), Vec2(2, 0));
    Sprite* turned = Sprite::createWithSpriteFrameName("turned");
    EXPECT_EQ(turned->getContentSize(), Size(16, 8));
    g->setPosition(10, 10);
    turned->setPosition(40, 40);
    Image* img = zt::drawNodes({g, turned});
    // The 10 x 10 box around (10, 10) starts at (5, 5), and the offset (2, 0) puts the quad at
    // 7..15 x 5..13, rows 51..59 of the image.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 11, 55), kGreen));
    // The rotated region (left 8 columns of the sheet, 16 high) shows turned:
    // its bottom-left corner shows the region's top-left (red).
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 34, 26), kRed));
    // The lower, blue half of the region ends up on the right, so the region is shown after a
    // quarter turn anticlockwise.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 46, 26), kBlue));

    // Bad sheets: a log line and false, nothing added.
    dir.write("broken.plist", "<plist><dict><key>frames</key>");
    dir.write("noframes.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict></plist>");
    dir.write("noimage.plist", std::string(head) + "</dict><key>metadata</key><dict><key>textureFileName</key><string>gone.png</string></dict></dict></plist>");
    size_t before = cache->size();
    // One file is cut short, one is well formed but has no frames, one names an image that does
    // not exist, and the last was never written. A new LogCapture in each round keeps the log
    // lines of one file from passing the check for the next.
    for (const char* bad : {"broken.plist", "noframes.plist", "noimage.plist", "missing.plist"}) {
        LogCapture log;
        EXPECT_FALSE(cache->addSpriteFramesWithFile(bad)) << bad;
        EXPECT_FALSE(log.lines().empty()) << bad;
    }
    EXPECT_EQ(cache->size(), before);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing"), nullptr);
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    // An empty sprite draws nothing.
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    // The counters add up over draws, so they are cleared to count this one alone.
    Renderer::getInstance()->resetStats();
    zt::drawNodes({empty});
    EXPECT_EQ(Renderer::getInstance()->getStats().drawCalls, 0u);
}

// Each sprite has its own rotation, and z orders 0 to 4 make the drawing order differ from the
// order of adding. Neither may split the batch, since texture and blending stay the same. The 2000
// vertices are 500 quads of 4.
TEST_F(SpriteTest, ManySpritesOfOneTextureAreOneDrawCall) {
    Node* root = Node::create();
    for (int i = 0; i < 500; ++i) {
        Sprite* s = Sprite::createWithTexture(quadrants_.get(), Rect(0, 0, 4, 4));
        s->setPosition(static_cast<float>(i % 60), static_cast<float>(i / 10));
        s->setRotation(static_cast<float>(i));
        root->addChild(s, i % 5);
    }
    Renderer::getInstance()->resetStats();
    zt::drawNodes({root});
    EXPECT_EQ(Renderer::getInstance()->getStats().drawCalls, 1u);
    EXPECT_EQ(Renderer::getInstance()->getStats().vertices, 2000u);
}

TEST_F(SpriteTest, ColourLayersAndGradients) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 32, 64);
    LayerGradient* grad = LayerGradient::create(Color4B(0, 0, 255, 255), Color4B(0, 255, 0, 255));
    // The layer fills columns 0..32 and the gradient 32..64, so the two never overlap and can be
    // sampled separately.
    grad->setContentSize(Size(32, 64));
    grad->setPosition(32, 0);
    Image* img = zt::drawNodes({layer, grad}, 64, 64, Color4F(0, 0, 0, 1));
    // Premultiplied half red over black.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 10, 30), Color4B(128, 0, 0, 255)));
    // The zero-argument vector (0, -1): start colour at the top.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 40, 0), Color4B(0, 2, 253, 255), 4));
    // A row is sampled at its centre, (row + 0.5) / 64 of the way down: row 0 has 255 * 0.5 / 64,
    // about 2, of the end colour, and row 63 about 253.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 40, 63), Color4B(0, 253, 2, 255), 4));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 40, 32), Color4B(0, 128, 128, 255), 4));
    // The gradient now runs left to right and fades out. Column 63 lies 31.5 / 32 of the way
    // along, where almost nothing is left over the black background.
    grad->setVector(Vec2(1, 0));
    grad->setEndOpacity(0);
    img = zt::drawNodes({grad}, 64, 64, Color4F(0, 0, 0, 1));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 32, 32), Color4B(0, 0, 255, 255), 4));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 63, 32), Color4B(0, 4, 0, 255), 6));
    // A layer's default size is the design size; fading acts on opacity.
    LayerColor* full = LayerColor::create(Color4B(0, 255, 0, 255));
    // This test sets no design size, so it relies on other tests not leaving theirs behind.
    EXPECT_EQ(full->getContentSize(), Size(1363, 768));
}

TEST_F(SpriteTest, TheDirectorDrawsTheRunningSceneThroughTheScreenHost) {
    zt::resetSceneSingletons();
    ManualClock clock;
    installClock(&clock);
    RenderSystem::attachToDirector();
    Director* d = Director::getInstance();
    // With equal frame and design sizes one unit is one pixel, so the sprite at (32, 32) covers
    // 24..40 both ways. The design size has to be set before the layer below is created, because a
    // layer without a size of its own takes it.
    d->setFrameSize(64, 64);
    d->setDesignResolutionSize(64, 64);
    Scene* scene = Scene::create();
    LayerColor* bg = LayerColor::create(Color4B(0, 0, 255, 255));
    scene->addChild(bg);
    Sprite* s = Sprite::createWithTexture(quadrants_.get());
    s->setPosition(32, 32);
    scene->addChild(s);
    d->runWithScene(scene);
    d->stepFrame();
    Image* screen = RenderSystem::readScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(screen, 2, 2), kBlue));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(screen, 26, 26), kRed));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(screen, 37, 37), kWhite));
    // One for the colour layer and one for the textured sprite.
    EXPECT_EQ(Renderer::getInstance()->getLastFrameStats().drawCalls, 2u);
    // Resetting here keeps the 64 x 64 design size from reaching later tests. The clock is a
    // local, so it must be uninstalled before it goes out of scope.
    zt::resetSceneSingletons();
    installClock(nullptr);
}

// Flips, frame animations and progress actions reach plain sprites and progress
// timers through the action target interfaces.
TEST_F(SpriteTest, ActionsDriveFlipsFramesAndProgress) {
    ManualClock clock;
    installClock(&clock);
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene.get());
    Director::getInstance()->stepFrame();

    Sprite* sprite = Sprite::createWithTexture(quadrants_.get(), Rect(0, 0, 8, 8));
    scene->addChild(sprite);
    RefPtr<SpriteFrame> second = SpriteFrame::createWithTexture(quadrants_.get(), Rect(8, 0, 8, 8));
    // Both frames are held here so that they stay valid for the comparisons after the sprite has
    // switched frames.
    RefPtr<SpriteFrame> first = sprite->getSpriteFrame();
    sprite->runAction(Sequence::create(
        FlipX::create(true), Animate::create(Animation::createWithFrames({first.get(), second.get()}, 0.1f))));
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(quadrants_.get()));
    scene->addChild(bar);
    bar->runAction(ProgressFromTo::create(1.0f, 0, 100));

    // The first step of an action passes no time: the instant flip is already done and the
    // animation shows its first frame.
    Director::getInstance()->stepFrame();
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFrameDisplayed(first.get()));
    // 8 frames are 0.133 s, past the 0.1 s that the first frame lasts.
    Director::getInstance()->stepFrames(8);
    EXPECT_TRUE(sprite->isFrameDisplayed(second.get()));
    Director::getInstance()->stepFrames(22);  // the zero first step, then 30 frames: 0.5 s
    EXPECT_NEAR(bar->getPercentage(), 50, 1e-3);
    // 70 frames in all, about 1.17 s, run past the one second of the action, and the percentage
    // must stop at exactly 100.
    Director::getInstance()->stepFrames(40);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);

    // The test's own reference goes first, so that it does not keep the scene alive through the
    // reset; the local clock is uninstalled last.
    scene = nullptr;
    zt::resetSceneSingletons();
    installClock(nullptr);
}
