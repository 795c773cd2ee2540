/*
 * Paints placeholder pictures in memory and saves them as PNG files. An image starts as a
 * transparent canvas, gets one shape in its fill colour, then, for plain shapes, a centred label,
 * and is written out last. Shapes and glyphs both reach the pixels through the same blend step,
 * which also clips them to the canvas. Pixels are four bytes, red, green, blue and alpha, row by
 * row from the top, with colour not multiplied by alpha. Separate helpers pick repeatable fill
 * colours from an index or a path.
 */
#include "tools/resgen/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "engine/base/Ref.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"

namespace zoo::resgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Takes the hue in degrees, of any size or sign, and saturation and value from 0 to 1.
Rgb hsv(double h, double s, double v) {
    h = std::fmod(h, 360.0);
    // fmod keeps the sign, so -90 becomes 270 here. The colour wheel depends on this, as atan2
    // gives angles from -180 to 180.
    if (h < 0) h += 360.0;
    // c is the strongest channel and x the second one, both before m is added to all three to
    // reach the wanted brightness. The sextant of the hue decides which channels receive them.
    double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;
    auto to8 = [m](double t) { return std::clamp(static_cast<int>(std::lround((t + m) * 255.0)), 0, 255); };
    return Rgb{to8(r), to8(g), to8(b)};
}

// Whether the point (px, py) of the w x h box lies inside the shape.
bool inside(Shape shape, double px, double py, double w, double h) {
    switch (shape) {
    case Shape::Rect:
        return px >= 0 && py >= 0 && px <= w && py <= h;
    case Shape::Disc:
    case Shape::Wheel:
    case Shape::Soft: {
        // Scales the box to a unit circle, so a box that is not square gives an ellipse.
        double dx = (px - w / 2) / (w / 2), dy = (py - h / 2) / (h / 2);
        return dx * dx + dy * dy <= 1.0;
    }
    case Shape::Round: {
        // Measures the distance to the nearest point of the box shrunk by the corner radius. For
        // 100 x 50 the radius is 10: (2, 2) is nearest to (10, 10), squared distance 128 against
        // 100, so outside; (2, 25) is nearest to (10, 25), 64, so inside.
        double r = std::min(w, h) / 5.0;
        double cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
        double dx = px - cx, dy = py - cy;
        return px >= 0 && py >= 0 && px <= w && py <= h && dx * dx + dy * dy <= r * r;
    }
    case Shape::ArrowLeft: {
        // A head pointing left over the left half, a shaft over the right half.
        if (px < 0 || px > w || py < 0 || py > h) return false;
        if (px >= w / 2) return py >= h * 0.3 && py <= h * 0.7;
        // The head is a point at the left edge and reaches full height at the middle. With a box
        // of 100 x 60, px = 25 gives 15, so y from 15 to 45 is inside.
        double half = (px / (w / 2)) * (h / 2);
        return std::fabs(py - h / 2) <= half;
    }
    }
    return false;
}

} // namespace

// Alpha starts at 0, but the colour is already bg, so the transparent surroundings of a shape
// carry a chosen colour instead of black.
Canvas::Canvas(int width, int height, Rgb bg) : width_(width), height_(height) {
    px_.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = static_cast<uint8_t>(bg.r);
        px_[i + 1] = static_cast<uint8_t>(bg.g);
        px_[i + 2] = static_cast<uint8_t>(bg.b);
        px_[i + 3] = 0;
    }
}

void Canvas::blend(int x, int y, const Rgb& c, float a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0) return;
    a = std::min(a, 1.0f);
    uint8_t* p = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
    float da = p[3] / 255.0f;
    // Source-over blending with the result divided by its alpha again. Half coverage on an empty
    // pixel keeps the full source colour with alpha 128; on an opaque pixel it gives the average
    // of both colours and alpha 255.
    float oa = a + da * (1 - a);
    auto mix = [&](int src, uint8_t dst) {
        float v = oa > 0 ? (src * a + dst * da * (1 - a)) / oa : static_cast<float>(src);
        return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(oa * 255.0f)), 0, 255));
}

void Canvas::fillShape(Shape shape, const Rgb& colour, int x0, int y0, int w0, int h0, int inset) {
    // An inset that uses up the whole box still leaves one pixel, which also keeps the divisions
    // by w / 2 and h / 2 below away from zero.
    const double w = std::max(1, w0 - 2 * inset), h = std::max(1, h0 - 2 * inset);
    const int ox = x0 + inset, oy = y0 + inset;
    for (int y = 0; y < static_cast<int>(h); ++y) {
        for (int x = 0; x < static_cast<int>(w); ++x) {
            float cover = 0;
            if (shape == Shape::Rect) {
                cover = 1;
            } else {
                // 4 x 4 samples inside the pixel.
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside(shape, x + (sx + 0.5) / 4, y + (sy + 0.5) / 4, w, h) ? 1 : 0;
                cover = hits / 16.0f;
            }
            if (cover <= 0) continue;
            Rgb c = colour;
            // Distance of the pixel centre from the middle, 1 at the edge of the ellipse.
            const double dx = (x + 0.5 - w / 2) / (w / 2), dy = (y + 0.5 - h / 2) / (h / 2);
            const double d = std::min(1.0, std::sqrt(dx * dx + dy * dy));
            if (shape == Shape::Soft) {
                // Fades with the square of the distance to the rim: halfway out, a quarter of the
                // coverage is left.
                cover *= static_cast<float>((1 - d) * (1 - d));
            } else if (shape == Shape::Wheel) {
                // Rows grow downwards, so dy is negated to make the hue run anticlockwise, with 0
                // at the right and 90 at the top. Saturation rises from 0.3 at the centre to 1 at
                // the rim.
                double hue = std::atan2(-dy, dx) * 180.0 / kPi;
                c = hsv(hue, 0.3 + 0.7 * d, 1.0);
            }
            // Pixels of the shape take its colour exactly, also where the
            // canvas below is transparent.
            if (oy + y < 0 || ox + x < 0 || oy + y >= height_ || ox + x >= width_) continue;
            uint8_t* p = &px_[(static_cast<size_t>(oy + y) * width_ + (ox + x)) * 4];
            if (p[3] == 0) {
                p[0] = static_cast<uint8_t>(c.r);
                p[1] = static_cast<uint8_t>(c.g);
                p[2] = static_cast<uint8_t>(c.b);
            }
            blend(ox + x, oy + y, c, cover);
        }
    }
}

// coverage must hold gw * gh bytes, row by row. Parts outside the canvas are dropped by blend.
void Canvas::drawCoverage(const std::vector<uint8_t>& coverage, int gw, int gh, int x, int y, const Rgb& colour) {
    for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) {
            uint8_t a = coverage[static_cast<size_t>(j) * gw + i];
            if (a) blend(x + i, y + j, colour, a / 255.0f);
        }
}

void Canvas::drawLabel(const std::string& text, const Rgb& colour, int x, int y, int w, int h, int maxSize) {
    if (text.empty() || w < 12 || h < 10) return;
    const std::u32string cps = ze::utf8ToCodepoints(text);
    // The first try is a third of the box height, at least 6 and at most maxSize. A height of 120
    // starts at 40 if maxSize allows it.
    int size = std::min(maxSize, std::max(6, h / 3));
    std::shared_ptr<ze::TrueTypeFont> font;
    float textWidth = 0;
    for (; size >= 6; --size) {
        font = ze::TrueTypeFont::get(labelFontPath(), size);
        if (!font) return;
        textWidth = 0;
        for (char32_t cp : cps) textWidth += font->advance(cp);
        // Shrinks one step at a time until the text leaves 4 pixels of width free and one line
        // fits the height. If even size 6 is too large, the loop ends at 5 and no label is drawn.
        if (textWidth <= w - 4 && font->getLineHeight() <= h) break;
    }
    if (size < 6 || !font) return;
    float pen = x + (w - textWidth) / 2.0f;
    // Centres the line box, then goes down by the ascender, because glyphs are placed from the
    // baseline.
    const float baseline = y + (h - font->getLineHeight()) / 2.0f + font->getAscender();
    for (char32_t cp : cps) {
        ze::TrueTypeFont::Glyph g = font->render(cp, 0);
        if (g.exists && g.width > 0)
            drawCoverage(g.coverage, g.width, g.height, static_cast<int>(std::lround(pen)) + g.left,
                         static_cast<int>(std::lround(baseline)) - g.top, colour);
        // Advances for glyphs without pixels too, so that spaces keep their width.
        pen += g.advance;
    }
}

bool Canvas::savePng(const std::string& path) const {
    std::error_code ec;
    // A failure here is not tested; saving into the folder then decides the result.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    if (!image->initWithRawData(px_.data(), px_.size(), width_, height_, false)) return false;
    return image->saveToFile(path);
}

std::string systemFontPath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return "/usr/share/fonts/truetype/dejavu/" + name;
}

const std::string& labelFontPath() {
    static const std::string path = systemFontPath("DejaVuSans-Bold.ttf");
    return path;
}

// Index 0 gives (235, 106, 106) and index 1, at hue 137.508, gives (90, 199, 121).
Rgb sequenceColour(size_t index) {
    // Golden-angle steps of hue, with alternating brightness.
    double hue = std::fmod(static_cast<double>(index) * 137.508, 360.0);
    double value = index % 2 == 0 ? 0.92 : 0.78;
    return hsv(hue, 0.55, value);
}

size_t pathColourIndex(const std::string& path) {
    // FNV-1a: the same on every platform and standard library.
    uint64_t h = 1469598103934665603ull;
    // The bytes are taken as unsigned, since a signed char would change the hash for names outside
    // ASCII. The result is from 0 to 359.
    for (unsigned char c : path) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h % 360);
}

Rgb textColourOn(const Rgb& fill) {
    // Weighted brightness from 0 to 255, with green counting most. (235, 106, 106) comes to about
    // 145 and gets light text; (90, 199, 121) comes to about 158 and gets dark text.
    double lum = 0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b;
    return lum > 150 ? Rgb{40, 40, 48} : Rgb{250, 250, 250};
}

// error is set only when the answer is false.
bool paintImage(const ImageSpec& spec, const Rgb& fill, const std::string& outPath, std::string& error) {
    Canvas canvas(spec.width, spec.height, fill);
    canvas.fillShape(spec.shape, fill, 0, 0, spec.width, spec.height, spec.inset);
    if (spec.label && (spec.shape == Shape::Rect || spec.shape == Shape::Disc || spec.shape == Shape::Round)) {
        // Inside a disc or a rounded box the name stays clear of the edge.
        int mx = spec.shape == Shape::Rect ? 0 : spec.width / 7 + spec.inset;
        int my = spec.shape == Shape::Rect ? 0 : spec.height / 7 + spec.inset;
        // A disc 120 wide with inset 4 has a margin of 17 + 4 = 21, which leaves 78 for the label.
        canvas.drawLabel(baseNameOf(spec.path), textColourOn(fill), mx, my, spec.width - 2 * mx,
                         spec.height - 2 * my);
    }
    if (!canvas.savePng(outPath)) {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}

} // namespace zoo::resgen
