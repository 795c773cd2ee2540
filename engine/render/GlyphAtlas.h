#pragma once
// The glyph pages shared by the TrueType labels of one face, pixel size and
// outline width. Each glyph is rendered once by FreeType (filled, and with an
// outline width also grown by it) into a coverage texture, where every label of
// that font finds it: labels draw their glyphs as quads from the same pages
// with their colours in the vertices, so they batch with each other.
//
// Labels hold the pages their quads use. When no page has room for a new
// glyph, a page that no label holds is cleared and filled again, otherwise a
// new page is made. The atlas lives while a label uses it. Pages made under an
// older GL context are dropped at the next use: epoch() changes, and labels
// place their glyphs again. Render thread.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace ze {

class Texture2D;
class TrueTypeFont;

class GlyphAtlas {
public:
    struct Glyph {
        // -1: nothing to draw (a blank or missing glyph, or one larger than a page).
        int page = -1;
        // The quad relative to the pen on the baseline, in pixels (y upwards):
        // the glyph's bitmap with one clear texel around it.
        int left = 0, top = 0, width = 0, height = 0;
        // Its texture coordinates on the page; v0 is the top row.
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    // The atlas of a font and an outline width (0: filled glyphs only).
    static std::shared_ptr<GlyphAtlas> get(const std::shared_ptr<TrueTypeFont>& font, int outline);
    // The largest page side of atlases that have no page yet (4096 unless set;
    // always within the driver's largest texture side). 0 restores the default.
    static void setMaxPageSide(int side);

    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    const std::shared_ptr<TrueTypeFont>& getFont() const { return font_; }
    int getOutline() const { return outline_; }

    // The glyph filled, or grown by the outline width, rendered and placed on
    // first use. A page it lands on may be made or cleared: callers hold the
    // pages of the glyphs they keep before asking for more.
    Glyph glyph(char32_t cp, bool outlined);
    Texture2D* page(int index) const;
    size_t getPageCount() const { return pages_.size(); }
    // The side of every page (0 before the first one).
    int getPageSide() const { return side_; }

    void retainPage(int index);
    // A release under another epoch than the current one is ignored.
    void releasePage(int index, unsigned epoch);
    // Changes whenever every page is dropped (a new GL context): glyphs asked
    // for before lie on pages that are gone.
    unsigned epoch();

private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    struct Page {
        RefPtr<Texture2D> texture;
        int users = 0;
        std::vector<Shelf> shelves;
        int nextY = 0;
        std::vector<uint64_t> keys;  // glyphs placed on it
    };

    GlyphAtlas(const std::shared_ptr<TrueTypeFont>& font, int outline);
    void checkContext();
    bool place(int w, int h, int& page, int& x, int& y);
    static bool placeOn(Page& p, int side, int w, int h, int& x, int& y);
    bool clearPage(Page& p);
    int pageSideFor() const;

    std::shared_ptr<TrueTypeFont> font_;
    int outline_ = 0;
    int side_ = 0;
    unsigned generation_ = 0;
    unsigned epoch_ = 0;
    bool loggedTooLarge_ = false;
    std::vector<Page> pages_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
};

} // namespace ze
