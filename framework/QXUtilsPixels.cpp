// Pixel tools: single pixels, alpha conversion and the scan-line flood fill.
#include "framework/QXUtils.h"

#include <cstdlib>

#include "engine/render/Image.h"

namespace {

// The address of a pixel at four bytes each, with rows following one another without gaps. Nothing
// is checked, so callers test the coordinates first. The casts make the product a size_t, which an
// int could overflow on large images.
uint8_t* pixel(ze::Image* image, int x, int y) {
    return image->getData() + (static_cast<size_t>(x) + static_cast<size_t>(y) * image->getWidth()) * 4;
}

const uint8_t* pixel(const ze::Image* image, int x, int y) {
    return image->getData() + (static_cast<size_t>(x) + static_cast<size_t>(y) * image->getWidth()) * 4;
}

// Adds up the differences of the four channels, so a tolerance covers their sum: (10,20,30,255)
// and (12,20,25,255) are 7 apart. The range is 0 to 1020.
int distance(const ze::Color4B& a, const ze::Color4B& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

// The number of pixels that can be touched: width times height, or fewer when the data is shorter
// than that. A null or empty image gives 0, so the loops over pixels do not start.
size_t pixelCount(const ze::Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return 0;
    const size_t count = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
    return image->getDataLen() / 4 < count ? image->getDataLen() / 4 : count;
}

// Besides the bounds, the last term asks that the pixel lies within the data: (3,2) in an image 10
// wide is the 24th pixel and needs a count of at least 24.
bool inside(const ze::Image* image, int x, int y) {
    return image && x >= 0 && y >= 0 && x < image->getWidth() && y < image->getHeight() &&
           static_cast<size_t>(x + 1) + static_cast<size_t>(y) * image->getWidth() <= pixelCount(image);
}

// A pixel that a fill may still take: not the fill colour, not a border.
bool fillable(const ze::Image* image, int x, int y, const ze::Color4B& fill, const std::vector<ze::Color4B>& borders,
              int tolerance) {
    // The fill colour is compared exactly and the borders with the tolerance. A painted pixel
    // equals the fill colour and is refused here, so it raises no new seeds.
    const ze::Color4B c = QXGraphics::getImagePointColor(image, x, y);
    return distance(c, fill) > 0 && !QXGraphics::ccc4BEqual(c, borders, tolerance);
}

} // namespace

// Reads the bytes as red, green, blue, alpha. The coordinates must be inside the image, as they
// are not checked here or in the methods that forward to this one.
void QXGraphics::getPointColor(const ze::Image* image, int x, int y, ze::Color4B& out) {
    const uint8_t* p = pixel(image, x, y);
    out = ze::Color4B(p[0], p[1], p[2], p[3]);
}

void QXGraphics::getImagePointColor(const ze::Image* image, int x, int y, ze::Color4B& out) {
    getPointColor(image, x, y, out);
}

ze::Color4B QXGraphics::getImagePointColor(const ze::Image* image, int x, int y) {
    ze::Color4B c;
    getPointColor(image, x, y, c);
    return c;
}

void QXGraphics::setPointColor(ze::Image* image, int x, int y, const ze::Color4B& colour) {
    uint8_t* p = pixel(image, x, y);
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

void QXGraphics::setImagePointColor(ze::Image* image, int x, int y, const ze::Color4B& colour) {
    setPointColor(image, x, y, colour);
}

// True when the colour is within tolerance of at least one border. An empty list gives false, and
// a tolerance of 0 asks for equality.
bool QXGraphics::ccc4BEqual(const ze::Color4B& colour, const std::vector<ze::Color4B>& borders, int tolerance) {
    for (const ze::Color4B& border : borders)
        if (distance(colour, border) <= tolerance) return true;
    return false;
}

// Multiplies the colours by their alpha in place, rounding down: 200 at alpha 128 becomes 100. A
// second call would darken them again, so it must run once on straight pixels.
void QXGraphics::blendAlpha(ze::Image* image) {
    const size_t count = pixelCount(image);
    uint8_t* p = count ? image->getData() : nullptr;
    for (size_t i = 0; i < count; ++i, p += 4) {
        const float alpha = static_cast<float>(p[3]) / 255.0f;
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(static_cast<float>(p[c]) * alpha);
    }
}

// The inverse of blendAlpha, apart from what rounding lost: 100 at alpha 128 comes back as 199,
// not 200.
void QXGraphics::unblendAlpha(ze::Image* image) {
    const size_t count = pixelCount(image);
    uint8_t* p = count ? image->getData() : nullptr;
    for (size_t i = 0; i < count; ++i, p += 4) {
        // Full transparency would divide by zero, so these pixels keep their colour bytes.
        if (p[3] == 0) continue;
        const float alpha = static_cast<float>(p[3]) / 255.0f;
        for (int c = 0; c < 3; ++c) {
            // A channel above its alpha (not premultiplied to begin with) would
            // overflow: it is kept at full intensity instead of wrapping.
            const float value = static_cast<float>(p[c]) / alpha;
            p[c] = value >= 255.0f ? 255 : static_cast<uint8_t>(value);
        }
    }
}

// Paints from the seed in one direction until a border colour and returns the number of pixels
// painted. The rightward walk includes the seed and the leftward one starts beside it, so the two
// calls of fillColor count the seed once.
int QXGraphics::fillLine(ze::Image* image, const ze::Vec2& seed, const ze::Color4B& fill,
                         const std::vector<ze::Color4B>& borders, bool leftwards, int tolerance) {
    const int x = static_cast<int>(seed.x);
    const int y = static_cast<int>(seed.y);
    const int width = image ? image->getWidth() : 0;
    if (!inside(image, x, y)) return 0;
    const int step = leftwards ? -1 : 1;
    const int stop = leftwards ? 0 : width - 1;
    // From column 0 the leftward walk would start at -1, already past its stop, and would run on
    // without meeting it.
    if (leftwards && x == 0) return 0;
    int painted = 0;
    // The stop index itself is never visited: the outer columns stay as they are.
    for (int i = leftwards ? x - 1 : x; i != stop; i += step) {
        // Only a border ends the walk. Pixels that already have the fill colour are painted again
        // and counted, so the returned span has no holes.
        if (ccc4BEqual(getImagePointColor(image, i, y), borders, tolerance)) break;
        setPointColor(image, i, y, fill);
        ++painted;
    }
    return painted;
}

void QXGraphics::searchNewSeed(ze::Image* image, std::vector<ze::Vec2>& seeds, int leftX, int rightX, int y,
                               const ze::Color4B& fill, const std::vector<ze::Color4B>& borders, int tolerance) {
    // The first and last rows are not searched, which leaves the outer rows without new seeds,
    // like the outer columns that fillLine does not reach.
    if (!image || y <= 0 || y >= image->getHeight() - 1) return;
    if (leftX < 0) leftX = 0;
    if (rightX > image->getWidth() - 1) rightX = image->getWidth() - 1;
    // rightX has the highest index of the span, so this one test also covers the data of the
    // pixels left of it.
    if (!inside(image, rightX, y)) return;
    // One seed per run is enough, as fillLine spreads it over the run. With 2, 3, 5 and 6 fillable
    // and a border at 4, the seeds are 4 and 6: the leftward walk from 4 paints 3 and 2.
    bool inRun = false;
    for (int x = leftX; x <= rightX; ++x) {
        if (fillable(image, x, y, fill, borders, tolerance)) {
            inRun = true;
            continue;
        }
        // The pixel after a run: the leftward walk from here starts on the run.
        if (inRun) seeds.emplace_back(static_cast<float>(x), static_cast<float>(y));
        inRun = false;
    }
    // A run that reaches rightX has no pixel after it within the span, so its own last pixel is
    // the seed.
    if (inRun) seeds.emplace_back(static_cast<float>(rightX), static_cast<float>(y));
}

// Fills the region around the seed row by row. Each seed paints its row in both directions, then
// the rows above and below that span are searched for new seeds. The open seeds sit in a vector,
// so a large region does not deepen the call stack.
void QXGraphics::fillColor(ze::Image* image, const ze::Vec2& seed, const ze::Color4B& fill,
                           const std::vector<ze::Color4B>& borders, int tolerance) {
    if (pixelCount(image) == 0) return;
    const int width = image->getWidth();
    const int height = image->getHeight();
    ze::Vec2 start = seed;
    // A seed outside the image is moved to the nearest edge pixel instead of being refused.
    if (start.x < 0) start.x = 0;
    if (start.x > width - 1) start.x = static_cast<float>(width - 1);
    if (start.y < 0) start.y = 0;
    if (start.y > height - 1) start.y = static_cast<float>(height - 1);
    std::vector<ze::Vec2> seeds{start};
    while (!seeds.empty()) {
        const ze::Vec2 s = seeds.back();
        seeds.pop_back();
        const int left = fillLine(image, s, fill, borders, true, tolerance);
        const int right = fillLine(image, s, fill, borders, false, tolerance);
        // Turns the two counts into the painted span: a seed at 10 with 3 to the left and 5 to the
        // right covers 7 to 14. For a seed on a border right is 0, and the span ends one pixel
        // before it.
        int xl = static_cast<int>(s.x - static_cast<float>(left));
        int xr = static_cast<int>(static_cast<float>(right) + s.x - 1);
        if (xl < 0) xl = 0;
        if (xr > width - 1) xr = width - 1;
        const int row = static_cast<int>(s.y);
        searchNewSeed(image, seeds, xl, xr, row - 1, fill, borders, tolerance);
        searchNewSeed(image, seeds, xl, xr, row + 1, fill, borders, tolerance);
    }
}

void QXGraphics::fillColor(ze::Image* image, const ze::Vec2& seed, const ze::Color4B& fill,
                           const ze::Color4B& border, int tolerance) {
    fillColor(image, seed, fill, std::vector<ze::Color4B>{border}, tolerance);
}
