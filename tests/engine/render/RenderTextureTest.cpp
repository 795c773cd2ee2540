// Render textures: passes that execute at end(), orientation, read-back in both
// row orders, saving, and nodes drawn both into a texture and on screen.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"

using namespace ze;

namespace {

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

class RenderTextureTest : public zt::RenderFixture {
protected:
    void SetUp() override {
        zt::RenderFixture::SetUp();
        zt::resetSceneSingletons();
        installClock(&clock_);
        RenderSystem::attachToDirector();
        Director::getInstance()->setFrameSize(64, 64);
        Director::getInstance()->setDesignResolutionSize(64, 64);
        quadrants_ = Texture2D::createWithImage(zt::quadrantImage(16, 16));
    }
    void TearDown() override {
        quadrants_ = nullptr;
        zt::resetSceneSingletons();
        installClock(nullptr);
        zt::RenderFixture::TearDown();
    }
    ManualClock clock_;
    RefPtr<Texture2D> quadrants_;
};

// Paints into a render texture from its update, and reads the result back at
// once, as the colour probes do every frame.
class Prober : public Node {
public:
    RefPtr<RenderTexture> rt;
    RefPtr<Sprite> stamp;
    std::vector<Color4B> seen;
    void update(float) override {
        stamp->setPosition(stamp->getPositionX() + 8, 8);
        rt->begin();
        rt->visitInto(stamp.get());
        rt->end();
        Image* img = rt->newImage(false);
        seen.push_back(zt::pixelAt(img, static_cast<int>(stamp->getPositionX()), 8));
    }
};

} // namespace

TEST_F(RenderTextureTest, ReadBackSeesADrawOfTheSameFrame) {
    Scene* scene = Scene::create();
    auto* prober = new Prober();
    prober->init();
    prober->autorelease();
    prober->rt = RenderTexture::create(48, 16);
    prober->rt->clear(0, 0, 0, 1);
    prober->stamp = Sprite::createWithTexture(quadrants_.get(), Rect(8, 8, 8, 8));  // white
    prober->stamp->setPosition(0, 8);
    prober->scheduleUpdate();
    scene->addChild(prober);
    prober->rt->setPosition(8, 24);
    scene->addChild(prober->rt.get());
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->stepFrames(5);
    ASSERT_GE(prober->seen.size(), 4u);
    for (const Color4B& c : prober->seen) EXPECT_TRUE(zt::colorNear(c, kWhite, 0));
    // The screen shows the texture through the render texture's own sprite, upright.
    Image* screen = RenderSystem::readScreen();
    EXPECT_TRUE(zt::matchesGolden(screen, "render_texture_probe", 2, 0));
}

TEST_F(RenderTextureTest, OrientationOfTheOwnSpriteAndOfAPlainSprite) {
    RefPtr<RenderTexture> rt = RenderTexture::create(16, 16);
    EXPECT_EQ(rt->getContentSize(), Size(16, 16));
    EXPECT_EQ(rt->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(rt->isIgnoreAnchorPointForPosition());
    Sprite* s = Sprite::createWithTexture(quadrants_.get());
    s->setAnchorPoint(Vec2(0, 0));
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitInto(s);
    rt->end();
    // Render-texture order: row 0 first, i.e. the bottom of the picture (blue, white).
    Image* stored = rt->newImage(false);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(stored, 2, 2), kBlue, 0));
    Image* upright = rt->newImage(true);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(upright, 2, 2), kRed, 0));

    rt->setPosition(0, 32);  // its own sprite: upright on the top half
    Sprite* plain = Sprite::createWithTexture(rt->getTexture());
    plain->setAnchorPoint(Vec2(0, 0));
    plain->setPosition(32, 32);  // a plain sprite: upside down
    Sprite* mirrored = Sprite::createWithTexture(rt->getTexture());
    mirrored->setAnchorPoint(Vec2(0, 1));
    mirrored->setScaleY(-1);  // the mirror that atlas pages use
    mirrored->setPosition(32, 0);
    Image* img = zt::drawNodes({rt.get(), plain, mirrored});
    // Image rows count from the top: pass y 40..48 is rows 16..23.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 2, 18), kRed, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 34, 18), kBlue, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 34, 50), kRed, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 34, 60), kBlue, 0));
}

// The texture a render texture hands out (what sprites and skeletons sample) is
// never its frame buffer's attachment, and still shows every pass, a clear
// outside a pass and pixels put back with a rebuild.
TEST_F(RenderTextureTest, TheSampledTextureFollowsPassesClearsAndRestores) {
    RefPtr<RenderTexture> rt = RenderTexture::create(16, 16);
    GLuint previous = glState().boundFramebuffer();
    glState().bindFramebuffer(rt->getRenderTarget()->getFramebuffer());
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    glState().bindFramebuffer(previous);
    EXPECT_NE(0, attached);
    EXPECT_NE(static_cast<GLint>(rt->getTexture()->getName()), attached);

    Sprite* plain = Sprite::createWithTexture(rt->getTexture());
    plain->setAnchorPoint(Vec2(0, 0));
    // Image rows count from the top; a plain sprite shows the content upside
    // down: the picture's red top at the bottom of the screen.
    auto onScreen = [&](int x, int row) { return zt::pixelAt(zt::drawNodes({plain}), x, row); };
    Sprite* s = Sprite::createWithTexture(quadrants_.get());
    s->setAnchorPoint(Vec2(0, 0));
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitInto(s);
    rt->end();
    EXPECT_TRUE(zt::colorNear(onScreen(2, 61), kRed, 0));
    EXPECT_TRUE(zt::colorNear(onScreen(2, 50), kBlue, 0));
    RefPtr<Image> snapshot = rt->newImage(false);

    rt->clear(0, 1, 0, 1);
    EXPECT_TRUE(zt::colorNear(onScreen(2, 61), kGreen, 0));

    ASSERT_TRUE(rt->getTexture()->replacePixels(snapshot.get()));
    ASSERT_TRUE(rt->rebuildFramebuffer());
    rt->begin();
    rt->end();
    EXPECT_TRUE(zt::colorNear(onScreen(2, 61), kRed, 0));
    EXPECT_TRUE(zt::colorNear(onScreen(2, 50), kBlue, 0));
    Image* back = rt->newImage(false);
    EXPECT_EQ(0, memcmp(back->getData(), snapshot->getData(), snapshot->getDataLen()));
}

TEST_F(RenderTextureTest, ANodeDrawnIntoATextureKeepsItsPlaceOnScreen) {
    Scene* scene = Scene::create();
    Node* holder = Node::create();
    holder->setPosition(24, 24);
    scene->addChild(holder);
    Sprite* s = Sprite::createWithTexture(quadrants_.get(), Rect(0, 0, 8, 8));  // red
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(8, 8);
    holder->addChild(s);
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->stepFrame();
    RefPtr<RenderTexture> rt = RenderTexture::create(32, 32);
    rt->visitInto(s);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(rt->newImage(false), 10, 10), kRed, 0));
    Director::getInstance()->stepFrame();
    Image* screen = RenderSystem::readScreen();
    // Still at 24 + 8 on screen (rows counted from the top).
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(screen, 34, 64 - 34), kRed, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(screen, 10, 64 - 10), Color4B(0, 0, 0, 255), 0));
}

TEST_F(RenderTextureTest, SavesAndReadsIntoImages) {
    zt::TempDir dir;
    RefPtr<RenderTexture> rt = RenderTexture::create(8, 4);
    rt->clear(1, 0, 0, 1);
    ASSERT_TRUE(rt->saveToFile(dir.file("rt.png")));
    ASSERT_TRUE(rt->saveToFile(dir.file("rt.jpg")));
    RefPtr<Image> png = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(png->initWithImageFile(dir.file("rt.png")));
    EXPECT_EQ(png->getWidth(), 8);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(png.get(), 7, 3), kRed, 0));
    RefPtr<Image> jpg = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(jpg->initWithImageFile(dir.file("rt.jpg")));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(jpg.get(), 4, 2), kRed, 8));
    RefPtr<Image> same = RefPtr<Image>::adopt(new Image());
    same->initWithSize(8, 4, false);
    EXPECT_TRUE(rt->readImage(same.get()));
    RefPtr<Image> other = RefPtr<Image>::adopt(new Image());
    other->initWithSize(4, 8, false);
    LogCapture log;
    EXPECT_FALSE(rt->readImage(other.get()));
    EXPECT_TRUE(log.contains("readInto"));
    EXPECT_EQ(RenderTexture::create(0, 4), nullptr);
}
