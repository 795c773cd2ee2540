/*
 * Turns a string into lines of placed glyphs and then into textured quads for the renderer.
 * Settings mark the layout stale; getContentSize() brings it up to date through relayout(), so
 * code that reads the lines, the placed glyphs or the bitmap quads calls it first. Bitmap-font
 * text gets its quads during layout. TrueType text is built at draw time, either from shared atlas
 * pages, which the label holds while its quads use them, or as one private picture when a
 * translucent outline must blend as a whole. Colours stay out of the layout, so a colour change
 * rebuilds nothing.
 */
#include "engine/render/Label.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Font.h"
#include "engine/render/GL.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace ze {
namespace {

// Float form of a premultiplied colour for the shader uniforms: (255, 0, 0, 128) becomes about
// (0.5, 0, 0, 0.5).
Vec4 premultipliedVec(const Color4B& c) {
    float a = c.a / 255.0f;
    return Vec4(c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a);
}

// A colour premultiplied by its alpha, times the node's premultiplied colour.
Color4B tinted(const Color4B& node, const Color4B& c) {
    // The node colour is already premultiplied, so multiplying by the straight colour and its
    // alpha gives a premultiplied result. Node (128, 128, 128, 128) with colour (255, 0, 0, 128)
    // gives 128 * 1 * 0.502 = 64 for red and alpha, and 0 for green and blue.
    const float a = c.a / 255.0f;
    auto mul = [a](uint8_t n, uint8_t v) {
        return static_cast<uint8_t>(std::lround(static_cast<float>(n) * (static_cast<float>(v) / 255.0f) * a));
    };
    // Passing 255 as the value leaves just the alpha factor, so alpha becomes node.a * c.a / 255
    // and is not multiplied by c.a twice.
    return Color4B(mul(node.r, c.r), mul(node.g, c.g), mul(node.b, c.b), mul(node.a, 255));
}

// The font's pixel size for a label's size: whole and at least 1; sizes beyond
// any int become INT_MAX, which the font refuses.
int pixelSize(float size) {
    // NaN is tested by itself because it compares false with everything and would otherwise reach
    // lround.
    if (std::isnan(size) || size < 1.0f) return 1;
    // 2147483648 is 2^31, exact as a float, and the next float below it fits an int, so the cast
    // below cannot overflow. A size of 12.4 gives 12, and 12.5 gives 13.
    if (size >= 2147483648.0f) return INT_MAX;
    return static_cast<int>(std::lround(size));
}

// Within the largest texture side, a label's area also keeps to the pixels of
// a 4096 x 4096 square (many screens of text).
constexpr double kMaxLabelPixels = 4096.0 * 4096.0;

// Share of the free width put to the left of a line: an 80 wide line in a 200 wide box starts at
// 0, 60 or 120.
float alignFactor(TextHAlignment h) {
    return h == TextHAlignment::CENTER ? 0.5f : h == TextHAlignment::RIGHT ? 1.0f : 0.0f;
}

} // namespace

Label::Label() = default;
// The atlas is shared with other labels of the same font and outline, so the pages this label
// holds must be given back.
Label::~Label() { releaseGlyphPages(); }

// The new label starts with one reference. On success it goes to the autorelease pool, so a caller
// that keeps the label must retain it; on failure the reference is dropped here and null is
// returned. The other two factories work the same way.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* l = new Label();
    if (l->initWithTTF(text, fontFile, fontSize, dimensions, h, v)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* l = new Label();
    if (l->initWithSystemFont(text, fontName, fontSize, dimensions, h, v)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                               float maxLineWidth) {
    auto* l = new Label();
    if (l->initWithBMFont(fntFile, text, h, maxLineWidth)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

// The members are assigned after the font has loaded, so a failure leaves the previous font and
// names in place. fontFile_ keeps the resolved path, which setFontSize() uses to load another
// size; fontFileRequested_ keeps the name as given.
bool Label::loadTTF(const std::string& fontFile, float size) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    auto font = full.empty() ? nullptr : TrueTypeFont::get(full, pixelSize(size));
    if (!font) {
        ZE_ERROR("Label: font \"%s\" cannot be loaded", fontFile.c_str());
        return false;
    }
    ttf_ = font;
    fontFile_ = full;
    fontFileRequested_ = fontFile;
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    if (!Node::init()) return false;
    kind_ = Kind::TTF;
    fontSize_ = fontSize;
    // The font comes before the other settings, so a label whose font fails keeps its default text
    // and alignment and the factory discards it.
    if (!loadTTF(fontFile, fontSize)) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    dimensions_ = dimensions;
    hAlign_ = h;
    vAlign_ = v;
    // Nothing is measured here; the layout waits for the first getContentSize(), so setters called
    // right after creation cost no extra layout.
    invalidateLayout();
    updateColor();
    return true;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    // A name that is an existing file is used as the font; any other name, or an empty one, falls
    // back to the platform's system font file.
    std::string file;
    if (!fontName.empty() && FileUtils::getInstance()->isFileExist(fontName))
        file = fontName;
    else
        file = RenderSystem::getSystemFontFile();
    if (!initWithTTF(text, file, fontSize, dimensions, h, v)) return false;
    // Set after initWithTTF(), which has just stored Kind::TTF.
    kind_ = Kind::SystemFont;
    systemFontName_ = fontName;
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                           float maxLineWidth) {
    if (!Node::init()) return false;
    kind_ = Kind::BMFont;
    auto font = BitmapFont::get(fntFile);
    if (!font) {
        ZE_ERROR("Label: bitmap font \"%s\" cannot be loaded", fntFile.c_str());
        return false;
    }
    bm_ = font;
    bmFontFile_ = fntFile;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    hAlign_ = h;
    maxLineWidth_ = maxLineWidth;
    invalidateLayout();
    updateColor();
    return true;
}

float Label::getLineHeight() const {
    if (ttf_) return ttf_->getLineHeight();
    if (bm_) return bm_->getLineHeight();
    return 0;
}

// Layout skips code points without a glyph, both when measuring and when placing, so the two agree
// on a line's width.
bool Label::hasGlyph(char32_t cp) const {
    if (ttf_) return ttf_->hasGlyph(cp);
    if (bm_) return bm_->find(cp) != nullptr;
    return false;
}

float Label::advanceOf(char32_t cp) const {
    if (ttf_) return ttf_->advance(cp);
    if (bm_) {
        const BitmapFont::Char* c = bm_->find(cp);
        return c ? static_cast<float>(c->xadvance) : 0.0f;
    }
    return 0;
}

float Label::kerningOf(char32_t a, char32_t b) const {
    if (ttf_) return ttf_->kerning(a, b);
    if (bm_) return static_cast<float>(bm_->kerning(a, b));
    return 0;
}

// For changes that move glyphs or alter the box. Changes that leave the placement alone, such as
// outline or shadow, set the dirty flags themselves and keep the measured layout.
void Label::invalidateLayout() {
    glyphsDirty_ = true;
    pictureDirty_ = true;
    markContentSizeStale();
}

void Label::updateContentSize() { relayout(); }

int Label::getStringNumLines() const {
    getContentSize();  // lays the text out if a setting changed since
    return static_cast<int>(lines_.size());
}

// Works in two passes: the text is split into lines, then each line is measured and its glyphs are
// placed, since alignment needs the finished widths and the block's height. Both dirty flags are
// set again because quads and picture are made from placed_ and lines_.
void Label::relayout() {
    placed_.clear();
    lines_.clear();
    glyphsDirty_ = true;
    pictureDirty_ = true;
    if (!ttf_ && !bm_) {
        setContentSize(Size());
        return;
    }
    std::u32string cps = utf8ToCodepoints(text_);
    bool missing = false;
    // Width of a run with kerning between neighbouring glyphs. A skipped code point does not
    // become prev, so kerning applies across it, just as in the placing loop below.
    auto measure = [&](const std::u32string& s) {
        float w = 0;
        char32_t prev = 0;
        for (char32_t cp : s) {
            if (!hasGlyph(cp)) continue;
            if (prev) w += kerningOf(prev, cp);
            w += advanceOf(cp);
            prev = cp;
        }
        return w;
    };
    // Line breaks are not expected to have glyphs and do not count as missing. The log line
    // appears once per label, however often the text changes.
    for (char32_t cp : cps)
        if (cp != '\n' && cp != '\r' && !hasGlyph(cp)) missing = true;
    if (missing && !loggedMissing_) {
        loggedMissing_ = true;
        ZE_LOG("Label: glyphs missing from \"%s\" are skipped (text \"%s\")",
               ttf_ ? fontFile_.c_str() : bmFontFile_.c_str(), text_.c_str());
    }

    // The box width takes precedence over the maximum line width; when both are 0, lines break at
    // newlines alone.
    const float wrap = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    std::vector<std::u32string> lines;
    size_t start = 0;
    // The <= lets an empty remainder through, so empty text gives one empty line and "a\n" gives
    // two. The loop ends at the break once no newline is left.
    while (start <= cps.size()) {
        size_t nl = cps.find(U'\n', start);
        std::u32string para = cps.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        // Drops the carriage return of a "\r\n" line ending.
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        if (wrap <= 0) {
            lines.push_back(para);
        } else {
            std::u32string cur;
            bool started = false;
            size_t i = 0, n = para.size();
            while (i < n) {
                size_t s = i;
                while (i < n && para[i] == U' ') ++i;
                std::u32string spaces = para.substr(s, i - s);
                size_t w0 = i;
                while (i < n && para[i] != U' ') ++i;
                std::u32string word = para.substr(w0, i - w0);
                // Only trailing spaces, or a paragraph of nothing but spaces, get here. They are
                // kept on the line without a width check, and count towards its width if the font
                // has a space glyph.
                if (word.empty()) {
                    cur += spaces;
                    continue;
                }
                // The paragraph's first word is taken with its leading spaces and without
                // measuring, so a wide first word does not leave an empty line before it.
                if (!started) {
                    cur = spaces + word;
                    started = true;
                    continue;
                }
                // The whole candidate is measured again so that kerning around the space counts.
                // With wrap 100, words of 60 and a space of 10, the candidate is 130 wide: the
                // first word is pushed and the second starts the next line without the space. The
                // small tolerance keeps float rounding from breaking a line that fits exactly.
                std::u32string candidate = cur + spaces + word;
                if (measure(candidate) > wrap + 1e-3f) {
                    // Breaks only at spaces; a word wider than the line stays whole.
                    lines.push_back(cur);
                    cur = word;
                } else {
                    cur = candidate;
                }
            }
            lines.push_back(cur);
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }

    const float lineH = getLineHeight();
    float blockW = 0;
    std::vector<float> widths;
    for (const auto& l : lines) {
        widths.push_back(measure(l));
        blockW = std::max(blockW, widths.back());
    }
    const float blockH = lineH * static_cast<float>(lines.size());
    // A fixed dimension is kept even when the text is larger; a zero one takes the text's own
    // extent.
    Size content(dimensions_.width > 0 ? dimensions_.width : blockW,
                 dimensions_.height > 0 ? dimensions_.height : blockH);
    // Node y grows upwards, so top is the upper edge of the first line. In a box 100 high, a block
    // of 40 starts at 100, 70 or 40 for top, centre and bottom. A centred block taller than its
    // box sticks out equally above and below.
    float top = content.height;
    if (dimensions_.height > 0) {
        if (vAlign_ == TextVAlignment::CENTER) top = content.height - (content.height - blockH) / 2;
        else if (vAlign_ == TextVAlignment::BOTTOM) top = blockH;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        LineInfo info;
        info.width = widths[i];
        info.x = (content.width - widths[i]) * alignFactor(hAlign_);
        info.top = top - lineH * static_cast<float>(i);
        lines_.push_back(info);
        float pen = 0;
        char32_t prev = 0;
        for (char32_t cp : lines[i]) {
            if (!hasGlyph(cp)) continue;
            if (prev) pen += kerningOf(prev, cp);
            placed_.push_back(Placed{cp, info.x + pen, static_cast<int>(i)});
            pen += advanceOf(cp);
            prev = cp;
        }
    }
    setContentSize(content);
    // After the lines and positions are complete, since the quads are computed from them.
    if (bm_) buildBMQuads();
}

// One quad for each visible glyph, grouped by texture page so that draw() can submit a page's
// quads in one call. Glyphs without area, such as a space, and glyphs whose page is not available
// add no quad but keep their advance.
void Label::buildBMQuads() {
    bmQuads_.clear();
    for (const Placed& p : placed_) {
        const BitmapFont::Char* c = bm_->find(p.cp);
        if (!c || c->width <= 0 || c->height <= 0) continue;
        Texture2D* page = bm_->page(c->page);
        if (!page) continue;
        float pw = static_cast<float>(page->getPixelsWide()), ph = static_cast<float>(page->getPixelsHigh());
        float left = p.x + static_cast<float>(c->xoffset);
        // The font's y offset counts down from the line's top while node y grows upwards, hence
        // the subtraction. Texture v grows downwards, so v0 belongs to the upper edge.
        float top = lines_[p.line].top - static_cast<float>(c->yoffset);
        float right = left + static_cast<float>(c->width), bottom = top - static_cast<float>(c->height);
        // In floats: a file's glyph rectangle may lie anywhere in the int range.
        const float x = static_cast<float>(c->x), y = static_cast<float>(c->y);
        float u0 = x / pw, u1 = (x + static_cast<float>(c->width)) / pw;
        float v0 = y / ph, v1 = (y + static_cast<float>(c->height)) / ph;
        V3F_C4B_T2F_Quad q;
        q.tl = {Vec3(left, top, 0), Color4B(), Tex2F(u0, v0)};
        q.bl = {Vec3(left, bottom, 0), Color4B(), Tex2F(u0, v1)};
        q.tr = {Vec3(right, top, 0), Color4B(), Tex2F(u1, v0)};
        q.br = {Vec3(right, bottom, 0), Color4B(), Tex2F(u1, v1)};
        auto it = std::find_if(bmQuads_.begin(), bmQuads_.end(), [&](const auto& e) { return e.first == c->page; });
        if (it == bmQuads_.end()) {
            bmQuads_.emplace_back(c->page, std::vector<V3F_C4B_T2F_Quad>());
            it = bmQuads_.end() - 1;
        }
        it->second.push_back(q);
    }
    // The quads were made with default colours; this gives them the node's.
    updateColor();
}

// The box (or text block) with room for the outline on every side, within the
// largest texture side and the pixel limit: beyond them nothing is drawn.
bool Label::withinLimits() {
    const Size& content = getContentSize();
    if (placed_.empty() || content.width <= 0 || content.height <= 0) return false;
    const int limit = Texture2D::maxSize();
    if (limit <= 0) {
        ZE_ERROR("Label: no glyphs without a GL context on the render thread");
        return false;
    }
    // The same padding as in buildPicture(), but in doubles so that a huge outline size cannot
    // overflow. A 100 x 20 box with outline 2 needs 106 x 26.
    const double side = 2.0 * (static_cast<double>(outlineSize_) + 1.0);
    const double needW = std::ceil(static_cast<double>(content.width)) + side;
    const double needH = std::ceil(static_cast<double>(content.height)) + side;
    // Written as a negated <= so that a NaN size is refused too.
    if (!(needW <= limit && needH <= limit)) {
        ZE_ERROR("Label: text \"%s\" needs a %.0f x %.0f texture, beyond the largest side %d", text_.c_str(), needW,
                 needH, limit);
        return false;
    }
    // Two sides within the limit can still make too large an area: 8192 x 2048 just passes, 8192 x
    // 4096 does not.
    if (needW * needH > kMaxLabelPixels) {
        ZE_ERROR("Label: text \"%s\" needs a %.0f x %.0f texture, beyond the %.0f pixels a label may have",
                 text_.c_str(), needW, needH, kMaxLabelPixels);
        return false;
    }
    return true;
}

// With atlas quads the outline lies under the fill, and both blend separately. At half opacity the
// outline would show through the letters, and overlapping outlines would darken each other. One
// picture holding both coverages avoids this. While node, outline and shadow are opaque, the
// cheaper shared pages will do.
bool Label::drawsAsPicture() const {
    return ttf_ && outlineSize_ > 0 &&
           (getDisplayedOpacity() < 255 || outlineColor_.a < 255 || (shadow_ && shadowColor_.a < 255));
}

void Label::buildPicture() {
    // Cleared before the checks, so a failed build leaves no picture and is not tried again each
    // frame; it waits for a change of layout or outline, or a new GL context.
    pictureDirty_ = false;
    pictureGeneration_ = gl::contextGeneration();
    picture_ = nullptr;
    if (!ttf_ || !withinLimits()) return;
    const Size& content = getContentSize();
    // Outline width plus one spare pixel on each side. Content of 100 x 20 with outline 2 gives
    // pad 3, a 106 x 26 image and originRow 23.
    const int pad = outlineSize_ + 1;
    const int cw = static_cast<int>(std::ceil(content.width)), ch = static_cast<int>(std::ceil(content.height));
    const int W = cw + 2 * pad, H = ch + 2 * pad;
    std::vector<uint8_t> pixels(static_cast<size_t>(W) * H * 4, 0);
    const int originRow = ch + pad;  // image row of node y = 0 is originRow; rows grow downwards
    // Copies one glyph's coverage into one channel, dropping pixels outside the image. Baseline
    // and g.top count upwards and rows downwards: with originRow 23, baseline 5 and top 12 the
    // glyph starts at row 6.
    auto blit = [&](const TrueTypeFont::Glyph& g, int penX, int baseline, int channel) {
        int col0 = penX + g.left + pad;
        int row0 = originRow - (baseline + g.top);
        for (int y = 0; y < g.height; ++y) {
            int row = row0 + y;
            if (row < 0 || row >= H) continue;
            for (int x = 0; x < g.width; ++x) {
                int col = col0 + x;
                if (col < 0 || col >= W) continue;
                uint8_t v = g.coverage[static_cast<size_t>(y) * g.width + x];
                uint8_t& dst = pixels[(static_cast<size_t>(row) * W + col) * 4 + channel];
                // The larger value wins, so a glyph's empty margin does not erase its neighbour
                // and overlaps do not add up.
                if (v > dst) dst = v;
            }
        }
    };
    for (const Placed& p : placed_) {
        int penX = static_cast<int>(std::lround(p.x));
        int baseline = static_cast<int>(std::lround(lines_[p.line].top - ttf_->getAscender()));
        // Red holds the fill's coverage and green the outline's. Colours are applied at draw time,
        // so changing them does not need a new picture.
        blit(ttf_->render(p.cp, 0), penX, baseline, 0);
        blit(ttf_->render(p.cp, outlineSize_), penX, baseline, 1);
    }
    // Alpha is the union of both coverages.
    for (size_t k = 0; k < pixels.size(); k += 4) pixels[k + 3] = std::max(pixels[k], pixels[k + 1]);
    Texture2D* t = Texture2D::create();
    if (!t->initWithData(pixels.data(), W, H, true)) return;
    picture_ = t;
    // Puts the image back around the node's origin with the padding outside the box: in the
    // example above x runs from -3 to 103 and y from -3 to 23.
    float left = static_cast<float>(-pad), right = static_cast<float>(W - pad);
    float top = static_cast<float>(originRow), bottom = static_cast<float>(originRow - H);
    pictureQuad_.tl = {Vec3(left, top, 0), Color4B(), Tex2F(0, 0)};
    pictureQuad_.tr = {Vec3(right, top, 0), Color4B(), Tex2F(1, 0)};
    pictureQuad_.bl = {Vec3(left, bottom, 0), Color4B(), Tex2F(0, 1)};
    pictureQuad_.br = {Vec3(right, bottom, 0), Color4B(), Tex2F(1, 1)};
}

// Needs atlas_ still set, so call it before replacing or clearing the atlas. The epoch under which
// the pages were held goes along with each release.
void Label::releaseGlyphPages() {
    if (atlas_)
        for (int page : heldPages_) atlas_->releasePage(page, atlasEpoch_);
    heldPages_.clear();
}

void Label::buildGlyphQuads() {
    glyphsDirty_ = false;
    glyphQuads_.clear();
    runs_.clear();
    // The quads are stored as shadow, outline, fill; these two indices mark where the first two
    // groups end.
    shadowEnd_ = outlineEnd_ = 0;
    // The pages of the last layout stay held until the new glyphs are placed.
    std::shared_ptr<GlyphAtlas> oldAtlas = atlas_;
    std::vector<int> oldPages;
    oldPages.swap(heldPages_);
    const unsigned oldEpoch = atlasEpoch_;
    // Releases the old pages on every way out, early returns included. A page used by both layouts
    // is retained again before its old hold ends. The struct refers to the locals above, which
    // outlive it because they are declared first.
    struct ReleaseOld {
        const std::shared_ptr<GlyphAtlas>& atlas;
        const std::vector<int>& pages;
        unsigned epoch;
        ~ReleaseOld() {
            if (atlas)
                for (int page : pages) atlas->releasePage(page, epoch);
        }
    } releaseOld{oldAtlas, oldPages, oldEpoch};

    if (!ttf_) {
        atlas_ = nullptr;
        return;
    }
    if (!withinLimits()) return;
    const Size& content = getContentSize();
    if (!atlas_ || atlas_->getFont() != ttf_ || atlas_->getOutline() != outlineSize_)
        atlas_ = GlyphAtlas::get(ttf_, outlineSize_);
    if (!atlas_) return;
    // Noted before glyphs are requested; getTexture() compares it with the atlas's current epoch
    // and rebuilds the quads when they differ.
    atlasEpoch_ = atlas_->epoch();

    // Each glyph's fill (and outline), its page held before the next is asked for.
    struct Placement {
        GlyphAtlas::Glyph fill, outline;
        int penX, baseline;
    };
    std::vector<Placement> glyphs;
    glyphs.reserve(placed_.size());
    // Retains a page once per label, however many glyphs lie on it, to match the single release
    // per entry. A negative page means there is nothing to hold.
    auto hold = [this](int page) {
        if (page >= 0 && std::find(heldPages_.begin(), heldPages_.end(), page) == heldPages_.end()) {
            atlas_->retainPage(page);
            heldPages_.push_back(page);
        }
    };
    for (const Placed& p : placed_) {
        Placement g;
        g.penX = static_cast<int>(std::lround(p.x));
        g.baseline = static_cast<int>(std::lround(lines_[p.line].top - ttf_->getAscender()));
        g.fill = atlas_->glyph(p.cp, false);
        hold(g.fill.page);
        if (outlineSize_ > 0) {
            g.outline = atlas_->glyph(p.cp, true);
            hold(g.outline.page);
        }
        glyphs.push_back(g);
    }

    // Glyphs are cut to the box grown by the outline width and a pixel.
    const int pad = outlineSize_ + 1;
    const float clipL = static_cast<float>(-pad), clipB = static_cast<float>(-pad);
    const float clipR = std::ceil(content.width) + static_cast<float>(pad);
    const float clipT = std::ceil(content.height) + static_cast<float>(pad);
    const float pageSide = static_cast<float>(atlas_->getPageSide());
    // Cuts the glyph to the clip box first and shifts afterwards, so a shadow loses the same parts
    // as the text it copies.
    auto emit = [&](const GlyphAtlas::Glyph& g, int penX, int baseline, float dx, float dy) {
        if (g.page < 0) return;
        const float l = static_cast<float>(penX + g.left), t = static_cast<float>(baseline + g.top);
        const float r = l + static_cast<float>(g.width), b = t - static_cast<float>(g.height);
        const float cl = std::max(l, clipL), cr = std::min(r, clipR);
        const float ct = std::min(t, clipT), cb = std::max(b, clipB);
        if (cl >= cr || cb >= ct) return;
        // Texture coordinates move with the cut edges. With pad 1, a glyph whose left edge is at
        // -5 loses 4 pixels, so u0 advances by 4 / pageSide.
        const float u0 = g.u0 + (cl - l) / pageSide, u1 = g.u1 - (r - cr) / pageSide;
        const float v0 = g.v0 + (t - ct) / pageSide, v1 = g.v1 - (cb - b) / pageSide;
        V3F_C4B_T2F_Quad q;
        q.tl = {Vec3(cl + dx, ct + dy, 0), Color4B(), Tex2F(u0, v0)};
        q.bl = {Vec3(cl + dx, cb + dy, 0), Color4B(), Tex2F(u0, v1)};
        q.tr = {Vec3(cr + dx, ct + dy, 0), Color4B(), Tex2F(u1, v0)};
        q.br = {Vec3(cr + dx, cb + dy, 0), Color4B(), Tex2F(u1, v1)};
        // A run is a stretch of consecutive quads on one page. Pages 0, 0, 1, 0 give three runs,
        // not two, because merging them would change the drawing order. Runs may cross from shadow
        // to outline to fill, as colour is stored per vertex.
        if (runs_.empty() || runs_.back().page != g.page) runs_.push_back(Run{g.page, glyphQuads_.size(), 0});
        ++runs_.back().count;
        glyphQuads_.push_back(q);
    };
    // The shadow is the outlined (or filled) text's copy at the offset.
    if (shadow_)
        for (const Placement& g : glyphs)
            emit(outlineSize_ > 0 ? g.outline : g.fill, g.penX, g.baseline, shadowOffset_.width, shadowOffset_.height);
    shadowEnd_ = glyphQuads_.size();
    if (outlineSize_ > 0)
        for (const Placement& g : glyphs) emit(g.outline, g.penX, g.baseline, 0, 0);
    outlineEnd_ = glyphQuads_.size();
    for (const Placement& g : glyphs) emit(g.fill, g.penX, g.baseline, 0, 0);
    updateGlyphColors();
}

// Also the step that makes draw() build or refresh the atlas quads. Null for a bitmap font or when
// no glyph is visible; otherwise the page of the first run.
Texture2D* Label::getTexture() {
    getContentSize();
    if (!ttf_) return nullptr;
    if (glyphsDirty_ || (atlas_ && atlas_->epoch() != atlasEpoch_)) buildGlyphQuads();
    return runs_.empty() ? nullptr : atlas_->page(runs_.front().page);
}

void Label::updateGlyphColors() {
    const Color4B node = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    const Color4B shadow = tinted(node, shadowColor_), outline = tinted(node, outlineColor_),
                  fill = tinted(node, textColor_);
    for (size_t k = 0; k < glyphQuads_.size(); ++k) {
        // With three visible glyphs, a shadow and an outline, quads 0 to 2 are shadow, 3 to 5
        // outline and 6 to 8 fill.
        const Color4B& c = k < shadowEnd_ ? shadow : k < outlineEnd_ ? outline : fill;
        V3F_C4B_T2F_Quad& q = glyphQuads_[k];
        q.tl.colors = q.tr.colors = q.bl.colors = q.br.colors = c;
    }
}

// Bitmap glyphs take the node's colour alone; the text, outline and shadow colours apply to
// TrueType quads.
void Label::updateColor() {
    Color4B c = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    for (auto& page : bmQuads_)
        for (auto& q : page.second) q.tl.colors = q.tr.colors = q.bl.colors = q.br.colors = c;
    updateGlyphColors();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    invalidateLayout();
}

// The picture needs no rebuild, because draw() passes the text colour as a uniform.
void Label::setTextColor(const Color4B& color) {
    textColor_ = color;
    updateGlyphColors();
}

void Label::enableOutline(const Color4B& color, int size) {
    outlineColor_ = color;
    if (size < 0) size = 0;
    // A new size needs other glyph images but moves no glyph, so the layout stays valid. A new
    // colour alone just recolours the quads.
    if (size != outlineSize_) {
        outlineSize_ = size;
        glyphsDirty_ = pictureDirty_ = true;
    }
    updateGlyphColors();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
    // A new offset moves the shadow quads stored with the text. The picture stays valid, since
    // draw() shifts a copy of its quad instead.
    if (!shadow_ || !(offset == shadowOffset_)) glyphsDirty_ = true;
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    updateGlyphColors();
}

void Label::disableEffect() {
    if (shadow_ || outlineSize_ != 0) glyphsDirty_ = true;
    if (outlineSize_ != 0) pictureDirty_ = true;
    shadow_ = false;
    outlineSize_ = 0;
}

void Label::setFontSize(float size) {
    if (!ttf_ || size == fontSize_ || size <= 0) return;
    // On failure the old font and size both stay, so fontSize_ keeps describing the loaded font.
    auto font = TrueTypeFont::get(fontFile_, pixelSize(size));
    if (!font) return;
    ttf_ = font;
    fontSize_ = size;
    invalidateLayout();
}

// A bitmap-font label refuses and returns false. A system-font label becomes a TTF one, and the
// current font size carries over.
bool Label::setTTFFontFile(const std::string& fontFile) {
    if (kind_ == Kind::BMFont) return false;
    std::shared_ptr<TrueTypeFont> keep = ttf_;
    std::string keepFile = fontFile_, keepRequested = fontFileRequested_;
    if (!loadTTF(fontFile, fontSize_)) {
        ttf_ = keep;
        fontFile_ = keepFile;
        fontFileRequested_ = keepRequested;
        return false;
    }
    kind_ = Kind::TTF;
    invalidateLayout();
    return true;
}

void Label::setSystemFontName(const std::string& name) {
    if (kind_ == Kind::BMFont) return;
    systemFontName_ = name;
    std::string file = (!name.empty() && FileUtils::getInstance()->isFileExist(name)) ? name
                                                                                      : RenderSystem::getSystemFontFile();
    if (loadTTF(file, fontSize_)) invalidateLayout();
    kind_ = Kind::SystemFont;
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
    // Loaded before anything is changed, so a failure leaves the label as it was.
    auto font = BitmapFont::get(fntFile);
    if (!font) {
        ZE_ERROR("Label: bitmap font \"%s\" cannot be loaded", fntFile.c_str());
        return false;
    }
    bm_ = font;
    // The metric helpers ask ttf_ first, so it must be null for the bitmap font to take effect.
    ttf_ = nullptr;
    kind_ = Kind::BMFont;
    bmFontFile_ = fntFile;
    // Must precede clearing atlas_, through which the pages are released.
    releaseGlyphPages();
    atlas_ = nullptr;
    picture_ = nullptr;
    glyphQuads_.clear();
    runs_.clear();
    shadowEnd_ = outlineEnd_ = 0;
    invalidateLayout();
    return true;
}

void Label::setDimensions(float width, float height) {
    // Negative sizes become 0, which means sized by the text.
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    invalidateLayout();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(0.0f, width);
    invalidateLayout();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    if (h == hAlign_) return;
    hAlign_ = h;
    invalidateLayout();
}

void Label::setVerticalAlignment(TextVAlignment v) {
    if (v == vAlign_) return;
    vAlign_ = v;
    invalidateLayout();
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    // Runs a pending layout first, since the bitmap quads and the dirty flags tested below depend
    // on it.
    getContentSize();
    const float z = getGlobalZOrder();
    if (bm_) {
        GLProgram* program = ProgramCache::getInstance()->getProgram(programs::kSprite);
        for (const auto& page : bmQuads_)
            renderer->addQuads(z, bm_->page(page.first), program, nullptr, blend_, page.second.data(),
                               page.second.size(), &transform);
        return;
    }
    if (drawsAsPicture()) {
        // A picture made under an earlier GL context is built again, as its texture belonged to
        // that context.
        if (pictureDirty_ || pictureGeneration_ != gl::contextGeneration()) buildPicture();
        if (!picture_) return;
        const Color4B node = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
        V3F_C4B_T2F_Quad q = pictureQuad_;
        GLProgram* label = ProgramCache::getInstance()->getProgram(programs::kLabel);
        // The shadow is submitted before the text to lie beneath it, using the same picture moved
        // by the offset. The quad is then reset so the text is not shifted as well.
        if (shadow_) {
            for (V3F_C4B_T2F* v : {&q.tl, &q.tr, &q.bl, &q.br}) {
                v->vertices.x += shadowOffset_.width;
                v->vertices.y += shadowOffset_.height;
                v->colors = tinted(node, shadowColor_);
            }
            renderer->addQuads(z, picture_.get(), label, nullptr, blend_, &q, 1, &transform);
            q = pictureQuad_;
        }
        GLProgram* outlined = ProgramCache::getInstance()->getProgram(programs::kLabelOutline);
        if (!outlined) return;
        // The program state is kept between draws and replaced only when the cache returns another
        // program.
        if (!pictureState_ || pictureState_->getProgram() != outlined) pictureState_ = ProgramState::create(outlined);
        pictureState_->setUniformVec4("u_textColor", premultipliedVec(textColor_));
        pictureState_->setUniformVec4("u_outlineColor", premultipliedVec(outlineColor_));
        // Vertices carry the node's colour alone, because text and outline colours reach the
        // shader as uniforms.
        q.tl.colors = q.tr.colors = q.bl.colors = q.br.colors = node;
        renderer->addQuads(z, picture_.get(), nullptr, pictureState_.get(), blend_, &q, 1, &transform);
        return;
    }
    if (picture_) {
        // Back to the shared pages (the fade is over).
        picture_ = nullptr;
        pictureDirty_ = true;
    }
    // Builds the quads if needed; null means there is nothing to draw.
    if (!getTexture()) return;
    GLProgram* program = ProgramCache::getInstance()->getProgram(programs::kLabel);
    // Runs go out in stored order, which keeps the shadow beneath the outline and the outline
    // beneath the fill.
    for (const Run& run : runs_)
        renderer->addQuads(z, atlas_->page(run.page), program, nullptr, blend_, glyphQuads_.data() + run.first,
                           run.count, &transform);
}

} // namespace ze
