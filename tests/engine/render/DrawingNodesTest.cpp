// Nine-slice sprites, draw nodes and progress timers.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/DrawNode.h"
#include "engine/render/Image.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace ze;

namespace {

// Draws small scenes into an image with zt::drawNodes and compares chosen pixels, and in places a
// stored golden picture, with expected colours. The nine-slice tests cut sprites from a ninePatch
// texture whose colours tell corner, edge and centre apart, so a probe shows which slice reached a
// pixel. Node positions count y from the bottom while pixelAt takes rows from the top, so in an
// image 64 pixels high a point at y lies near row 64 - y. Draw nodes and progress timers are
// checked as flat colours against the black background.
const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kBlack(0, 0, 0, 255),
    kWhite(255, 255, 255, 255);

// A square nine-patch of cap + mid + cap texels a side: blue corners, red
// edges, green centre. Crisp (nearest) unless asked for linear filtering.
Texture2D* ninePatch(int cap = 4, int mid = 4, bool crisp = true) {
    int n = cap * 2 + mid;
    Image* img = zt::solidImage(n, n, kGreen);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // With cap 4 and mid 4, indices 0..3 and 8..11 are edge and 4..7 are middle. Edge on
            // both axes gives a corner, on one axis an edge strip, on neither the centre.
            bool edgeX = x < cap || x >= cap + mid, edgeY = y < cap || y >= cap + mid;
            Color4B c = edgeX && edgeY ? kBlue : (edgeX || edgeY) ? kRed : kGreen;
            uint8_t* p = img->getData() + (y * n + x) * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    Texture2D* t = Texture2D::createWithImage(img);
    if (crisp) t->setAliasTexParameters();  // crisp slice borders for the probes
    return t;
}

using DrawingNodesTest = zt::RenderFixture;

} // namespace

TEST_F(DrawingNodesTest, NineSliceKeepsCornersAndStretchesTheRest) {
    RefPtr<Texture2D> tex = ninePatch();
    SpriteFrame* frame = SpriteFrame::createWithTexture(tex.get(), Rect(0, 0, 12, 12));
    // The rectangle is the centre slice within the frame: it starts 4 texels in and is 4 wide,
    // which leaves 12 - 4 - 4 = 4 for the far cap.
    Scale9Sprite* sliced = Scale9Sprite::createWithSpriteFrame(frame, Rect(4, 4, 4, 4));
    ASSERT_NE(sliced, nullptr);
    EXPECT_EQ(sliced->getContentSize(), Size(12, 12));
    EXPECT_EQ(sliced->getOriginalSize(), Size(12, 12));
    sliced->setAnchorPoint(Vec2(0, 0));
    // The caps keep their 4 pixels, so the middle takes the rest: 40 - 8 = 32 across and 24 - 8 =
    // 16 up.
    sliced->setContentSize(Size(40, 24));
    // The sprite's top is at 38 + 24 = 62 from the bottom, which is row 64 - 62 = 2 of the image.
    sliced->setPosition(2, 38);
    Scale9Sprite* thirds = Scale9Sprite::createWithSpriteFrame(frame);  // zero insets: middle thirds
    thirds->setAnchorPoint(Vec2(0, 0));
    thirds->setPreferredSize(Size(24, 24));
    thirds->setPosition(2, 2);
    Scale9Sprite* stretched = Scale9Sprite::createWithSpriteFrame(frame, Rect(4, 4, 4, 4));
    // Without slicing the whole frame scales evenly, here by 24 / 12 = 2.
    stretched->setScale9Enabled(false);
    stretched->setAnchorPoint(Vec2(0, 0));
    stretched->setContentSize(Size(24, 24));
    // This puts the sprite on columns 30..53 and rows 38..61. The probe at (37, 45) is then 7
    // pixels in from both sides: still corner when the caps double to 8, but centre green if
    // slicing were on.
    stretched->setPosition(30, 2);
    Image* img = zt::drawNodes({sliced, thirds, stretched});
    // Upright rows: the sliced sprite covers rows 2..25, columns 2..41.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 3, 3), kBlue, 0));     // corner stays 4 x 4
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 5, 5), kBlue, 0));
    // Column 7 is 5 pixels into the sprite, just past the 4-pixel cap, and row 3 is still inside
    // the top cap.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 7, 3), kRed, 0));      // top edge stretched
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 20, 14), kGreen, 0));  // centre
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 40, 24), kBlue, 0));
    // Stretched whole: its corners grow to 8 x 8.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 37, 45), kBlue, 0));
    EXPECT_TRUE(zt::matchesGolden(img, "nine_slice", 2, 4));

    // The grey state: red (1, 0, 0) becomes 0.299 grey.
    Scale9Sprite* grey = Scale9Sprite::createWithSpriteFrame(frame, Rect(4, 4, 4, 4));
    grey->setAnchorPoint(Vec2(0, 0));
    grey->setState(Scale9Sprite::State::GRAY);
    // The sprite fills this 12 x 12 image from its origin, so probe coordinates are texel
    // coordinates: (6, 1) is top edge, (6, 6) centre.
    Image* g = zt::drawNodes({grey}, 12, 12);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(g, 6, 1), Color4B(76, 76, 76, 255), 1));
    // Green weighs 0.587, and 0.587 * 255 = 149.7, hence 150.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(g, 6, 6), Color4B(150, 150, 150, 255), 1));
}

// With linear filtering a slice stretched 22 times would show its neighbour's
// texels over half a texel, 11 pixels, next to each border it shares; every
// pixel of a stretched slice keeps the slice's own colour.
TEST_F(DrawingNodesTest, NineSliceStretchedSlicesDoNotBleedIntoTheirNeighbours) {
    struct Probe {
        int x, y;  // upright rows
        Color4B color;
    };
    // For a width of 96 with caps of 4, the middle covers columns 4..91, 88 pixels from 4 texels.
    // Probes at 4 and 91 sit right at its borders, where a neighbour's colour would be strongest,
    // and 3 is the last column of the cap.
    struct Case {
        const char* label;
        int cap, mid;
        Size content;
        std::vector<Probe> probes;
    } cases[] = {
        {"4-texel centre, 22 times across", 4, 4, Size(96, 12),
         {{4, 6, kGreen}, {14, 6, kGreen}, {91, 6, kGreen}, {4, 1, kRed}, {91, 10, kRed}, {3, 6, kRed}, {3, 1, kBlue}}},
        {"4-texel centre, 22 times up", 4, 4, Size(12, 96),
         {{6, 4, kGreen}, {6, 14, kGreen}, {6, 91, kGreen}, {1, 4, kRed}, {10, 91, kRed}, {6, 3, kRed}}},
        {"1-texel slices, 22 times both ways", 1, 1, Size(24, 24),
         {{1, 1, kGreen}, {12, 12, kGreen}, {22, 22, kGreen}, {1, 22, kGreen}, {0, 1, kRed}, {22, 0, kRed},
          {23, 12, kRed}, {0, 0, kBlue}, {23, 23, kBlue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Passing false skips the nearest filtering; with it on, no texels would blend and the
        // probes could not catch any bleeding.
        RefPtr<Texture2D> tex = ninePatch(c.cap, c.mid, false);
        int n = c.cap * 2 + c.mid;
        Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(tex.get(), Rect(0, 0, n, n)),
                                                              Rect(c.cap, c.cap, c.mid, c.mid));
        ASSERT_NE(s, nullptr);
        s->setAnchorPoint(Vec2(0, 0));
        s->setContentSize(c.content);
        // The image is exactly as large as the sprite, so probes need no offset.
        Image* img = zt::drawNodes({s}, static_cast<int>(c.content.width), static_cast<int>(c.content.height));
        for (const Probe& p : c.probes)
            EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, p.x, p.y), p.color, 1)) << "at " << p.x << ", " << p.y;
    }
}

TEST_F(DrawingNodesTest, DrawNodePrimitivesWithTheNodeOpacity) {
    DrawNode* d = DrawNode::create();
    // The centre at y 52 lands on row 64 - 52 = 12, where the first probe looks.
    d->drawDot(Vec2(12, 52), 8, Color4F(1, 0, 0, 1));
    d->drawSegment(Vec2(28, 44), Vec2(56, 60), 3, Color4F(0, 1, 0, 1));
    // The vertex (17, 14) pulls the top side down into a notch. The point (17, 24) is inside the
    // convex hull but outside the shape, so a fill that ignored the concavity would paint it.
    Vec2 arrow[] = {Vec2(4, 4), Vec2(30, 4), Vec2(30, 30), Vec2(17, 14), Vec2(4, 30)};  // concave
    d->drawPolygon(arrow, 5, Color4F(0, 0, 1, 1), 2, Color4F(1, 1, 1, 1));
    d->drawSolidRect(Vec2(36, 4), Vec2(60, 28), Color4F(1, 1, 0, 1));
    d->drawLine(Vec2(36, 34), Vec2(60, 34), Color4F(1, 1, 1, 1));
    Image* img = zt::drawNodes({d});
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 12, 12), kRed, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 17, 64 - 8), kBlue, 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 17, 64 - 24), kBlack, 0));  // the notch stays empty
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 48, 64 - 16), Color4B(255, 255, 0, 255), 0));
    EXPECT_TRUE(zt::matchesGolden(img, "draw_node", 3, 10));
    // The displayed opacity multiplies every primitive (premultiplied result).
    d->setOpacity(10);
    Image* faint = zt::drawNodes({d});
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(faint, 12, 12), Color4B(10, 0, 0, 255), 1));
    d->clear();
    EXPECT_EQ(d->getVertexCount(), 0u);
}

TEST_F(DrawingNodesTest, ProgressTimersRadialAndBar) {
    RefPtr<Texture2D> white = zt::solidTexture(32, 32, kWhite);
    // The midpoint is a fraction of the sprite with y upwards, so (0.5, 1) is the middle of the
    // top side. A rate of 0 on an axis leaves the bar at full size along it. Radial sweeps start
    // at the top and run clockwise, or anticlockwise when reversed.
    struct Case {
        const char* label;
        ProgressTimer::Type type;
        float percentage;
        bool reverse;
        Vec2 midpoint, rate;
        // probes in the 32 x 32 sprite (upright rows): top-left, top-right, bottom-left, bottom-right quarter
        bool shown[4];
    } cases[] = {
        {"radial 25", ProgressTimer::Type::RADIAL, 25, false, Vec2(0.5f, 0.5f), Vec2(1, 1), {false, true, false, false}},
        {"radial 50", ProgressTimer::Type::RADIAL, 50, false, Vec2(0.5f, 0.5f), Vec2(1, 1), {false, true, false, true}},
        {"radial 25 reversed", ProgressTimer::Type::RADIAL, 25, true, Vec2(0.5f, 0.5f), Vec2(1, 1), {true, false, false, false}},
        {"radial 100", ProgressTimer::Type::RADIAL, 100, false, Vec2(0.5f, 0.5f), Vec2(1, 1), {true, true, true, true}},
        {"radial 0", ProgressTimer::Type::RADIAL, 0, false, Vec2(0.5f, 0.5f), Vec2(1, 1), {false, false, false, false}},
        {"bar from the left", ProgressTimer::Type::BAR, 50, false, Vec2(0, 0.5f), Vec2(1, 0), {true, false, true, false}},
        {"bar from the top", ProgressTimer::Type::BAR, 50, false, Vec2(0.5f, 1), Vec2(0, 1), {true, true, false, false}},
        {"bar from the centre", ProgressTimer::Type::BAR, 10, false, Vec2(0.5f, 0.5f), Vec2(1, 1), {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProgressTimer* p = ProgressTimer::create(Sprite::createWithTexture(white.get()));
        p->setType(c.type);
        p->setMidpoint(c.midpoint);
        p->setBarChangeRate(c.rate);
        p->setReverseDirection(c.reverse);
        p->setPercentage(c.percentage);
        EXPECT_EQ(p->getPercentage(), c.percentage);
        // This centres the 32 x 32 sprite in the image, so sprite and image pixels coincide. The
        // bar grown from the centre to 10 percent does not reach the probes, which are 8 pixels
        // off centre on each axis.
        p->setPosition(16, 16);
        Image* img = zt::drawNodes({p}, 32, 32);
        // Each pair is x and row, in the same order as the shown flags.
        int probes[4][2] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}};
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, probes[k][0], probes[k][1]), c.shown[k] ? kWhite : kBlack, 0))
                << "probe " << k;
    }
    // An odd sweep, tinted, for the picture.
    ProgressTimer* p = ProgressTimer::create(Sprite::createWithTexture(white.get()));
    // No type is set, so the picture relies on radial being the default. 62.5 percent is 225
    // degrees, which ends halfway through the bottom-left quarter.
    p->setPercentage(62.5f);
    p->setColor(Color3B(255, 128, 0));
    p->setPosition(16, 16);
    EXPECT_TRUE(zt::matchesGolden(zt::drawNodes({p}, 32, 32), "progress_radial", 3, 6));
    EXPECT_EQ(p->getContentSize(), Size(32, 32));
    // Values above 100 are clamped when set.
    p->setPercentage(150);
    EXPECT_EQ(p->getPercentage(), 100);
}
