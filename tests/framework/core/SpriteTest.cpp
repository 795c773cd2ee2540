// QXSprite, QXSpriteImageView and QXLayer: lazy, background and straight-alpha
// loads, suffix swaps, bad files, content rectangles, protected nodes, clones.
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"
#include "tests/framework/core/CoreFixture.h"

namespace {

// Fixture that writes small one-colour pictures of differing sizes before each test, so that a
// content size alone tells which picture a sprite shows. Tests build sprites from these files,
// change or reload them and read the result back. Immediate loads can be checked on the next line,
// while background loads need settleLoads() first.
class SpriteTest : public zt::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        writePng("img/a.png", 40, 20, ze::Color4B(255, 0, 0, 255));
        // The only picture here with an alpha below 255; the straight-alpha test loads it with and
        // without premultiplication.
        writePng("img/big.png", 80, 60, ze::Color4B(0, 255, 0, 128));
        // The three button pictures are 30, 31 and 32 pixels square, so a swap to the "_s" or "_d"
        // file shows in the size as well as in the name.
        writePng("img/btn.png", 30, 30, ze::Color4B(255, 255, 255, 255));
        writePng("img/btn_s.png", 31, 31, ze::Color4B(255, 255, 255, 255));
        writePng("img/btn_d.png", 32, 32, ze::Color4B(255, 255, 255, 255));
    }
    // Lets the texture loader finish and the render thread take the results.
    void settleLoads() {
        // The wait has to come before the frames: frames stepped while the loader is still busy
        // could pass with nothing to hand over.
        ze::TextureCache::getInstance()->waitForLoaderIdle();
        step(2);
    }
    // Tests compare this pointer with a sprite's texture, which relies on the cache giving the
    // same object for the same path.
    static ze::Texture2D* placeholder() { return ze::TextureCache::getInstance()->addImage("base/none.png"); }
};

// Counts what reaches the completion hook.
class CountingSprite : public QXSprite {
public:
    // Static, so it can still be read after the sprite is gone. It carries over between tests, so
    // a test that reads it sets it to 0 first.
    static int completions;
    // Builds the sprite by hand because the QXSprite factories would make a plain QXSprite. The
    // result is autoreleased: add it to a node or hold it in a RefPtr before the pool is cleared.
    static CountingSprite* lazy(const char* file) {
        auto* s = new CountingSprite();
        s->init();
        s->autorelease();
        s->loadLazySpriteTexture();
        s->setSpriteFileName(file);
        return s;
    }
    // Counts first and then passes the texture to the base method, so a counted sprite still takes
    // its picture like an ordinary one.
    void asyncLoadCallback(ze::Texture2D* texture) override {
        ++completions;
        QXSprite::asyncLoadCallback(texture);
    }
};
int CountingSprite::completions = 0;

// Loading swaps the texture and the size, here from 2 x 2 to 40 x 20, and must leave the anchor,
// colour, opacity and flips that were set while the placeholder was showing.
TEST_F(SpriteTest, LazySpriteLoadsKeepingItsLook) {
    QXSprite* s = QXSprite::spriteWithoutLoad("img/a.png");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTexture(), placeholder());
    EXPECT_EQ(s->getContentSize(), ze::Size(2, 2));
    s->setAnchorPoint(ze::Vec2(0, 1));
    s->setColor(ze::Color3B(10, 20, 30));
    s->setOpacity(99);
    s->setFlippedX(true);
    // With false the load is done when the call returns, so the checks below need no
    // settleLoads().
    s->loadSpriteTexture(false);
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getContentSize(), ze::Size(40, 20));
    EXPECT_EQ(s->getAnchorPoint(), ze::Vec2(0, 1));
    EXPECT_EQ(s->getColor(), ze::Color3B(10, 20, 30));
    EXPECT_EQ(s->getOpacity(), 99);
    EXPECT_TRUE(s->isFlippedX());
    EXPECT_FALSE(s->isFlippedY());

    // Unloading goes back to the placeholder but keeps the file name, which a later load without a
    // name depends on.
    s->unloadSpriteTexture();
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTexture(), placeholder());
    EXPECT_EQ(s->getAnchorPoint(), ze::Vec2(0, 1));
    EXPECT_EQ(s->getSpriteFileName(), "img/a.png");
}

TEST_F(SpriteTest, BackgroundLoadIsAskedForOnceAndMarksLoadedOnArrival) {
    CountingSprite::completions = 0;
    CountingSprite* s = CountingSprite::lazy("img/a.png");
    scene()->addChild(s);
    s->loadSpriteTexture(true);
    // Repeats the request while the first is still pending. A second entry into the loader would
    // make the completion count 2 instead of 1.
    s->loadSpriteTexture(true);
    // No frame has run since the request, so the sprite must report loading and not yet loaded.
    EXPECT_FALSE(s->isSpriteLoaded()) << "not before the texture is there";
    EXPECT_TRUE(s->isSpriteLoading());
    settleLoads();
    EXPECT_EQ(CountingSprite::completions, 1);
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getContentSize(), ze::Size(40, 20));
}

TEST_F(SpriteTest, FailedBackgroundLoadLogsAndCanBeTriedAgain) {
    ze::LogCapture log;
    // The file does not exist yet; it is written further down, between the two attempts.
    QXSprite* s = QXSprite::spriteWithoutLoad("img/late.png");
    scene()->addChild(s);
    s->loadSpriteTexture(true);
    settleLoads();
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTexture(), placeholder());
    EXPECT_TRUE(log.contains("QXUtils: loadSpriteTexture: cannot load img/late.png"));

    // The same sprite asks again for the same name. This works only if the failure cleared the
    // pending state and was not remembered for the path.
    writePng("img/late.png", 8, 8, ze::Color4B(1, 2, 3, 255));
    s->loadSpriteTexture(true);
    settleLoads();
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getContentSize(), ze::Size(8, 8));
}

TEST_F(SpriteTest, ReleasedSpriteNeverSeesItsPendingLoad) {
    CountingSprite::completions = 0;
    {
        // The RefPtr adds a reference of its own next to the one held by the autorelease pool.
        ze::RefPtr<CountingSprite> s(CountingSprite::lazy("img/big.png"));
        s->loadSpriteTexture(true);
        EXPECT_TRUE(s->isSpriteLoading());
        // Drops the pool's reference. Without this the sprite would outlive the block and could
        // still receive its texture, and the test would not cover a destroyed target.
        ze::AutoreleasePool::framePool().clear();
    }  // last reference gone while the load is pending
    settleLoads();
    EXPECT_EQ(CountingSprite::completions, 0);

    // Unloading and naming another file forget a pending load too.
    CountingSprite* t = CountingSprite::lazy("img/big.png");
    scene()->addChild(t);
    t->loadSpriteTexture(true);
    // The immediate load of a.png follows a background request for big.png. If the old request
    // were still honoured, the size would end as 80 x 60 instead of 40 x 20.
    t->loadSpriteTexture("img/a.png", false, true);
    settleLoads();
    EXPECT_EQ(t->getContentSize(), ze::Size(40, 20)) << "the earlier request does not overwrite the later load";
}

TEST_F(SpriteTest, MissingImagesKeepThePlaceholderAndLog) {
    ze::LogCapture log;
    // create() gives null for a file that cannot be loaded, whereas spriteWithoutLoad() gives a
    // usable sprite and the failure shows only when loading.
    EXPECT_EQ(QXSprite::create("img/missing.png"), nullptr);
    QXSprite* s = QXSprite::spriteWithoutLoad("img/missing.png");
    s->loadSpriteTexture(false);
    EXPECT_FALSE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTexture(), placeholder());
    EXPECT_TRUE(log.contains("QXUtils: loadSpriteTexture: cannot load img/missing.png"));

    QXSpriteImageView* v = QXSpriteImageView::create();
    v->setSpriteFileName("img/a.png");
    v->loadLazySpriteTexture();
    // Renames the view after its lazy setup, so the load below has to use the newest name and not
    // img/a.png, which would succeed.
    v->setSpriteFileName("img/missing.png");
    v->loadSpriteTexture(false);
    EXPECT_FALSE(v->isSpriteLoaded());
    EXPECT_EQ(v->getScale9Sprite()->getTexture(), placeholder());

    // A picture that does not load leaves an empty inner sprite, also in the
    // place of one that did; one that loads is the only inner sprite.
    QXSpriteImageView* w = QXSpriteImageView::create("img/a.png");
    ASSERT_NE(w, nullptr);
    // Initialises the same view a second time, so the inner sprite of the first picture has to be
    // taken out of the protected node.
    EXPECT_FALSE(w->initWithFile("img/missing.png"));
    ASSERT_NE(w->getScale9Sprite(), nullptr);
    // A failed initWithFile() leaves no texture at all, unlike a failed loadSpriteTexture(), which
    // leaves the placeholder.
    EXPECT_EQ(w->getScale9Sprite()->getTexture(), nullptr);
    EXPECT_EQ(w->getProtectedNode()->getChildrenCount(), 1u);
    EXPECT_TRUE(w->initWithFile("img/a.png"));
    EXPECT_EQ(w->getProtectedNode()->getChildrenCount(), 1u);
    EXPECT_EQ(w->getScale9Sprite()->getTexture()->getPixelsWide(), 40);
    EXPECT_EQ(w->getContentSize(), ze::Size(40, 20));
}

TEST_F(SpriteTest, StraightAlphaIsAnOptionOfEachLoad) {
    // The second argument turns premultiplication off for this load only; the next line loads the
    // same file without it and must get a premultiplied texture.
    QXSprite* straight = QXSprite::create("img/big.png", false);
    QXSprite* normal = QXSprite::create("img/big.png");
    ASSERT_TRUE(straight && normal);
    EXPECT_FALSE(straight->getTexture()->hasPremultipliedAlpha());
    EXPECT_TRUE(normal->getTexture()->hasPremultipliedAlpha());
    // The blend function has to match the pixel data: straight colours must be multiplied by alpha
    // while blending, premultiplied ones must not be multiplied again.
    EXPECT_EQ(straight->getBlendFunc(), ze::BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // Same file name, other alpha mode: the sprite must not keep the premultiplied texture it
    // already shows just because the name is unchanged.
    normal->loadSpriteTexture("img/big.png", false, false);
    EXPECT_FALSE(normal->getTexture()->hasPremultipliedAlpha());
    // A background load and later loads are not affected.
    QXSprite* later = QXSprite::spriteWithoutLoad("img/big.png");
    scene()->addChild(later);
    later->loadSpriteTexture(true);
    settleLoads();
    EXPECT_TRUE(later->getTexture()->hasPremultipliedAlpha());
    EXPECT_TRUE(QXSprite::create("img/a.png")->getTexture()->hasPremultipliedAlpha());
}

TEST_F(SpriteTest, SuffixSwaps) {
    struct Row {
        const char* file;
        bool add;
        const char* suffix;
        const char* expected;
    };
    // Covers adding and removing a suffix, each once where it changes the name and once where it
    // does not: a present suffix is not doubled, and an absent one is not an error.
    const std::vector<Row> rows = {
        {"img/btn.png", true, "_s", "img/btn_s.png"},
        {"img/btn_s.png", true, "_s", "img/btn_s.png"},
        {"img/btn_s.png", false, "_s", "img/btn.png"},
        {"img/btn.png", false, "_s", "img/btn.png"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + (r.add ? " + " : " - ") + r.suffix);
        QXSprite* s = QXSprite::create(r.file);
        ASSERT_NE(s, nullptr);
        ze::Texture2D* before = s->getTexture();
        if (r.add)
            s->loadSpriteTextureAddSuffix(r.suffix, "", false);
        else
            s->loadSpriteTextureRemoveSuffix(r.suffix, false);
        EXPECT_EQ(s->getSpriteFileName(), r.expected);
        // Compares two truths. For btn.png plus "_s" the name changes, so the texture must differ;
        // for btn_s.png plus "_s" the name stays, so the pointer must be the same.
        EXPECT_EQ(s->getTexture() == before, std::string(r.file) == r.expected) << "loads only when the name changed";
    }

    QXSprite* d = QXSprite::create("img/btn.png");
    // With this suffix set, disabling loads btn_d.png (32 x 32) and enabling takes the suffix off
    // again and loads btn.png (30 x 30).
    d->setDisabledSpriteSuffix("_d", nullptr);
    d->setEnabled(false, false);
    EXPECT_EQ(d->getSpriteFileName(), "img/btn_d.png");
    EXPECT_EQ(d->getContentSize(), ze::Size(32, 32));
    d->setEnabled(true, false);
    EXPECT_EQ(d->getSpriteFileName(), "img/btn.png");
    EXPECT_EQ(d->getContentSize(), ze::Size(30, 30));
}

TEST_F(SpriteTest, ImageViewKeepsItsFirstSize) {
    QXSpriteImageView* v = QXSpriteImageView::create();
    // Switched on before there is a picture, so the size that gets fixed is the 2 x 2 of the
    // placeholder.
    v->keepContentSize(true);
    v->setSpriteFileName("img/a.png");
    v->loadLazySpriteTexture();
    EXPECT_EQ(v->getContentSize(), ze::Size(2, 2)) << "the placeholder's size is the first non-zero one";

    QXSpriteImageView* k = QXSpriteImageView::create("img/a.png");
    ASSERT_NE(k, nullptr);
    // Here the picture is loaded first, so 40 x 20 is the size that is kept.
    k->keepContentSize(true);
    EXPECT_EQ(k->getContentSize(), ze::Size(40, 20));
    k->loadSpriteTexture("img/big.png", false, true);
    EXPECT_EQ(k->getContentSize(), ze::Size(40, 20));
    ze::Scale9Sprite* inner = k->getScale9Sprite();
    // Proves that the new picture did arrive; the unchanged view size alone would also fit a load
    // that did nothing.
    EXPECT_EQ(inner->getTexture()->getPixelsWide(), 80);
    // The 80 x 60 picture is squeezed into 40 x 20, each axis by itself: 40 / 80 = 0.5 and 20 / 60
    // = one third.
    EXPECT_FLOAT_EQ(inner->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(inner->getScaleY(), 20.0f / 60.0f);

    QXSpriteImageView* free = QXSpriteImageView::create("img/a.png");
    free->loadSpriteTexture("img/big.png", false, true);
    EXPECT_EQ(free->getContentSize(), ze::Size(80, 60));
    // In scale-9 mode the inner sprite is given the view's size as its own content size and its
    // scale stays 1, instead of being stretched by scaling.
    free->setScale9Enabled(true);
    free->setContentSize(ze::Size(200, 100));
    EXPECT_EQ(free->getScale9Sprite()->getContentSize(), ze::Size(200, 100));
    EXPECT_EQ(free->getScale9Sprite()->getScaleX(), 1.0f);
}

TEST_F(SpriteTest, ProtectedNodeIsMadeOnceAndIsNoChild) {
    QXSprite* s = QXSprite::create("img/a.png");
    EXPECT_FALSE(s->hasProtectedNode());
    // The first call makes the node and later calls return the same one, so hasProtectedNode() is
    // the way to ask without creating it.
    ze::Node* p = s->getProtectedNode();
    EXPECT_EQ(s->getProtectedNode(), p);
    EXPECT_TRUE(p->isCascadeOpacityEnabled() && p->isCascadeColorEnabled());
    p->setName("bg");
    EXPECT_EQ(s->getChildByName("bg"), nullptr);
    // Removing the children must not take the protected node along, since it is kept apart from
    // them; the name lookup above misses it for the same reason.
    s->removeAllChildren();
    EXPECT_TRUE(s->hasProtectedNode());
    scene()->addChild(s);
    // Being no child, the protected node runs only if its owner passes on the entry into the
    // scene.
    EXPECT_TRUE(p->isRunning());
    s->setOpacity(100);
    EXPECT_EQ(p->getDisplayedOpacity(), 100);
}

TEST_F(SpriteTest, LayerTouchAreaFollowsItsFrameworkChildren) {
    QXLayer* plainOnly = QXLayer::create();
    // A plain engine sprite does not count for the content rectangle, so the layer falls back to
    // its fixed default rectangle.
    plainOnly->addChild(ze::Sprite::create(resourcePath("img/a.png")));
    EXPECT_EQ(plainOnly->getContentRectInNode(), ze::Rect(0, 0, 1363, 768));

    QXLayer* layer = QXLayer::create();
    layer->setPosition(100, 100);
    scene()->addChild(layer);
    QXSprite* child = QXSprite::create("img/big.png");
    // With the anchor in the corner the child's rectangle starts at the layer's origin: (0, 0) in
    // node space and (100, 100) in the world.
    child->setAnchorPoint(ze::Vec2(0, 0));
    child->setScale(1.25f);  // 100 x 75
    layer->addChild(child);
    EXPECT_EQ(layer->getContentRectInWorld(), ze::Rect(100, 100, 100, 75));
    EXPECT_EQ(layer->getContentRectInNode(), ze::Rect(0, 0, 100, 75));
    EXPECT_EQ(layer->getContentScaleSize(), ze::Size(100, 75));
    int clicks = 0;
    layer->setOnClick([&](ze::Node*, QXTouchEvent*) { ++clicks; });
    step();
    // The area spans 100..200 by 100..175 in the world, so the tap at (150, 150) hits and the one
    // at (400, 400) misses.
    tap(150, 150);
    tap(400, 400);
    EXPECT_EQ(clicks, 1);

    // Unloading a layer hides it and unloads the framework sprites in it; loading reverses both.
    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(child->isSpriteLoaded());
    layer->loadSpriteTexture(false);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(child->isSpriteLoaded());
}

TEST_F(SpriteTest, LayerCloneHasItsOwnBackground) {
    QXLayer* layer = QXLayer::create();
    layer->setContentSize(ze::Size(300, 200));
    // The background goes into the protected node with tag 5 and the sprite among the children
    // with tag 6. The tags are how both are found again in the copy.
    layer->getProtectedNode()->addChild(ze::LayerColor::create(ze::Color4B(9, 8, 7, 255), 300, 200), 0, 5);
    layer->addChild(QXSprite::create("img/a.png"), 1, 6);
    auto* copy = dynamic_cast<QXLayer*>(layer->clone(true, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), ze::Size(300, 200));
    ASSERT_TRUE(copy->hasProtectedNode());
    ze::Node* bg = copy->getProtectedNode()->getChildByTag(5);
    ASSERT_NE(bg, nullptr);
    // The copy needs a background node of its own, as a node can have only one parent.
    EXPECT_NE(bg, layer->getProtectedNode()->getChildByTag(5));
    EXPECT_EQ(bg->getColor(), ze::Color3B(9, 8, 7));
    EXPECT_EQ(bg->getContentSize(), ze::Size(300, 200));
    EXPECT_NE(dynamic_cast<QXSprite*>(copy->getChildByTag(6)), nullptr);
}

TEST_F(SpriteTest, SpriteCloneCopiesItsPicture) {
    QXSprite* s = QXSprite::create("img/a.png");
    s->setOpacity(50);
    s->setColor(ze::Color3B(1, 2, 3));
    auto* copy = dynamic_cast<QXSprite*>(s->clone(false, false));
    ASSERT_NE(copy, nullptr);
    // Both sprites show the same texture object; cloning does not load the picture a second time.
    EXPECT_EQ(copy->getTexture(), s->getTexture());
    EXPECT_EQ(copy->getContentSize(), ze::Size(40, 20));
    EXPECT_EQ(copy->getSpriteFileName(), "img/a.png");
    EXPECT_EQ(copy->getOpacity(), 50);
    EXPECT_EQ(copy->getColor(), ze::Color3B(1, 2, 3));

    QXSpriteImageView* lazyView = QXSpriteImageView::create();
    lazyView->setSpriteFileName("img/a.png");
    lazyView->loadLazySpriteTexture();
    auto* viewCopy = dynamic_cast<QXSpriteImageView*>(lazyView->clone(false, false));
    ASSERT_NE(viewCopy, nullptr);
    EXPECT_FALSE(viewCopy->isSpriteLoaded());
    // No file is named here, so this load succeeds only if the clone took over the name from the
    // unloaded view.
    viewCopy->loadSpriteTexture(false);
    EXPECT_EQ(viewCopy->getContentSize(), ze::Size(40, 20));
}

TEST_F(SpriteTest, FrameBasedSpriteReloadsItsFrame) {
    ze::Texture2D* sheet = ze::TextureCache::getInstance()->addImage("img/big.png");
    // The frame is a 30 x 20 part of the 80 x 60 sheet, so showing the whole sheet by mistake
    // would be visible in the texture rectangle.
    ze::SpriteFrameCache::getInstance()->addSpriteFrame(
        ze::SpriteFrame::createWithTexture(sheet, ze::Rect(10, 10, 30, 20)), "part");
    EXPECT_EQ(QXSprite::createWithSpriteFrameName("nothing"), nullptr);
    QXSprite* s = QXSprite::createWithSpriteFrameName("part");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isFrameBased());
    EXPECT_EQ(s->getSpriteFileName(), "part");
    s->setAnchorPoint(ze::Vec2(1, 1));
    // The sprite has to remember that "part" is a frame name, or the reload below would look for a
    // file of that name.
    s->unloadSpriteTexture();
    EXPECT_EQ(s->getTexture(), placeholder());
    s->loadSpriteTexture(true);  // frames are there at once
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTexture(), sheet);
    // The placeholder had its own texture rectangle in between, so the frame's rectangle must be
    // set again together with the texture.
    EXPECT_EQ(s->getTextureRect(), ze::Rect(10, 10, 30, 20));
    EXPECT_EQ(s->getAnchorPoint(), ze::Vec2(1, 1));
}

TEST_F(SpriteTest, ImageViewGreyStateReachesItsPicture) {
    QXSpriteImageView* v = QXSpriteImageView::create("img/btn.png");
    ASSERT_NE(v, nullptr);
    v->setGrayEnabled(true, false);
    EXPECT_EQ(v->getScale9Sprite()->getState(), ze::Scale9Sprite::State::GRAY);
    v->setDisabledSpriteSuffix("_d", nullptr);
    v->setEnabled(false, false);  // a new picture: still grey
    EXPECT_EQ(v->getSpriteFileName(), "img/btn_d.png");
    EXPECT_EQ(v->getScale9Sprite()->getState(), ze::Scale9Sprite::State::GRAY);
    // The view is still disabled at this point, so the normal state shows that grey follows
    // setGrayEnabled() and not the enabled flag.
    v->setGrayEnabled(false, false);
    EXPECT_EQ(v->getScale9Sprite()->getState(), ze::Scale9Sprite::State::NORMAL);
}

} // namespace
