// Labels: TrueType with outline and shadow, the system font, bitmap fonts,
// line breaking and alignment, bad fonts.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempDir.h"

using namespace ze;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A bitmap font whose glyphs are solid blocks: "A" 6 wide, "B" 4 wide, space 3.
class LabelTest : public zt::RenderFixture {
protected:
    void SetUp() override {
        zt::RenderFixture::SetUp();
        FileUtils::getInstance()->setSearchPaths({dir_.path()});
        dir_.write("fonts/blocks.fnt",
                   "info face=\"blocks\" size=10\n"
                   "common lineHeight=10 base=8 scaleW=32 scaleH=16 pages=1\n"
                   "page id=0 file=\"blocks.png\"\n"
                   "chars count=3\n"
                   "char id=65 x=0 y=0 width=6 height=8 xoffset=0 yoffset=1 xadvance=7 page=0\n"
                   "char id=66 x=8 y=0 width=4 height=8 xoffset=0 yoffset=1 xadvance=5 page=0\n"
                   "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0\n"
                   "kernings count=1\n"
                   "kerning first=65 second=66 amount=-1\n");
        Image* page = zt::solidImage(32, 16, Color4B(255, 255, 255, 255));
        ASSERT_TRUE(page->saveToFile(dir_.file("fonts/blocks.png")));
    }
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths({});
        zt::RenderFixture::TearDown();
    }
    zt::TempDir dir_;
};

} // namespace

TEST_F(LabelTest, BreaksOnlyAtSpacesAndMeasuresTheBlock) {
    // Widths: "A" 7, "AB" 7 - 1 + 5 = 11, "AAA" 21, space 3.
    struct Case {
        const char* text;
        float maxWidth;
        int lines;
        Size content;
    } cases[] = {
        {"AB", 0, 1, Size(11, 10)},
        {"AB AB", 0, 1, Size(25, 10)},
        {"AB AB", 20, 2, Size(11, 20)},
        {"AB\nA", 0, 2, Size(11, 20)},
        {"AAA AB", 15, 2, Size(21, 20)},  // the long word stays whole on its line
        {"A A A A", 17, 2, Size(17, 20)},
        {"", 0, 1, Size(0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* l = Label::createWithBMFont("fonts/blocks.fnt", c.text, TextHAlignment::LEFT, c.maxWidth);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getStringNumLines(), c.lines);
        EXPECT_EQ(l->getContentSize(), c.content);
    }
    Label* boxed = Label::createWithBMFont("fonts/blocks.fnt", "AB AB AB");
    boxed->setDimensions(30, 40);
    EXPECT_EQ(boxed->getContentSize(), Size(30, 40));
    EXPECT_EQ(boxed->getStringNumLines(), 2);
    EXPECT_EQ(boxed->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(LabelTest, BitmapLabelsDrawOneBatchedQuadPerGlyphInTheNodeColour) {
    Label* l = Label::createWithBMFont("fonts/blocks.fnt", "AB\nBA", TextHAlignment::RIGHT);
    ASSERT_NE(l, nullptr);
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(4, 4);
    l->setColor(Color3B(255, 0, 0));
    Renderer::getInstance()->resetStats();
    Image* img = zt::drawNodes({l}, 32, 32);
    EXPECT_EQ(Renderer::getInstance()->getStats().drawCalls, 1u);
    EXPECT_EQ(Renderer::getInstance()->getStats().vertices, 16u);
    EXPECT_TRUE(zt::matchesGolden(img, "label_bitmap", 2, 0));
    // Top line "AB": A from x 4 to 10, its top one pixel under the line top (24 - 1).
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 5, 32 - 22), Color4B(255, 0, 0, 255)));
}

TEST_F(LabelTest, TrueTypeWithOutlineShadowAndAlignment) {
    Label* plain = Label::createWithTTF("Zoo @", kFont, 16);
    ASSERT_NE(plain, nullptr);
    EXPECT_NEAR(plain->getLineHeight(), 19, 1.5);
    EXPECT_GT(plain->getContentSize().width, 30);
    plain->setPosition(32, 52);
    plain->setTextColor(Color4B(255, 255, 0, 255));
    Label* fancy = Label::createWithTTF("Hi", kFont, 20, Size(60, 30), TextHAlignment::CENTER,
                                        TextVAlignment::CENTER);
    fancy->setPosition(32, 20);
    fancy->enableOutline(Color4B(0, 0, 255, 255), 2);
    fancy->enableShadow(Color4B(255, 0, 0, 255), Size(2, -2));
    EXPECT_EQ(fancy->getContentSize(), Size(60, 30));
    Image* img = zt::drawNodes({plain, fancy}, 64, 64, Color4F(0.2f, 0.2f, 0.2f, 1));
    EXPECT_TRUE(zt::matchesGolden(img, "label_truetype", 8, 12));
    // The outline lies under the fill: blue around, white inside.
    int blue = 0, white = 0, red = 0;
    for (int y = 30; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            Color4B c = zt::pixelAt(img, x, y);
            if (c.b > 200 && c.r < 60) ++blue;
            if (c.r > 240 && c.g > 240 && c.b > 240) ++white;
            if (c.r > 200 && c.g < 60 && c.b < 60) ++red;
        }
    EXPECT_GT(blue, 20);
    EXPECT_GT(white, 10);
    EXPECT_GT(red, 3);
    // Changing the file keeps the other settings.
    EXPECT_FALSE(fancy->setTTFFontFile("missing.ttf"));
    EXPECT_EQ(fancy->getTTFFontFile(), kFont);
    EXPECT_EQ(fancy->getContentSize(), Size(60, 30));
}

TEST_F(LabelTest, SystemFontAndBadFonts) {
    Label* sys = Label::createWithSystemFont("menu", "Arial", 12);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->getKind(), Label::Kind::SystemFont);
    EXPECT_EQ(sys->getTTFFontFile(), RenderSystem::getSystemFontFile());
    Label* named = Label::createWithSystemFont("menu", kFont, 12);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getTTFFontFile(), kFont);

    dir_.write("fonts/nopage.fnt", "common lineHeight=10 base=8\npage id=0 file=\"gone.png\"\n"
                                   "char id=65 x=0 y=0 width=6 height=8 xadvance=7 page=0\n");
    dir_.write("fonts/badpage.fnt", "common lineHeight=10 base=8\npage id=0 file=\"blocks.png\"\n"
                                    "char id=65 x=0 y=0 width=6 height=8 xadvance=7 page=3\n");
    dir_.write("fonts/garbage.fnt", "this is not a font\n");
    dir_.write("fonts/notttf.ttf", "not a font either");
    for (const char* fnt : {"fonts/nopage.fnt", "fonts/badpage.fnt", "fonts/garbage.fnt", "fonts/missing.fnt"}) {
        LogCapture log;
        EXPECT_EQ(Label::createWithBMFont(fnt, "A"), nullptr) << fnt;
        EXPECT_TRUE(log.contains("cannot be loaded")) << fnt;
    }
    LogCapture log;
    EXPECT_EQ(Label::createWithTTF("x", "fonts/notttf.ttf", 12), nullptr);
    EXPECT_EQ(Label::createWithTTF("x", "fonts/none.ttf", 12), nullptr);
    // Missing glyphs are skipped with one log line for the label.
    LogCapture glyphs;
    Label* l = Label::createWithBMFont("fonts/blocks.fnt", "AxAyz");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize().width, 14);
    l->setString("qq");
    int lines = 0;
    for (const auto& line : glyphs.lines())
        if (line.find("missing") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

// Label textures are held to the largest side the driver takes and to the
// pixels of a 4096 x 4096 square: a huge font size, box or outline is refused
// with a log line before any pixels are made.
TEST_F(LabelTest, TexturesBeyondTheLargestTextureSideAreRefused) {
    const int limit = Texture2D::maxSize();
    ASSERT_GT(limit, 0);
    {
        LogCapture log;
        EXPECT_EQ(Label::createWithTTF("Zoo", kFont, 100000), nullptr);
        EXPECT_EQ(Label::createWithSystemFont("Zoo", "", 3e38f), nullptr);
        EXPECT_TRUE(log.contains("beyond the largest texture side"));
    }
    Label* l = Label::createWithTTF("Zoo", kFont, 12);
    ASSERT_NE(l, nullptr);
    {
        LogCapture log;
        l->setFontSize(static_cast<float>(limit) * 2);
        EXPECT_EQ(l->getFontSize(), 12);
        EXPECT_TRUE(log.contains("beyond the largest texture side"));
    }
    ASSERT_NE(l->getTexture(), nullptr);
    struct Case {
        const char* label;
        std::function<void(Label*)> change;
    } cases[] = {
        {"box wider than the limit", [&](Label* x) { x->setDimensions(static_cast<float>(limit), 20); }},
        {"box of a huge height", [](Label* x) { x->setDimensions(40, 1e30f); }},
        {"outline of a huge size", [](Label* x) { x->enableOutline(Color4B(0, 0, 255, 255), INT_MAX); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Label* big = Label::createWithTTF("Zoo", kFont, 12);
        ASSERT_NE(big, nullptr);
        c.change(big);
        LogCapture log;
        EXPECT_EQ(big->getTexture(), nullptr);
        EXPECT_TRUE(log.contains("beyond the largest side"));
        zt::drawNodes({big}, 8, 8);  // draws nothing
    }
    // Within the side limit, the area: a 4096 x 4096 box (4098 x 4098 with its
    // padding) is refused, one of 4000 x 4000 made.
    Label* wide = Label::createWithTTF("Zoo", kFont, 12, Size(4096, 4096));
    ASSERT_NE(wide, nullptr);
    {
        LogCapture log;
        EXPECT_EQ(wide->getTexture(), nullptr);
        EXPECT_TRUE(log.contains("pixels a label may have"));
    }
    wide->setDimensions(4000, 4000);
    Texture2D* made = wide->getTexture();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPixelsWide(), 4002);
}
