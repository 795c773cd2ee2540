// Screen captures at design and frame size, sprite batch nodes, tile maps.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/TMXTiledMap.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"

using namespace ze;

namespace {

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

class CaptureAndMapTest : public zt::RenderFixture {
protected:
    // The temporary folder is the only search path, so tests can load "quad.png" by its bare name.
    // The manual clock keeps stepped frames independent of real time.
    void SetUp() override {
        zt::RenderFixture::SetUp();
        zt::resetSceneSingletons();
        installClock(&clock_);
        FileUtils::getInstance()->setSearchPaths({dir_.path()});
        ASSERT_TRUE(zt::quadrantImage(16, 16)->saveToFile(dir_.file("quad.png")));
    }
    // The clock is uninstalled before the fixture is destroyed, since clock_ is a member and the
    // installed pointer would otherwise dangle.
    void TearDown() override {
        zt::resetSceneSingletons();
        installClock(nullptr);
        FileUtils::getInstance()->setSearchPaths({});
        zt::RenderFixture::TearDown();
    }
    ManualClock clock_;
    zt::TempDir dir_;
};

// Encodes three bytes as four characters and pads a short last group. The single byte 0x01 gives v
// = 0x010000, hence indices 0 and 16 and the text "AQ=="; empty input gives empty text.
std::string base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // The cast to an unsigned byte stops values from 0x80 up being sign-extended. That keeps v
        // within 24 bits, so v >> 18 is at most 63 and needs no mask.
        unsigned v = uint8_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= uint8_t(in[i + 2]);
        out += k[v >> 18];
        out += k[(v >> 12) & 63];
        out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? k[v & 63] : '=';
    }
    return out;
}

} // namespace

TEST_F(CaptureAndMapTest, CapturesCoverTheVisibleAreaAtDesignAndFrameSize) {
    // Design 64 x 32 over a 128 x 80 frame: scale 2.5, visible 51.2 x 32 from x 6.4.
    startRendering(128, 80);
    RenderSystem::attachToDirector();
    Director* d = Director::getInstance();
    d->setFrameSize(128, 80);
    // The larger ratio wins: 128 / 64 is 2 and 80 / 32 is 2.5. The height then fits exactly, the
    // width shows 128 / 2.5 = 51.2 units, and (64 - 51.2) / 2 = 6.4 units are cut off on each
    // side.
    d->setDesignResolutionSize(64, 32);
    ASSERT_FLOAT_EQ(d->getScaleX(), 2.5f);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 64, 32));
    Sprite* s = Sprite::create("quad.png");
    ASSERT_NE(s, nullptr);
    s->setPosition(20, 16);
    scene->addChild(s);
    d->runWithScene(scene);
    d->stepFrame();
    // Read before any capture, so it can serve as the reference for the frame-size capture and for
    // the frame drawn afterwards.
    Image* screen = RenderSystem::readScreen();
    ASSERT_NE(screen, nullptr);

    // Kept to prove that capturing leaves the scene's own placement as it was.
    Vec2 keepPos = scene->getPosition(), keepAnchor = scene->getAnchorPoint();
    Image* design = captureNode(scene);
    ASSERT_NE(design, nullptr);
    // The visible 51.2 units become 51 whole pixels at design size.
    EXPECT_EQ(design->getWidth(), 51);
    EXPECT_EQ(design->getHeight(), 32);
    EXPECT_TRUE(design->hasPremultipliedAlpha());
    // The sprite's red quadrant: design x 12..20, y 16..24 -> image x 5.6.., row 8..16.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(design, 8, 12), kRed, 0));
    // Image x 40 is design x 46.4, well past the sprite's right edge at 28, so the blue layer
    // shows here and not the sprite's blue quadrant.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(design, 40, 20), kBlue, 0));
    // The empty rectangle stands for the whole visible area, and true asks for frame size: 51.2 x
    // 2.5 = 128 by 32 x 2.5 = 80.
    Image* frame = captureNode(scene, Rect(), true);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), 128);
    EXPECT_EQ(frame->getHeight(), 80);
    // The frame-size capture shows what the screen shows.
    int differing = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 128; ++x)
            if (!zt::colorNear(zt::pixelAt(frame, x, y), zt::pixelAt(screen, x, y), 2)) ++differing;
    // On top of the tolerance of 2 given to each pixel, two of the 10240 pixels may differ.
    EXPECT_LE(differing, 2);
    EXPECT_EQ(scene->getPosition(), keepPos);
    EXPECT_EQ(scene->getAnchorPoint(), keepAnchor);
    EXPECT_EQ(scene->getScaleX(), 1.0f);
    // The next frame still draws the scene where it was.
    d->stepFrame();
    Image* again = RenderSystem::readScreen();
    // Compared byte for byte: the same scene is drawn the same way twice, so any difference would
    // come from the captures in between.
    EXPECT_EQ(0, std::memcmp(again->getData(), screen->getData(), screen->getDataLen()));
}

TEST_F(CaptureAndMapTest, SpriteBatchNodeDrawsItsChildrenInOneCall) {
    SpriteBatchNode* batch = SpriteBatchNode::create("quad.png", 10);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getCapacity(), 10);
    // Twelve children exceed the capacity of 10, which shows that the capacity is no upper limit.
    // They differ in position and rotation but share the batch's texture, so one draw call still
    // suffices.
    for (int i = 0; i < 12; ++i) {
        Sprite* s = Sprite::createWithTexture(batch->getTexture(), Rect(0, 0, 8, 8));
        s->setPosition(static_cast<float>(4 + i * 5), 8);
        s->setRotation(static_cast<float>(i * 10));
        batch->addChild(s);
    }
    // Cleared just before drawing so that the count covers this draw alone.
    Renderer::getInstance()->resetStats();
    zt::drawNodes({batch});
    EXPECT_EQ(Renderer::getInstance()->getStats().drawCalls, 1u);
    LogCapture log;
    RefPtr<Texture2D> other = zt::solidTexture(2, 2, kWhite);
    // A child with a foreign texture is reported but still added, and it costs a draw call of its
    // own: one for the twelve and one for this sprite.
    batch->addChild(Sprite::createWithTexture(other.get()));
    EXPECT_TRUE(log.contains("another texture"));
    Renderer::getInstance()->resetStats();
    zt::drawNodes({batch});
    EXPECT_EQ(Renderer::getInstance()->getStats().drawCalls, 2u);
    EXPECT_EQ(SpriteBatchNode::create("missing.png"), nullptr);
}

TEST_F(CaptureAndMapTest, OrthogonalTileMapsWithCsvAndCompressedLayers) {
    // quad.png as a tileset of four 8 x 8 tiles: gid 1 red, 2 green, 3 blue, 4 white.
    std::string raw;
    // Cells run row by row from the top left, so this layer is white and blue above red and green.
    // The high bit is a flip flag and not part of the tile number.
    const uint32_t gids[4] = {4, 3, 0x80000001u /* red flipped */, 2};
    // The bytes of each gid go out lowest first, whatever the byte order of the machine: 4 becomes
    // 04 00 00 00, and the four cells make 16 bytes.
    for (uint32_t g : gids)
        for (int b = 0; b < 4; ++b) raw.push_back(static_cast<char>((g >> (8 * b)) & 0xff));
    // The buffer starts at the worst-case size. compress takes that size in n and puts the real
    // length there; without the resize, unused zero bytes would be encoded after the stream.
    std::string packed(compressBound(raw.size()), '\0');
    uLongf n = packed.size();
    compress(reinterpret_cast<Bytef*>(&packed[0]), &n, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(n);
    // The image path is relative to the tileset file in "maps", so "../quad.png" leads back to the
    // picture written by SetUp.
    dir_.write("maps/tiles.tsx", "<?xml version=\"1.0\"?><tileset name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
                                 "<image source=\"../quad.png\" width=\"16\" height=\"16\"/></tileset>");
    dir_.write("maps/m.tmx",
               "<?xml version=\"1.0\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"2\""
               " tilewidth=\"8\" tileheight=\"8\">"
               "<tileset firstgid=\"1\" source=\"tiles.tsx\"/>"
               "<layer name=\"ground\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,2,\n3,0</data></layer>"
               "<layer name=\"top\" width=\"2\" height=\"2\"><data encoding=\"base64\" compression=\"zlib\">" +
                   base64(packed) + "</data></layer></map>");
    TMXTiledMap* map = TMXTiledMap::create("maps/m.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getContentSize(), Size(16, 16));
    EXPECT_EQ(map->getMapSize(), Size(2, 2));
    TMXLayer* ground = map->getLayer("ground");
    TMXLayer* top = map->getLayer("top");
    ASSERT_TRUE(ground && top);
    EXPECT_EQ(ground->getTileGIDAt(Vec2(1, 0)), 2u);
    // Tile rows count down from the top, so (0, 1) is the third cell, 0x80000001. The answer is 1
    // because the flip flag is stripped.
    EXPECT_EQ(top->getTileGIDAt(Vec2(0, 1)), 1u);
    EXPECT_EQ(map->getLayer("none"), nullptr);
    top->setVisible(false);
    Image* img = zt::drawNodes({map}, 16, 16);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 2, 2), kRed, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 12, 2), kGreen, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 2, 12), kBlue, 0));
    // The ground layer has gid 0 here, an empty cell, so the black background shows through.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 12, 12), Color4B(0, 0, 0, 255), 0));
    top->setVisible(true);
    img = zt::drawNodes({map}, 16, 16);
    // The later layer covers the earlier one: gid 4 paints white over the red tile, and gid 2
    // fills the cell that the ground left empty.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 2, 2), kWhite, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 12, 12), kGreen, 0));

    dir_.write("maps/bad.tmx", "<map orientation=\"orthogonal\" width=\"2\"");
    dir_.write("maps/iso.tmx", "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>");
    // Two gids for a layer of four cells: a layer that is too short fails the whole map and is not
    // padded.
    dir_.write("maps/short.tmx", "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">"
                                 "<tileset firstgid=\"1\" source=\"tiles.tsx\"/>"
                                 "<layer name=\"l\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,2</data></layer></map>");
    dir_.write("maps/noimage.tmx", "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
                                   "<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\"><image source=\"gone.png\"/>"
                                   "</tileset></map>");
    // The last name was never written, which covers a missing map file. Each round has its own log
    // capture, so a message about one map cannot pass for the next.
    for (const char* bad : {"maps/bad.tmx", "maps/iso.tmx", "maps/short.tmx", "maps/noimage.tmx", "maps/none.tmx"}) {
        LogCapture log;
        EXPECT_EQ(TMXTiledMap::create(bad), nullptr) << bad;
        EXPECT_FALSE(log.lines().empty()) << bad;
    }
}
