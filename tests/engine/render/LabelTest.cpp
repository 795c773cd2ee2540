// Labels: TrueType with outline and shadow, the system font, bitmap fonts,
// line breaking and alignment, bad fonts; TrueType labels batched through the
// shared glyph pages, pages filling up, a new GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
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

// Pixels whose channels differ by more than the tolerance (every pixel when
// the sizes differ).
int differingPixels(const Image* a, const Image* b, int tolerance = 0) {
    if (a->getWidth() != b->getWidth() || a->getHeight() != b->getHeight()) return a->getWidth() * a->getHeight();
    int bad = 0;
    for (int y = 0; y < a->getHeight(); ++y)
        for (int x = 0; x < a->getWidth(); ++x)
            if (!zt::colorNear(zt::pixelAt(a, x, y), zt::pixelAt(b, x, y), tolerance)) ++bad;
    return bad;
}

// The brightest pixel of a rectangle (by the sum of its channels).
Color4B brightestIn(const Image* img, int x0, int y0, int x1, int y1) {
    Color4B best(0, 0, 0, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color4B c = zt::pixelAt(img, x, y);
            if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
        }
    return best;
}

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

// The text is laid out when first needed after a change: whichever reading of
// the layout comes first after a setter sees the new text, and a size set from
// outside after a setter stays.
TEST_F(LabelTest, EveryReadingAfterAChangeSeesTheNewLayout) {
    struct Case {
        const char* reading;
        std::function<void(Label*)> check;  // on "AAA" (21 x 10) after "AB" (11 x 10) was read
    } cases[] = {
        {"anchor in points", [](Label* l) { EXPECT_EQ(l->getAnchorPointInPoints(), Vec2(10.5f, 5)); }},
        {"bounding box", [](Label* l) { EXPECT_EQ(l->getBoundingBox(), Rect(-10.5f, -5, 21, 10)); }},
        {"transform", [](Label* l) { EXPECT_FLOAT_EQ(l->getNodeToParentTransform().m[12], -10.5f); }},
        {"node space", [](Label* l) { EXPECT_EQ(l->convertToNodeSpace(Vec2(0, 0)), Vec2(10.5f, 5)); }},
        {"lines", [](Label* l) {
             l->setMaxLineWidth(10);
             EXPECT_EQ(l->getStringNumLines(), 1);
             l->setString("A A");
             EXPECT_EQ(l->getStringNumLines(), 2);
         }},
        {"size set after", [](Label* l) {
             l->setContentSize(Size(50, 60));
             EXPECT_EQ(l->getContentSize(), Size(50, 60));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        Label* l = Label::createWithBMFont("fonts/blocks.fnt", "AB");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getContentSize(), Size(11, 10));
        l->setString("AAA");
        c.check(l);
    }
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

// A label's area is held to the largest side the driver takes and to the
// pixels of a 4096 x 4096 square: a huge font size, box or outline is refused
// with a log line before any glyph is placed.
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
    ASSERT_NE(wide->getTexture(), nullptr);
    Renderer::getInstance()->resetStats();
    zt::drawNodes({wide}, 8, 8);
    EXPECT_EQ(Renderer::getInstance()->getStats().vertices, 12u);  // "Z", "o", "o"
}

// Labels of one font, size and outline width draw from the same glyph pages
// with their colours in the vertices: however many, in whatever colours and
// opacities, one draw call; outlined ones (with shadows) another.
TEST_F(LabelTest, LabelsOfOneFontAndSizeBatchWhateverTheirColours) {
    const Color4B colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};
    std::vector<Label*> plain, outlined;
    for (int i = 0; i < 12; ++i) {
        Label* l = Label::createWithTTF("Zoo " + std::to_string(i), kFont, 14);
        ASSERT_NE(l, nullptr);
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(static_cast<float>(4 + (i % 4) * 60), static_cast<float>(4 + (i / 4) * 20));
        l->setTextColor(colours[i % 4]);
        if (i == 2) l->setOpacity(128);
        plain.push_back(l);
        Label* o = Label::createWithTTF("Hi " + std::to_string(i), kFont, 14);
        o->setAnchorPoint(Vec2(0, 0));
        o->setPosition(static_cast<float>(4 + (i % 4) * 60), static_cast<float>(70 + (i / 4) * 20));
        o->enableOutline(Color4B(255, 255, 255, 255), 2);
        o->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2));
        o->setTextColor(colours[i % 4]);
        outlined.push_back(o);
    }
    // Children in order: the plain labels, then the outlined ones.
    Renderer* r = Renderer::getInstance();
    Node* root = Node::create();
    for (Label* l : plain) root->addChild(l);
    r->resetStats();
    zt::drawNodes({root}, 256, 128);
    EXPECT_EQ(r->getStats().drawCalls, 1u);
    for (Label* o : outlined) root->addChild(o);
    r->resetStats();
    Image* img = zt::drawNodes({root}, 256, 128);
    EXPECT_EQ(r->getStats().drawCalls, 2u);
    // Each label in its own colour: red, green, blue at half opacity, yellow at
    // half alpha; over black.
    auto label = [&](int i) {
        int x = 4 + (i % 4) * 60, bottom = 128 - 4 - (i / 4) * 20;
        return brightestIn(img, x, bottom - 16, x + 56, bottom);
    };
    EXPECT_TRUE(zt::colorNear(label(0), Color4B(255, 0, 0, 255), 8));
    EXPECT_TRUE(zt::colorNear(label(1), Color4B(0, 255, 0, 255), 8));
    EXPECT_TRUE(zt::colorNear(label(2), Color4B(0, 0, 128, 255), 8));
    EXPECT_TRUE(zt::colorNear(label(3), Color4B(128, 128, 0, 255), 8));
    // An outlined one: its fill colour inside a white outline.
    Color4B outlinedRed = brightestIn(img, 4, 128 - 70 - 18, 60, 128 - 70);
    EXPECT_TRUE(zt::colorNear(outlinedRed, Color4B(255, 255, 255, 255), 8));
    int red = 0;
    for (int y = 128 - 70 - 18; y < 128 - 70; ++y)
        for (int x = 4; x < 60; ++x) {
            Color4B c = zt::pixelAt(img, x, y);
            if (c.r > 200 && c.g < 60 && c.b < 60) ++red;
        }
    EXPECT_GT(red, 3);
}

// Glyph by glyph, the outline under a translucent fill and the overlapping
// outlines of neighbouring glyphs would show through each other: an outlined
// label that is translucent as a whole draws as one picture, as an opaque one
// does faded. Back at full opacity it batches through the pages again.
TEST_F(LabelTest, TranslucentOutlinedLabelsDrawAsOnePicture) {
    struct Case {
        const char* label;
        uint8_t opacity;
        Color4B outline, shadow;
        Color4F clear;
        std::function<void(const Image*)> check;
    } cases[] = {
        {"half opacity: the fill shows none of the outline under it", 128, Color4B(255, 255, 255, 255),
         Color4B(0, 0, 0, 0), Color4F(0, 0, 0, 1),
         [](const Image* img) {
             Color4B reddest(0, 0, 0, 0);
             for (int y = 0; y < img->getHeight(); ++y)
                 for (int x = 0; x < img->getWidth(); ++x) {
                     Color4B c = zt::pixelAt(img, x, y);
                     if (c.r - c.g > reddest.r - reddest.g) reddest = c;
                 }
             EXPECT_TRUE(zt::colorNear(reddest, Color4B(128, 0, 0, 255), 3));
         }},
        {"translucent outline: overlapping outlines count once", 255, Color4B(255, 255, 255, 128),
         Color4B(0, 0, 0, 0), Color4F(0, 0, 0, 1),
         [](const Image* img) {
             int overlit = 0;
             for (int y = 0; y < img->getHeight(); ++y)
                 for (int x = 0; x < img->getWidth(); ++x) {
                     Color4B c = zt::pixelAt(img, x, y);
                     if (c.g > 131) ++overlit;  // brighter than the outline at full coverage
                 }
             EXPECT_EQ(overlit, 0);
         }},
        {"translucent shadow of the outlined text counts once", 255, Color4B(255, 255, 255, 255),
         Color4B(0, 0, 0, 128), Color4F(0.5f, 0.5f, 0.5f, 1),
         [](const Image* img) {
             int darkest = 255;  // of the grey pixels (the red fill aside)
             for (int y = 0; y < img->getHeight(); ++y)
                 for (int x = 0; x < img->getWidth(); ++x) {
                     Color4B c = zt::pixelAt(img, x, y);
                     if (std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8) darkest = std::min<int>(darkest, c.g);
                 }
             EXPECT_GE(darkest, 61);  // half the grey background, not a quarter
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Label* l = Label::createWithTTF("AVAWAX", kFont, 24);
        ASSERT_NE(l, nullptr);
        l->setPosition(64, 32);
        l->setTextColor(Color4B(255, 0, 0, 255));
        l->enableOutline(c.outline, 4);
        if (c.shadow.a) l->enableShadow(c.shadow, Size(3, -3));
        l->setOpacity(c.opacity);
        c.check(zt::drawNodes({l}, 128, 64, c.clear));
    }
    // Faded in again: one batch with another label of the font.
    Label* a = Label::createWithTTF("one", kFont, 24);
    Label* b = Label::createWithTTF("two", kFont, 24);
    for (Label* l : {a, b}) l->enableOutline(Color4B(255, 255, 255, 255), 4);
    a->setOpacity(128);
    zt::drawNodes({a, b}, 128, 64);
    a->setOpacity(255);
    Renderer::getInstance()->resetStats();
    zt::drawNodes({a, b}, 128, 64);
    EXPECT_EQ(Renderer::getInstance()->getStats().drawCalls, 1u);
}

namespace {
struct PageSideLimit {
    explicit PageSideLimit(int side) { GlyphAtlas::setMaxPageSide(side); }
    ~PageSideLimit() { GlyphAtlas::setMaxPageSide(0); }
};
} // namespace

// With pages of 64 x 64 the letters need several: each page is a draw call and
// the text looks as it does on one large page. A page no label holds is
// cleared for the next glyphs; one that a label holds keeps its glyphs (new
// glyphs go to a new page). A glyph larger than a page is left out with a log
// line.
TEST_F(LabelTest, GlyphPagesFillUpAndAreFilledAgainOnceNoLabelHoldsThem) {
    // Glyphs no larger than capitals, and fewer of them.
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", lower = "acemnorsuvwxz0123456789";
    auto make = [](const std::string& text) {
        Label* l = Label::createWithTTF(text, kFont, 16);
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(2, 2);
        return l;
    };
    auto draw = [](Label* l) { return RefPtr<Image>(zt::drawNodes({l}, 320, 24)); };
    RefPtr<Image> upperRef, lowerRef;
    {
        AutoreleasePool scope;
        upperRef = draw(make(upper));
        lowerRef = draw(make(lower));
    }
    PageSideLimit limit(64);
    std::shared_ptr<GlyphAtlas> atlas = GlyphAtlas::get(TrueTypeFont::get(kFont, 16), 0);
    ASSERT_EQ(atlas->getPageCount(), 0u);  // the atlas of the labels above went with them
    Renderer* r = Renderer::getInstance();
    size_t pagesOfUpper = 0;
    {
        AutoreleasePool scope;
        r->resetStats();
        RefPtr<Image> img = draw(make(upper));
        pagesOfUpper = atlas->getPageCount();
        EXPECT_EQ(atlas->getPageSide(), 64);
        EXPECT_GT(pagesOfUpper, 1u);
        EXPECT_EQ(r->getStats().drawCalls, pagesOfUpper);
        EXPECT_EQ(differingPixels(img.get(), upperRef.get()), 0);
    }
    // The upper-case label is gone: its pages are cleared for the others.
    Label* kept = make(lower);
    EXPECT_EQ(differingPixels(draw(kept).get(), lowerRef.get()), 0);
    EXPECT_EQ(atlas->getPageCount(), pagesOfUpper);
    // The pages the kept label holds stay as they are.
    Label* again = make(upper);
    EXPECT_EQ(differingPixels(draw(again).get(), upperRef.get()), 0);
    EXPECT_GT(atlas->getPageCount(), pagesOfUpper);
    EXPECT_EQ(differingPixels(draw(kept).get(), lowerRef.get()), 0);

    LogCapture log;
    Label* huge = Label::createWithTTF("W", kFont, 100);
    ASSERT_NE(huge, nullptr);
    r->resetStats();
    zt::drawNodes({huge}, 64, 64);
    EXPECT_EQ(r->getStats().drawCalls, 0u);
    EXPECT_TRUE(log.contains("larger than a glyph page"));
}

// Coming back to the foreground may bring a new GL context: the glyph pages of
// the old one are gone, and labels place their glyphs again on new ones.
TEST_F(LabelTest, GlyphsArePlacedAgainOnANewContext) {
    RefPtr<Label> l = Label::createWithTTF("Zoo!", kFont, 20);
    ASSERT_NE(l, nullptr);
    l->enableOutline(Color4B(0, 0, 255, 255), 2);
    l->enableShadow(Color4B(255, 0, 0, 255), Size(2, -2));
    l->setPosition(32, 32);
    RefPtr<Image> before = zt::drawNodes({l.get()}, 64, 64);
    RenderSystem::shutdown();
    startRendering(64, 64);
    RefPtr<Image> after = zt::drawNodes({l.get()}, 64, 64);
    EXPECT_EQ(differingPixels(after.get(), before.get()), 0);
    EXPECT_GT(brightestIn(after.get(), 0, 0, 64, 64).b, 200);
}
