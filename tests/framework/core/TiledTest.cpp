// Tiled layers and sprites, and the frame-animated sprite.
#include <set>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXTiled.h"
#include "tests/framework/core/CoreFixture.h"

namespace {

// Fixture with a tile picture, a square picture for repeating and a still picture with three
// numbered animation frames. The tests check grid positions, texture wrapping and which texture is
// showing, so the sizes below are part of the expected values.
class TiledTest : public zt::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        writePng("img/tile.png", 100, 80, ze::Color4B(10, 20, 30, 255));
        // 64 x 64 is a power of two on both sides, which OpenGL ES 2.0 requires of a texture that
        // is to repeat.
        writePng("img/pot.png", 64, 64, ze::Color4B(10, 20, 30, 255));
        // The still picture is 10 wide and the frames 11, 12 and 13, so a width of 11 or more
        // means a frame is showing. There is no star04.png on purpose.
        writePng("fx/star.png", 10, 10, ze::Color4B(255, 255, 255, 255));
        writePng("fx/star01.png", 11, 11, ze::Color4B(255, 0, 0, 255));
        writePng("fx/star02.png", 12, 12, ze::Color4B(0, 255, 0, 255));
        writePng("fx/star03.png", 13, 13, ze::Color4B(0, 0, 255, 255));
    }
};

TEST_F(TiledTest, LayerTileMakesTheGrid) {
    QXLayerTile* layer = QXLayerTile::create("img/tile.png", 0.5f, 3, 2);
    ASSERT_NE(layer, nullptr);
    // The picture is 100 x 80 and the scale 0.5, which gives tiles of 50 x 40; three columns and
    // two rows make 150 x 80.
    EXPECT_EQ(layer->getOneTileWidth(), 50.0f);
    EXPECT_EQ(layer->getOneTileHeight(), 40.0f);
    EXPECT_EQ(layer->getTileWidth(), 150.0f);
    EXPECT_EQ(layer->getTileHeight(), 80.0f);
    EXPECT_EQ(layer->getTileSpriteFileName(), "img/tile.png");
    // A set of positions, so the order in which the layer creates its tiles does not matter.
    std::set<std::pair<float, float>> cells;
    for (ze::Node* tile : layer->getTileBatch()->getChildren()) {
        EXPECT_EQ(tile->getScale(), 0.5f);
        cells.insert({tile->getPositionX(), tile->getPositionY()});
    }
    const std::set<std::pair<float, float>> expected = {{0, 0}, {50, 0}, {100, 0}, {0, 40}, {50, 40}, {100, 40}};
    EXPECT_EQ(cells, expected);
    layer->setPosition(10, 10);
    EXPECT_EQ(layer->getContentRectInWorld(), ze::Rect(10, 10, 150, 80)) << "the grid is the touch area";

    EXPECT_EQ(QXLayerTile::create("img/none-such.png", 1, 1, 1), nullptr);
}

TEST_F(TiledTest, SpriteTileRepeatsItsTexture) {
    // The rectangle is larger than the picture: 256 x 128 over 64 x 64 shows it four times across
    // and twice down.
    QXSpriteTile* s = QXSpriteTile::create("img/pot.png", ze::Rect(0, 0, 256, 128));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), ze::Size(256, 128));
    EXPECT_EQ(s->getTexture()->getTexParameters().wrapS, static_cast<GLenum>(GL_REPEAT));
    EXPECT_EQ(s->getTexture()->getTexParameters().wrapT, static_cast<GLenum>(GL_REPEAT));
}

TEST_F(TiledTest, FrameAnimationPlaysReplacesAndRestores) {
    QXSpriteAni* s = QXSpriteAni::create("fx/star.png");
    ASSERT_NE(s, nullptr);
    scene()->addChild(s);
    s->initAni("fx/star", 3, 0.1f, 1, false, 1, 2);
    ASSERT_NE(s->getAnimation(), nullptr);
    ASSERT_EQ(s->getAnimation()->getFrames().size(), 3u);
    auto* cache = ze::TextureCache::getInstance();
    // Fetched through the cache so that the textures the sprite shows can be compared by pointer.
    ze::Texture2D* frames[] = {cache->addImage("fx/star01.png"), cache->addImage("fx/star02.png"),
                               cache->addImage("fx/star03.png")};

    s->playAni(true, false, false);
    std::set<ze::Texture2D*> shown;
    // Collects the texture after each step; the 40 steps have to be long enough for the three
    // frames to appear.
    for (int i = 0; i < 40; ++i) {
        step();
        shown.insert(s->getTexture());
    }
    // Equality also rules out the still picture: from the first step on, only animation frames may
    // be showing.
    EXPECT_EQ(shown, std::set<ze::Texture2D*>(frames, frames + 3));
    EXPECT_EQ(s->getContentSize().width >= 11, true);

    s->playAni(false, false, true);  // replaces the endless one
    // A count of 2 would mean that the old animation still runs next to the new one and both set
    // the texture.
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    // With true, stopping also puts back the picture the sprite was created with.
    s->stopAni(true);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(s->getTexture(), cache->addImage("fx/star.png"));

    ze::LogCapture log;
    // Asks for four frames where three files exist: the animation is still made from those found,
    // and the gap is logged.
    s->initAni("fx/star", 4, 0.1f, 1, true, 1, 2);
    EXPECT_EQ(s->getAnimation()->getFrames().size(), 3u) << "the missing fourth file is left out";
    EXPECT_TRUE(log.contains("QXUtils: initAni: cannot load fx/star04.png"));
}

} // namespace
