// Pixel tools: alpha conversion both ways and the scan-line flood fill.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "framework/QXUtils.h"

namespace {

using ze::Color4B;

const Color4B kWhite(255, 255, 255, 255), kBlack(0, 0, 0, 255), kRed(255, 0, 0, 255);

ze::RefPtr<ze::Image> solid(int w, int h, const Color4B& c) {
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    image->initWithSize(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) QXGraphics::setPointColor(image.get(), x, y, c);
    return image;
}

// One character a pixel, rows top first: '#' border, 'o' the fill, '.' the rest.
std::string picture(const ze::Image* image, const Color4B& fill, const Color4B& border) {
    std::string out;
    for (int y = 0; y < image->getHeight(); ++y) {
        for (int x = 0; x < image->getWidth(); ++x) {
            const Color4B c = QXGraphics::getImagePointColor(image, x, y);
            out += c == fill ? 'o' : c == border ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

TEST(PixelTools, AlphaConversionTruncatesBothWaysAndClamps) {
    struct Row {
        Color4B in, blended, unblended;
    } rows[] = {
        {{200, 100, 50, 128}, {100, 50, 25, 128}, {199, 99, 49, 128}},
        {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {{90, 30, 10, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{1, 2, 3, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
    };
    for (const Row& r : rows) {
        ze::RefPtr<ze::Image> image = solid(1, 1, r.in);
        QXGraphics::blendAlpha(image.get());
        EXPECT_EQ(QXGraphics::getImagePointColor(image.get(), 0, 0), r.blended);
        QXGraphics::unblendAlpha(image.get());
        EXPECT_EQ(QXGraphics::getImagePointColor(image.get(), 0, 0), r.unblended);
    }
    // Unblending leaves fully transparent pixels alone and keeps channels that
    // exceed their alpha at 255 instead of wrapping around.
    struct Straight {
        Color4B in, out;
    } straight[] = {
        {{90, 30, 10, 0}, {90, 30, 10, 0}},
        {{200, 90, 30, 100}, {255, 229, 76, 100}},
    };
    for (const Straight& s : straight) {
        ze::RefPtr<ze::Image> image = solid(1, 1, s.in);
        QXGraphics::unblendAlpha(image.get());
        EXPECT_EQ(QXGraphics::getImagePointColor(image.get(), 0, 0), s.out);
    }
}

TEST(PixelTools, BorderMatchUsesTheSummedChannelDistance) {
    const std::vector<Color4B> borders{kBlack, kRed};
    EXPECT_TRUE(QXGraphics::ccc4BEqual(kRed, borders, 0));
    EXPECT_FALSE(QXGraphics::ccc4BEqual(Color4B(10, 10, 10, 245), borders, 39));
    EXPECT_TRUE(QXGraphics::ccc4BEqual(Color4B(10, 10, 10, 245), borders, 40));
    EXPECT_FALSE(QXGraphics::ccc4BEqual(kRed, {}, 1020));
}

TEST(PixelTools, FillStaysInsideAnOutlineAndOffTheOuterColumns) {
    // A 10 x 10 image of one colour: columns and rows 1 to 8 only.
    ze::RefPtr<ze::Image> plain = solid(10, 10, kWhite);
    QXGraphics::fillColor(plain.get(), ze::Vec2(5, 5), kRed, kBlack, 0);
    EXPECT_EQ(picture(plain.get(), kRed, kBlack),
              "..........\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              "..........\n");

    // A closed outline with a notch; the seed inside. The outline and the outside stay.
    const char* outline[] = {
        "............",
        ".##########.",
        ".#........#.",
        ".#..####..#.",
        ".#..#..#..#.",
        ".#..####..#.",
        ".#........#.",
        ".#####.####.",
        ".....#.#....",
        ".....###....",
        "............",
    };
    ze::RefPtr<ze::Image> shape = solid(12, 11, kWhite);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 12; ++x)
            if (outline[y][x] == '#') QXGraphics::setPointColor(shape.get(), x, y, kBlack);
    QXGraphics::fillColor(shape.get(), ze::Vec2(2.9f, 2.2f), kRed, std::vector<Color4B>{kBlack}, 0);
    EXPECT_EQ(picture(shape.get(), kRed, kBlack),
              "............\n"
              ".##########.\n"
              ".#oooooooo#.\n"
              ".#oo####oo#.\n"
              ".#oo#..#oo#.\n"
              ".#oo####oo#.\n"
              ".#oooooooo#.\n"
              ".#####o####.\n"
              ".....#o#....\n"
              ".....###....\n"
              "............\n");
}

TEST(PixelTools, ToleranceWidensTheBorderAndRefillingPaintsOneRun) {
    // Column 5 is a near-black line (each of the four channels 10 off black).
    auto striped = [] {
        ze::RefPtr<ze::Image> image = solid(10, 6, kWhite);
        for (int y = 0; y < 6; ++y) QXGraphics::setPointColor(image.get(), 5, y, Color4B(10, 10, 10, 245));
        return image;
    };
    ze::RefPtr<ze::Image> strict = striped(), loose = striped();
    QXGraphics::fillColor(strict.get(), ze::Vec2(2, 2), kRed, kBlack, 0);
    QXGraphics::fillColor(loose.get(), ze::Vec2(2, 2), kRed, kBlack, 40);
    EXPECT_EQ(picture(strict.get(), kRed, kBlack).substr(11, 11), ".oooooooo.\n") << "crosses the line";
    EXPECT_EQ(picture(loose.get(), kRed, kBlack).substr(11, 11), ".oooo.....\n") << "stops at it";

    // The area already has the fill colour: only the seed's row run is painted.
    ze::RefPtr<ze::Image> same = solid(8, 5, kRed);
    const int left = QXGraphics::fillLine(same.get(), ze::Vec2(4, 2), kRed, {kBlack}, true, 0);
    const int right = QXGraphics::fillLine(same.get(), ze::Vec2(4, 2), kRed, {kBlack}, false, 0);
    EXPECT_EQ(left + right, 6);
    std::vector<ze::Vec2> seeds;
    QXGraphics::searchNewSeed(same.get(), seeds, 1, 6, 1, kRed, {kBlack}, 0);
    EXPECT_TRUE(seeds.empty());

    // A seed past the last column paints nothing; one outside is clamped in.
    EXPECT_EQ(QXGraphics::fillLine(same.get(), ze::Vec2(8, 2), kWhite, {kBlack}, false, 0), 0);
    ze::RefPtr<ze::Image> clamped = solid(6, 4, kWhite);
    QXGraphics::fillColor(clamped.get(), ze::Vec2(-5, 99), kRed, kBlack, 0);
    // The clamped seed's own run starts on column 0; the last row gets no seeds.
    EXPECT_EQ(picture(clamped.get(), kRed, kBlack), "......\n.oooo.\n.oooo.\nooooo.\n");
}

} // namespace

namespace {

// Random scribbles of two border colours and a near-border colour: a fill from
// inside ends, changes only fillable pixels to the fill colour, and leaves the
// borders and the outer columns as they were.
TEST(PixelTools, FillsOfRandomScribblesEndAndTouchOnlyFillablePixels) {
    std::mt19937 random(20241227u);
    const std::vector<Color4B> borders{kBlack, Color4B(0, 0, 255, 255)};
    const Color4B palette[] = {kWhite, kWhite, kWhite, kBlack, Color4B(0, 0, 255, 255), Color4B(8, 8, 8, 255)};
    for (int round = 0; round < 300; ++round) {
        const int w = 3 + static_cast<int>(random() % 14), h = 3 + static_cast<int>(random() % 10);
        ze::RefPtr<ze::Image> image = solid(w, h, kWhite);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) QXGraphics::setPointColor(image.get(), x, y, palette[random() % 6]);
        std::vector<uint8_t> before(image->getData(), image->getData() + image->getDataLen());
        const int tolerance = static_cast<int>(random() % 2) * 40;
        const ze::Vec2 seed(1 + static_cast<float>(random() % (w - 2)), 1 + static_cast<float>(random() % (h - 2)));
        QXGraphics::fillColor(image.get(), seed, kRed, borders, tolerance);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* was = &before[(static_cast<size_t>(y) * w + x) * 4];
                const Color4B old(was[0], was[1], was[2], was[3]);
                const Color4B now = QXGraphics::getImagePointColor(image.get(), x, y);
                if (now == old) continue;
                ASSERT_EQ(now, kRed) << "round " << round << " at " << x << "," << y;
                ASSERT_FALSE(QXGraphics::ccc4BEqual(old, borders, tolerance)) << "round " << round;
                ASSERT_TRUE(x > 0 && x < w - 1) << "round " << round;
            }
    }
}

} // namespace
