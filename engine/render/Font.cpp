/*
 * Turns UTF-8 text and font files into code points, metrics, kerning and glyph images or page
 * textures. The two get() functions are the way in: each looks in a cache that lives as long as
 * the process, loads on a miss and stores the font only once loading has fully succeeded. A
 * TrueType font then answers queries lazily from its FreeType face and remembers indices, advances
 * and kernings, while a bitmap font is parsed whole at load and only looked up afterwards. The
 * TrueType queries share the face's single glyph slot, so each load replaces the previous glyph.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace ze {

// Each pass consumes at least one byte and emits one code point, so the byte count reserved here
// is an upper bound. For example C3 A9 gives 0x03 from the lead byte, then (0x03 << 6) | 0x29 =
// 0xE9.
std::u32string utf8ToCodepoints(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            cp = c & 0x1f, extra = 1;
        } else if ((c & 0xf0) == 0xe0) {
            cp = c & 0x0f, extra = 2;
        } else if ((c & 0xf8) == 0xf0) {
            cp = c & 0x07, extra = 3;
        } else {
            // Reached by a continuation byte with no lead before it (0x80 to 0xBF) and by 0xF8 and
            // above, which start no sequence.
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // The bound is tested before the byte is read, so a sequence cut off by the end of the
            // string counts as malformed.
            if (i + k >= n || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        }
        if (!ok) {
            // Only the lead byte is skipped, so the bytes after it are decoded afresh: E2 41 gives
            // U+FFFD and then "A", not one replacement that swallows the letter.
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// --- TrueType ---------------------------------------------------------------------------

namespace {

FT_Library& library() {
    static FT_Library lib = nullptr;
    // A failed start leaves the pointer null, so the next call tries again; callers have to test
    // for null.
    if (!lib && FT_Init_FreeType(&lib) != 0) {
        ZE_ERROR("Font: FreeType does not start");
        lib = nullptr;
    }
    return lib;
}

// By file, then by pixel size: a lookup (several for each label made) builds
// no key.
using FacesBySize = std::unordered_map<int, std::shared_ptr<TrueTypeFont>>;
std::unordered_map<std::string, FacesBySize>& faces() {
    static std::unordered_map<std::string, FacesBySize> m;
    return m;
}

std::map<std::string, std::shared_ptr<BitmapFont>>& bitmapFonts() {
    static std::map<std::string, std::shared_ptr<BitmapFont>> m;
    return m;
}

} // namespace

// Checks run from cheap to costly: the size, the cache, then FreeType. Sizes below 1 are raised to
// 1 before the lookup, so 0 and 1 share one entry. Failures are not cached, so asking again for a
// bad file opens it and logs again.
std::shared_ptr<TrueTypeFont> TrueTypeFont::get(const std::string& fullPath, int pixelSize) {
    if (pixelSize < 1) pixelSize = 1;
    // A glyph taller than the largest texture fits on no glyph page (and would
    // be rendered into a buffer of its size squared).
    const int limit = Texture2D::maxSize();
    // A limit of 0 or less means the largest side is not known, and the size then goes unchecked.
    if (limit > 0 && pixelSize > limit) {
        ZE_ERROR("Font: size %d of \"%s\" is beyond the largest texture side %d", pixelSize, fullPath.c_str(), limit);
        return nullptr;
    }
    auto file = faces().find(fullPath);
    if (file != faces().end()) {
        auto it = file->second.find(pixelSize);
        if (it != file->second.end()) return it->second;
    }
    if (!library()) return nullptr;
    FT_Face face = nullptr;
    if (fullPath.empty() || FT_New_Face(library(), fullPath.c_str(), 0, &face) != 0) {
        ZE_ERROR("Font: \"%s\" is missing or not a font", fullPath.c_str());
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        ZE_ERROR("Font: \"%s\" has no size %d", fullPath.c_str(), pixelSize);
        // No font owns the face yet, so it is released by hand; from the assignment to face_ on,
        // the destructor does it.
        FT_Done_Face(face);
        return nullptr;
    }
    std::shared_ptr<TrueTypeFont> font(new TrueTypeFont());
    font->face_ = face;
    font->path_ = fullPath;
    font->size_ = pixelSize;
    // FreeType gives scaled metrics in 1/64 pixel: a height of 1472 is 23 pixels. The same
    // division recurs for advances and kerning.
    font->lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.0f;
    font->ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    font->hasKerning_ = FT_HAS_KERNING(face);
    // The array has no initialiser of its own, so it must be filled before the first glyphIndex()
    // call. Zero would not do as the mark, since it is the valid answer "no glyph".
    std::fill(std::begin(font->latinIndices_), std::end(font->latinIndices_), -1);
    faces()[fullPath][pixelSize] = font;
    return font;
}

// Drops the cache's references only: a font still held by a label keeps its face until that holder
// lets go.
void TrueTypeFont::purgeAll() { faces().clear(); }

TrueTypeFont::~TrueTypeFont() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

// Low code points go through a plain array and the others through a hash map. A missing glyph's 0
// is stored too, so absent characters are not asked for again.
unsigned TrueTypeFont::glyphIndex(char32_t cp) const {
    FT_Face face = static_cast<FT_Face>(face_);
    if (cp < static_cast<char32_t>(kLatinCodepoints)) {
        int32_t& known = latinIndices_[cp];
        if (known < 0) known = static_cast<int32_t>(FT_Get_Char_Index(face, static_cast<FT_ULong>(cp)));
        return static_cast<unsigned>(known);
    }
    auto it = indices_.find(cp);
    if (it != indices_.end()) return it->second;
    const unsigned index = FT_Get_Char_Index(face, static_cast<FT_ULong>(cp));
    indices_.emplace(cp, index);
    return index;
}

bool TrueTypeFont::hasGlyph(char32_t cp) const { return glyphIndex(cp) != 0; }

// A glyph that is missing or fails to load gets the advance 0, and that is remembered like any
// other value. A miss loads the glyph into the face's slot.
float TrueTypeFont::advance(char32_t cp) const {
    auto it = advances_.find(cp);
    if (it != advances_.end()) return it->second;
    FT_Face face = static_cast<FT_Face>(face_);
    float a = 0;
    FT_UInt index = glyphIndex(cp);
    if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0)
        a = static_cast<float>(face->glyph->advance.x) / 64.0f;
    advances_[cp] = a;
    return a;
}

float TrueTypeFont::kerning(char32_t left, char32_t right) const {
    if (!hasKerning_) return 0;
    const unsigned l = glyphIndex(left), r = glyphIndex(right);
    // Packs both indices into one key: left 3 and right 5 give 0x0000000300000005. The order
    // matters, as the pair (5, 3) may kern differently.
    const uint64_t key = (static_cast<uint64_t>(l) << 32) | r;
    auto it = kernings_.find(key);
    if (it != kernings_.end()) return it->second;
    FT_Vector k{0, 0};
    FT_Get_Kerning(static_cast<FT_Face>(face_), l, r, FT_KERNING_DEFAULT, &k);
    // Pairs without kerning are stored as 0 too, so each pair reaches FreeType once. A k.x of -64
    // moves the right glyph one pixel closer.
    const float value = static_cast<float>(k.x) / 64.0f;
    kernings_.emplace(key, value);
    return value;
}

// Returns an empty Glyph with exists false when the font lacks the character. Once exists and
// advance are set, every early return still gives a glyph that takes up room in the line but has
// no pixels.
TrueTypeFont::Glyph TrueTypeFont::render(char32_t cp, int outline) const {
    Glyph g;
    FT_Face face = static_cast<FT_Face>(face_);
    FT_UInt index = glyphIndex(cp);
    // Embedded bitmaps are refused, because they can be packed at several pixels per byte, while
    // the copy below reads one coverage byte per pixel.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
    g.exists = true;
    g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    auto copy = [&g](const FT_Bitmap& bm) {
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
        for (int y = 0; y < g.height; ++y) {
            // Rows may be padded, so they are copied one by one. A negative pitch means the bottom
            // row comes first in memory: with 3 rows and pitch -4, the top row starts at offset 8
            // and the last at 0.
            const unsigned char* row = bm.buffer + (bm.pitch >= 0 ? y * bm.pitch : (g.height - 1 - y) * -bm.pitch);
            std::copy(row, row + g.width, g.coverage.begin() + static_cast<size_t>(y) * g.width);
        }
    };
    if (outline <= 0) {
        // A space has an outline without contours; it keeps its advance and a bitmap of size 0.
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_contours == 0) return g;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        copy(face->glyph->bitmap);
        return g;
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours == 0) return g;
    // The stroker works on a separate glyph object, so this copy is taken out of the slot and must
    // be released below.
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return g;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library(), &stroker) == 0) {
        // The radius is in 1/64 pixel, so an outline of 2 is passed as 128.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outline) * 64, FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        // The outside border, filled: the glyph grown by the outline radius.
        FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
        FT_Stroker_Done(stroker);
    }
    // On success the bitmap glyph replaces the outline in the same variable and the old one is
    // destroyed; on failure the outline stays. Either way one FT_Done_Glyph below releases what is
    // left.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
        g.left = bg->left;
        g.top = bg->top;
        copy(bg->bitmap);
    }
    FT_Done_Glyph(glyph);
    return g;
}

// --- Bitmap fonts --------------------------------------------------------------------

namespace {

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, std::string& tag) {
    std::map<std::string, std::string> out;
    size_t i = 0, n = line.size();
    while (i < n && line[i] == ' ') ++i;
    size_t start = i;
    while (i < n && line[i] != ' ') ++i;
    tag = line.substr(start, i - start);
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // A word without "=" is dropped; the next pass skips the blank it stopped at.
        if (i >= n || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line. Here i ends up beyond n, which the
            // loop conditions allow for.
            if (close == std::string::npos) close = n;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        if (!key.empty()) out[key] = value;
    }
    return out;
}

// Leaves out untouched on failure, so optional fields keep the default the caller set. Trailing
// text is ignored: "12px" reads as 12, while "px" fails.
bool toInt(const std::map<std::string, std::string>& f, const char* key, int& out) {
    auto it = f.find(key);
    if (it == f.end() || it->second.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str()) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

// The cache key is the resolved path, so different names that lead to one file share a font.
std::shared_ptr<BitmapFont> BitmapFont::get(const std::string& fntFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (full.empty()) {
        ZE_ERROR("BitmapFont: \"%s\" not found", fntFile.c_str());
        return nullptr;
    }
    auto it = bitmapFonts().find(full);
    if (it != bitmapFonts().end()) return it->second;
    std::string text;
    if (!FileUtils::getInstance()->readFile(full, text)) {
        ZE_ERROR("BitmapFont: cannot read \"%s\"", fntFile.c_str());
        return nullptr;
    }
    std::shared_ptr<BitmapFont> font(new BitmapFont());
    if (!font->parse(text, full)) return nullptr;
    bitmapFonts()[full] = font;
    return font;
}

void BitmapFont::purgeAll() { bitmapFonts().clear(); }

// Fills the font line by line and returns false at the first unusable common, page or char line;
// get() then discards the half-filled object. Lines with other tags are ignored.
bool BitmapFont::parse(const std::string& text, const std::string& fullPath) {
    path_ = fullPath;
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    std::string dir = FileUtils::directoryOf(fullPath);
    while (std::getline(in, line)) {
        // Files with Windows line ends leave a carriage return here, which would otherwise become
        // part of an unquoted file name at the end of a line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag;
        auto f = fields(line, tag);
        if (tag == "common") {
            int lh = 0, base = 0;
            if (!toInt(f, "lineHeight", lh) || lh <= 0) {
                ZE_ERROR("BitmapFont: \"%s\": bad common line", fullPath.c_str());
                return false;
            }
            toInt(f, "base", base);
            lineHeight_ = static_cast<float>(lh);
            base_ = static_cast<float>(base);
            sawCommon = true;
        } else if (tag == "page") {
            int id = 0;
            auto file = f.find("file");
            if (!toInt(f, "id", id) || file == f.end() || file->second.empty()) {
                ZE_ERROR("BitmapFont: \"%s\": bad page line", fullPath.c_str());
                return false;
            }
            // Page names are relative to the font file: "a.png" named by "fonts/b.fnt" becomes
            // "fonts/a.png".
            std::string pagePath = dir.empty() ? file->second : dir + "/" + file->second;
            Texture2D* t = TextureCache::getInstance()->addImage(pagePath);
            if (!t) {
                ZE_ERROR("BitmapFont: \"%s\": page image \"%s\" cannot be loaded", fullPath.c_str(),
                         file->second.c_str());
                return false;
            }
            pages_[id] = t;
        } else if (tag == "char") {
            Char c;
            int id = 0;
            if (!toInt(f, "id", id) || !toInt(f, "x", c.x) || !toInt(f, "y", c.y) || !toInt(f, "width", c.width) ||
                !toInt(f, "height", c.height) || !toInt(f, "xadvance", c.xadvance)) {
                ZE_ERROR("BitmapFont: \"%s\": bad char line \"%s\"", fullPath.c_str(), line.c_str());
                return false;
            }
            toInt(f, "xoffset", c.xoffset);
            toInt(f, "yoffset", c.yoffset);
            toInt(f, "page", c.page);
            chars_[static_cast<char32_t>(id)] = c;
        } else if (tag == "kerning") {
            int a = 0, b = 0, amount = 0;
            // Kerning is optional, so an incomplete line is skipped instead of failing the font.
            if (toInt(f, "first", a) && toInt(f, "second", b) && toInt(f, "amount", amount))
                kernings_[{static_cast<char32_t>(a), static_cast<char32_t>(b)}] = amount;
        }
    }
    if (!sawCommon || pages_.empty()) {
        ZE_ERROR("BitmapFont: \"%s\" has no common line or no page", fullPath.c_str());
        return false;
    }
    // Checked after the whole file is read, so char lines may come before the page they name.
    for (const auto& kv : chars_) {
        if (!pages_.count(kv.second.page)) {
            ZE_ERROR("BitmapFont: \"%s\": a glyph names the missing page %d", fullPath.c_str(), kv.second.page);
            return false;
        }
    }
    return true;
}

// The pointer leads into the font's own map, which does not change after parsing, so it is valid
// while the font lives.
const BitmapFont::Char* BitmapFont::find(char32_t cp) const {
    auto it = chars_.find(cp);
    return it == chars_.end() ? nullptr : &it->second;
}

int BitmapFont::kerning(char32_t left, char32_t right) const {
    auto it = kernings_.find({left, right});
    return it == kernings_.end() ? 0 : it->second;
}

Texture2D* BitmapFont::page(int id) const {
    auto it = pages_.find(id);
    return it == pages_.end() ? nullptr : it->second.get();
}

} // namespace ze
