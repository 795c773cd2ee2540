/*
 * Renders glyphs on first use and packs them onto square alpha textures, shared by the users of
 * one font and outline width. A request to glyph() goes through the context check and the glyph
 * map, then font rendering, place() and the upload of the coverage. Pages are filled in rows
 * called shelves, and each page lists the keys it holds, so that clearing it also removes them
 * from the map. Page indices count within one epoch, so releasePage takes the epoch along with the
 * index.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/Log.h"
#include "engine/render/Font.h"
#include "engine/render/GL.h"
#include "engine/render/Texture2D.h"

namespace ze {
namespace {

constexpr int kDefaultMaxPageSide = 4096;
int g_maxPageSide = kDefaultMaxPageSide;

// Atlases by font and outline width, while a label uses them. An atlas keeps
// its font alive, so a live entry's key names a live font.
std::map<std::pair<const TrueTypeFont*, int>, std::weak_ptr<GlyphAtlas>>& atlases() {
    static std::map<std::pair<const TrueTypeFont*, int>, std::weak_ptr<GlyphAtlas>> m;
    return m;
}

// The low bit tells the two forms of a character apart: 'A' (65) is 130 filled and 131 outlined.
uint64_t keyOf(char32_t cp, bool outlined) { return (static_cast<uint64_t>(cp) << 1) | (outlined ? 1u : 0u); }

} // namespace

std::shared_ptr<GlyphAtlas> GlyphAtlas::get(const std::shared_ptr<TrueTypeFont>& font, int outline) {
    if (!font) return nullptr;
    outline = std::max(0, outline);
    auto& m = atlases();
    auto key = std::make_pair(font.get(), outline);
    auto it = m.find(key);
    if (it != m.end()) {
        if (auto live = it->second.lock()) return live;
    }
    // Expired entries go before a new one is added: their font may be freed, and a new font could
    // get the same address.
    for (auto e = m.begin(); e != m.end();) e = e->second.expired() ? m.erase(e) : std::next(e);
    std::shared_ptr<GlyphAtlas> atlas(new GlyphAtlas(font, outline));
    m[key] = atlas;
    return atlas;
}

void GlyphAtlas::setMaxPageSide(int side) { g_maxPageSide = side > 0 ? side : kDefaultMaxPageSide; }

GlyphAtlas::GlyphAtlas(const std::shared_ptr<TrueTypeFont>& font, int outline) : font_(font), outline_(outline) {}

GlyphAtlas::~GlyphAtlas() = default;

unsigned GlyphAtlas::epoch() {
    checkContext();
    return epoch_;
}

void GlyphAtlas::checkContext() {
    if (generation_ == gl::contextGeneration()) return;
    // The textures of an older context are gone with it (their objects skip the
    // delete), and so is every glyph on them.
    generation_ = gl::contextGeneration();
    pages_.clear();
    glyphs_.clear();
    // A side of 0 makes the next glyph choose the page side again, within the limits of the new
    // context.
    side_ = 0;
    ++epoch_;
}

Texture2D* GlyphAtlas::page(int index) const {
    return index >= 0 && static_cast<size_t>(index) < pages_.size() ? pages_[index].texture.get() : nullptr;
}

void GlyphAtlas::retainPage(int index) {
    if (index >= 0 && static_cast<size_t>(index) < pages_.size()) ++pages_[index].users;
}

void GlyphAtlas::releasePage(int index, unsigned epoch) {
    // After a context change the same index may name a new page, whose count must not drop for an
    // old hold.
    if (epoch != epoch_ || index < 0 || static_cast<size_t>(index) >= pages_.size()) return;
    if (pages_[index].users > 0) --pages_[index].users;
}

// Room for a dozen lines of glyphs with their outline and clear border, as a
// power of two from 256 within the largest page side.
int GlyphAtlas::pageSideFor() const {
    const int cap = std::min(g_maxPageSide, Texture2D::maxSize());
    if (cap <= 0) return 0;
    // A line height of 40 with an outline of 2 gives a cell of 48; twelve cells are 576, so the
    // side is 1024 if the cap allows.
    const double cell = std::ceil(static_cast<double>(font_->getLineHeight())) + 2.0 * outline_ + 4.0;
    int side = 256;
    while (side < cap && side < cell * 12) side *= 2;
    return std::min(side, cap);
}

bool GlyphAtlas::placeOn(Page& p, int side, int w, int h, int& x, int& y) {
    // The shelf that wastes the least height, or a new one under the others.
    Shelf* best = nullptr;
    for (Shelf& s : p.shelves) {
        if (s.height < h || s.x + w > side) continue;
        if (!best || s.height < best->height) best = &s;
    }
    // A shelf is taken at once only if little height is lost: a glyph 20 high accepts up to 26. A
    // taller shelf is used further down, when no new one fits.
    if (best && best->height <= h + std::max(2, h / 3)) {
        x = best->x;
        y = best->y;
        best->x += w;
        return true;
    }
    if (w <= side && p.nextY + h <= side) {
        p.shelves.push_back(Shelf{p.nextY, h, w});
        x = 0;
        y = p.nextY;
        p.nextY += h;
        return true;
    }
    if (best) {
        x = best->x;
        y = best->y;
        best->x += w;
        return true;
    }
    return false;
}

bool GlyphAtlas::clearPage(Page& p) {
    std::vector<uint8_t> zeros(static_cast<size_t>(side_) * side_, 0);
    // The upload comes first, so that a failure leaves the records of glyphs and shelves as they
    // were.
    if (!p.texture->initWithAlpha(zeros.data(), side_, side_)) return false;
    for (uint64_t k : p.keys) glyphs_.erase(k);
    p.keys.clear();
    p.shelves.clear();
    p.nextY = 0;
    return true;
}

bool GlyphAtlas::place(int w, int h, int& page, int& x, int& y) {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (placeOn(pages_[i], side_, w, h, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    }
    // Full: a page no label holds is filled again, else a new one is made.
    for (size_t i = 0; i < pages_.size(); ++i) {
        // Held pages are passed over because quads made earlier still point at their texels.
        if (pages_[i].users == 0 && !pages_[i].keys.empty() && clearPage(pages_[i]) &&
            placeOn(pages_[i], side_, w, h, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    }
    Page p;
    p.texture = Texture2D::create();
    std::vector<uint8_t> zeros(static_cast<size_t>(side_) * side_, 0);
    if (!p.texture->initWithAlpha(zeros.data(), side_, side_)) return false;
    if (!placeOn(p, side_, w, h, x, y)) return false;
    pages_.push_back(std::move(p));
    page = static_cast<int>(pages_.size() - 1);
    return true;
}

GlyphAtlas::Glyph GlyphAtlas::glyph(char32_t cp, bool outlined) {
    checkContext();
    // Without an outline width both forms are the same, so they share one key.
    outlined = outlined && outline_ > 0;
    const uint64_t key = keyOf(cp, outlined);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph out;
    TrueTypeFont::Glyph g = font_->render(cp, outlined ? outline_ : 0);
    if (!g.exists || g.width <= 0 || g.height <= 0) {
        // The empty result is kept too, so that a blank is not rendered again for each use.
        glyphs_[key] = out;
        return out;
    }
    if (side_ == 0) side_ = pageSideFor();
    if (side_ <= 0) return out;  // no GL context: nothing is kept
    // One clear texel on each side keeps texture filtering from picking up a neighbouring glyph.
    const int w = g.width + 2, h = g.height + 2;
    if (w > side_ || h > side_) {
        if (!loggedTooLarge_) {
            loggedTooLarge_ = true;
            ZE_ERROR("Label: glyph U+%04X of \"%s\" at %d px is %d x %d, larger than a glyph page of %d; it is not "
                     "drawn",
                     static_cast<unsigned>(cp), font_->getPath().c_str(), font_->getPixelSize(), g.width, g.height,
                     side_);
        }
        glyphs_[key] = out;
        return out;
    }
    int page = -1, x = 0, y = 0;
    if (!place(w, h, page, x, y)) return out;  // no texture: asked again next time
    // Taken after place(), which may add a page and so move the others in memory.
    Page& p = pages_[page];
    // The result still has page -1 here, so a failed upload draws nothing and is tried again on
    // the next request.
    if (!p.texture->updateRect(x + 1, y + 1, g.width, g.height, g.coverage.data())) return out;
    p.keys.push_back(key);
    const float side = static_cast<float>(side_);
    out.page = page;
    out.left = g.left - 1;
    out.top = g.top + 1;
    out.width = w;
    out.height = h;
    out.u0 = static_cast<float>(x) / side;
    out.v0 = static_cast<float>(y) / side;
    out.u1 = static_cast<float>(x + w) / side;
    out.v1 = static_cast<float>(y + h) / side;
    glyphs_[key] = out;
    return out;
}

} // namespace ze
