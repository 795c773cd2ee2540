/*
 * Turns atlas text into pages and regions, then finds each page's texture and computes the
 * regions' texture coordinates. Data flow in one direction: the text is cut into trimmed lines,
 * lines become pages and regions, pages get a texture or at least a pixel size, and only then can
 * coordinates be divided by that size. Off the render thread a page may end with a size but no
 * texture, or with a texture whose parameters are not yet set. resolvePages() later completes such
 * pages on the render thread, and must run before the atlas is drawn whenever isResolved() answers
 * false.
 */
#include "engine/anim/Atlas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TextureRegistry.h"

namespace ze {

namespace {

// Whether a number read from the text converts to an int (NaN and values out
// of range do not).
bool fitsInt(float v) { return v > -2147483648.0f && v < 2147483648.0f; }

// A view into the atlas text, not a copy: it is valid only while that text lives, and it is not
// zero-terminated. Use str() where a C string is needed.
struct Line {
    const char* begin;
    const char* end;
    bool empty() const { return begin == end; }
    std::string str() const { return std::string(begin, end); }
    bool equals(const char* s) const {
        size_t n = std::strlen(s);
        return static_cast<size_t>(end - begin) == n && std::memcmp(begin, s, n) == 0;
    }
};

// Takes no account of the locale and accepts bytes above 127, for which std::isspace on a signed
// char would be undefined. Counting '\r' as blank is what makes "\r\n" line ends work.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Input that is all blank gives an empty view, since the second loop stops at the b the first one
// reached.
Line trim(const char* b, const char* e) {
    while (b < e && isBlank(*b)) ++b;
    while (e > b && isBlank(e[-1])) --e;
    return {b, e};
}

// Folds only A to Z, so bytes of UTF-8 sequences must match exactly.
bool equalsIgnoreCase(const Line& l, const char* s) {
    size_t n = std::strlen(s);
    if (static_cast<size_t>(l.end - l.begin) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = l.begin[i], b = s[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Splits "a, b, c" into trimmed parts.
int splitValues(const Line& value, Line* out, int max) {
    // Returns how many parts were written; entries of out past that count stay unset. An empty
    // value still gives one empty part, and "1," gives two, the second empty. Splitting stops
    // silently at max, so callers that want exactly two parts ask for three: "1,2,3" then yields 3
    // and is rejected instead of passing as a pair.
    int n = 0;
    const char* p = value.begin;
    while (n < max) {
        const char* comma = p;
        while (comma < value.end && *comma != ',') ++comma;
        out[n++] = trim(p, comma);
        if (comma >= value.end) break;
        p = comma + 1;
    }
    return n;
}

bool parseNumber(const Line& l, float& out) {
    if (l.empty()) return false;
    // strtod needs a terminated string, while the view ends in the middle of the text, hence the
    // copy.
    std::string s = l.str();
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The whole part must be consumed: "12px" stops at 'p' and is refused. strtod also takes "nan"
    // and "inf", so callers that convert to int check fitsInt() first.
    if (end == s.c_str() || *end != '\0') return false;
    out = static_cast<float>(v);
    return true;
}

// On failure a may already be overwritten. The callers give up the whole parse in that case, so
// the half-written pair is not used.
bool parsePair(const Line& value, float& a, float& b) {
    Line parts[3];
    if (splitValues(value, parts, 3) != 2) return false;
    return parseNumber(parts[0], a) && parseNumber(parts[1], b);
}

// Leaves out unchanged for an unknown name. "mipmap" alone is a short form of the linear-linear
// mode.
bool parseFilter(const Line& l, GLenum& out) {
    if (equalsIgnoreCase(l, "nearest")) out = GL_NEAREST;
    else if (equalsIgnoreCase(l, "linear")) out = GL_LINEAR;
    else if (equalsIgnoreCase(l, "mipmap") || equalsIgnoreCase(l, "mipmaplinearlinear")) out = GL_LINEAR_MIPMAP_LINEAR;
    else if (equalsIgnoreCase(l, "mipmapnearestnearest")) out = GL_NEAREST_MIPMAP_NEAREST;
    else if (equalsIgnoreCase(l, "mipmaplinearnearest")) out = GL_LINEAR_MIPMAP_NEAREST;
    else if (equalsIgnoreCase(l, "mipmapnearestlinear")) out = GL_NEAREST_MIPMAP_LINEAR;
    else return false;
    return true;
}

// Textures carry no mipmaps here: a mipmapped minification filter falls back to
// the plain filter it starts from.
GLenum withoutMipmaps(GLenum f) {
    switch (f) {
    case GL_LINEAR_MIPMAP_LINEAR:
    case GL_LINEAR_MIPMAP_NEAREST: return GL_LINEAR;
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_NEAREST_MIPMAP_LINEAR: return GL_NEAREST;
    default: return f;
    }
}

// Assembles a big-endian number whatever the byte order of the machine: 00 00 01 00 gives 256. The
// casts come before the shifts so that a high first byte is not shifted into the sign bit of an
// int.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace

bool readImageSize(const std::string& path, int& width, int& height) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return false;
    FILE* f = std::fopen(full.c_str(), "rb");
    if (!f) return false;
    unsigned char buf[65536];
    // Only the first 64 KB are examined. A JPEG whose frame header comes later, behind large
    // metadata segments, is reported as unreadable.
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A PNG starts with an 8-byte signature, then a chunk length (4 bytes) and the type "IHDR" (4
    // bytes), which puts the width at offset 16 and the height at 20. The test for 24 bytes covers
    // all the reads below.
    if (n >= 24 && std::memcmp(buf, kPng, 8) == 0 && std::memcmp(buf + 12, "IHDR", 4) == 0) {
        width = static_cast<int>(be32(buf + 16));
        height = static_cast<int>(be32(buf + 20));
        return width > 0 && height > 0;
    }
    if (n >= 4 && buf[0] == 0xFF && buf[1] == 0xD8) {
        // Starts after the two-byte start marker and hops from segment to segment. The bound i + 9
        // < n keeps the reads up to buf[i + 8] inside the bytes that were read.
        size_t i = 2;
        while (i + 9 < n) {
            if (buf[i] != 0xFF) return false;
            unsigned char marker = buf[i + 1];
            // Markers may be preceded by extra 0xFF fill bytes; step over one and look again.
            if (marker == 0xFF) { ++i; continue; }
            size_t len = (size_t(buf[i + 2]) << 8) | buf[i + 3];
            // Frame headers use markers C0 to CF, except C4 (Huffman tables), C8 (reserved) and CC
            // (arithmetic coding tables), which carry no image size.
            bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) {
                // After the marker and the length comes one byte of sample precision, then the
                // height before the width.
                height = (buf[i + 5] << 8) | buf[i + 6];
                width = (buf[i + 7] << 8) | buf[i + 8];
                return width > 0 && height > 0;
            }
            // The stored length counts its own two bytes but not the marker's two. A segment at 2
            // with length 16 is thus followed by one at 20.
            i += 2 + len;
        }
    }
    return false;
}

// Defined here because the header only forward-declares Texture2D, and destroying the pages
// releases their RefPtr<Texture2D>, which needs the full type.
Atlas::~Atlas() = default;

// Image names in the file are taken relative to the file's own folder, and the path doubles as the
// source name in log lines.
RefPtr<Atlas> Atlas::createFromFile(const std::string& path) {
    std::string text;
    if (!FileUtils::getInstance()->readFile(path, text)) {
        ZE_LOG("atlas: cannot read %s", path.c_str());
        return nullptr;
    }
    return createFromText(text, FileUtils::directoryOf(path), path);
}

// The source serves only for log messages. An atlas whose parse fails is released whole, so
// callers do not see a partly filled one.
RefPtr<Atlas> Atlas::createFromText(const std::string& text, const std::string& folder, const std::string& source) {
    RefPtr<Atlas> atlas = RefPtr<Atlas>::adopt(new (std::nothrow) Atlas());
    if (!atlas) return nullptr;
    atlas->folder_ = folder;
    if (!atlas->parse(text, source.empty() ? std::string("(text)") : source)) return nullptr;
    return atlas;
}

// Reads line by line with two flags as state: expectPage makes the next non-empty line a page
// name, and inPageHeader tells whether properties belong to the page or to the latest region.
// "size" is valid in both places, so only that state decides which one it sets. Textures are
// looked up after the last line, so malformed text is refused before any image is loaded.
bool Atlas::parse(const std::string& text, const std::string& source) {
    const char* p = text.data();
    const char* end = p + text.size();
    bool expectPage = true;   // at the start and after an empty line
    bool inPageHeader = false;
    int lineNo = 0;
    auto fail = [&](const char* what) {
        ZE_LOG("atlas %s: line %d: %s", source.c_str(), lineNo, what);
        return false;
    };
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!eol) eol = end;
        ++lineNo;
        Line line = trim(p, eol);
        // The last line may lack a line end; p then lands on end and the loop stops.
        p = eol < end ? eol + 1 : end;
        if (line.empty()) {
            // Several empty lines in a row act as one, and an empty line at the end adds no page.
            expectPage = true;
            continue;
        }
        // Checked before the page name is taken, so that binary data is refused instead of
        // becoming the name of an image.
        if (std::memchr(line.begin, '\0', static_cast<size_t>(line.end - line.begin))) return fail("not text");
        if (expectPage) {
            AtlasPage page;
            page.name = line.str();
            page.path = folder_.empty() ? page.name : folder_ + "/" + page.name;
            page.format = "RGBA8888";
            pages_.push_back(std::move(page));
            expectPage = false;
            inPageHeader = true;
            continue;
        }
        const char* colon = static_cast<const char*>(std::memchr(line.begin, ':', static_cast<size_t>(line.end - line.begin)));
        // Classifies a line with a colon. In a page header an unknown key leaves isProperty false,
        // so "door: left" there becomes a region name; after a region has started, the same line
        // is skipped. A known key in the wrong place is an error.
        Line key{nullptr, nullptr}, value{nullptr, nullptr};
        bool isProperty = false;
        if (colon) {
            static const char* kPageKeys[] = {"size", "format", "filter", "repeat", "pma"};
            static const char* kRegionKeys[] = {"rotate", "xy", "size", "orig", "offset", "index", "split", "pad"};
            key = trim(line.begin, colon);
            value = trim(colon + 1, line.end);
            bool pageKey = false, regionKey = false;
            for (const char* k : kPageKeys) pageKey = pageKey || key.equals(k);
            for (const char* k : kRegionKeys) regionKey = regionKey || key.equals(k);
            if (inPageHeader) {
                if (regionKey && !pageKey) return fail("region property outside a region");
                isProperty = pageKey;
            } else {
                // A page header line here means the empty line before the page is missing.
                if (pageKey && !regionKey) return fail("page property inside a region");
                isProperty = true;
                if (!regionKey) continue;  // other "key: value" lines are read past
            }
        }
        AtlasPage& page = pages_.back();
        if (isProperty && inPageHeader) {
            if (key.equals("size")) {
                float w, h;
                // Reals such as "512.0" are accepted and truncated. This size is provisional:
                // whenever attachTexture() succeeds, it replaces it with the size of the real
                // image.
                if (!parsePair(value, w, h) || !fitsInt(w) || !fitsInt(h)) return fail("bad page size");
                page.width = static_cast<int>(w);
                page.height = static_cast<int>(h);
            } else if (key.equals("format")) {
                page.format = value.str();
            } else if (key.equals("filter")) {
                Line parts[3];
                // The count is tested first, so parts is read only when both entries were filled.
                // The order in the text is minification, then magnification.
                if (splitValues(value, parts, 3) != 2 || !parseFilter(parts[0], page.minFilter) ||
                    !parseFilter(parts[1], page.magFilter))
                    return fail("bad filter");
                // OpenGL treats a texture without mip levels as incomplete under a mipmapped
                // minification filter, and magnification takes only the two plain filters.
                page.minFilter = withoutMipmaps(page.minFilter);
                page.magFilter = withoutMipmaps(page.magFilter);
            } else if (key.equals("repeat")) {
                std::string r = value.str();
                // An axis that is not named is clamped: "x" repeats horizontally only. The exact
                // spelling is checked afterwards, and a bad one discards the atlas together with
                // these values.
                page.wrapS = r.find('x') != std::string::npos ? GL_REPEAT : GL_CLAMP_TO_EDGE;
                page.wrapT = r.find('y') != std::string::npos ? GL_REPEAT : GL_CLAMP_TO_EDGE;
                if (r != "none" && r != "x" && r != "y" && r != "xy") return fail("bad repeat");
            }
            continue;
        }
        if (isProperty) {
            // A property needs a region on the current page, not just any earlier one; otherwise
            // it would alter the last region of the page before.
            if (regions_.empty() || regions_.back().pageIndex != static_cast<int>(pages_.size()) - 1)
                return fail("region property outside a region");
            AtlasRegion& r = regions_.back();
            if (key.equals("rotate")) {
                // Only quarter turns are supported; "180" or "270" fail instead of being drawn
                // wrongly.
                if (value.equals("true") || value.equals("90")) r.rotate = true;
                else if (value.equals("false") || value.equals("0")) r.rotate = false;
                else return fail("bad rotate");
            } else if (key.equals("xy")) {
                if (!parsePair(value, r.x, r.y)) return fail("bad xy");
            } else if (key.equals("size")) {
                if (!parsePair(value, r.width, r.height) || r.width < 0 || r.height < 0) return fail("bad size");
            } else if (key.equals("orig")) {
                if (!parsePair(value, r.originalWidth, r.originalHeight)) return fail("bad orig");
            } else if (key.equals("offset")) {
                if (!parsePair(value, r.offsetX, r.offsetY)) return fail("bad offset");
            } else if (key.equals("index")) {
                float i;
                if (!parseNumber(value, i) || !fitsInt(i)) return fail("bad index");
                r.index = static_cast<int>(i);
            }
            continue;
        }
        // A region name.
        AtlasRegion r;
        r.name = line.str();
        r.pageIndex = static_cast<int>(pages_.size()) - 1;
        // Only from here on are properties given to the region, which is found again as
        // regions_.back().
        regions_.push_back(std::move(r));
        inPageHeader = false;
    }
    if (pages_.empty()) {
        ZE_LOG("atlas %s: no pages", source.c_str());
        return false;
    }
    for (size_t i = 0; i < regions_.size(); ++i) {
        AtlasRegion& r = regions_[i];
        // A region without "orig" keeps its packed size as its original size.
        if (r.originalWidth == 0 && r.originalHeight == 0) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        // emplace keeps an existing entry, so with duplicate names the first region wins; later
        // ones are reachable through getRegions(). The map holds an index, not a pointer.
        byName_.emplace(r.name, i);
    }
    for (AtlasPage& page : pages_)
        if (!attachTexture(page, source)) return false;
    // Must follow the texture loop, which settles the page sizes the coordinates are divided by.
    for (size_t i = 0; i < pages_.size(); ++i) updateCoordinates(static_cast<int>(i));
    return true;
}

// Succeeds with a texture, or, off the render thread, with just the image size. The registry is
// asked first, so a texture registered under the page's path takes precedence over the file.
bool Atlas::attachTexture(AtlasPage& page, const std::string& source) {
    RefPtr<Texture2D> tex = TextureRegistry::getInstance()->findTexture(page.path);
    if (!tex) {
        if (isRenderThread()) {
            tex = TextureCache::getInstance()->addImage(page.path);
        } else {
            // Here the cache is only searched, under the resolved path; nothing is loaded, because
            // creating a texture needs the render thread.
            std::string full = FileUtils::getInstance()->fullPathForFilename(page.path);
            if (!full.empty()) tex = TextureCache::getInstance()->findTexture(full);
        }
    }
    if (tex) {
        page.texture = tex;
        // The true pixel size overrides the one in the text, so coordinates fit an image whose
        // size differs from its "size:" line.
        page.width = tex->getPixelsWide();
        page.height = tex->getPixelsHigh();
        // Setting parameters is GL work. Off the render thread parametersApplied stays false,
        // which keeps isResolved() false even though the page has its texture.
        if (isRenderThread()) {
            Texture2D::TexParams params;
            params.minFilter = page.minFilter;
            params.magFilter = page.magFilter;
            params.wrapS = page.wrapS;
            params.wrapT = page.wrapT;
            tex->setTexParameters(params);
            page.parametersApplied = true;
        }
        return true;
    }
    if (isRenderThread()) {
        ZE_LOG("atlas %s: page image %s cannot be loaded", source.c_str(), page.path.c_str());
        return false;
    }
    // Off the render thread: only the size now; the texture comes before drawing.
    int w = 0, h = 0;
    if (!readImageSize(page.path, w, h)) {
        ZE_LOG("atlas %s: page image %s cannot be read", source.c_str(), page.path.c_str());
        return false;
    }
    page.width = w;
    page.height = h;
    return true;
}

// Recomputes only the regions of one page, so it can be repeated when that page's size changes. A
// size of zero is replaced by 1 to avoid dividing by zero.
void Atlas::updateCoordinates(int pageIndex) {
    const AtlasPage& page = pages_[pageIndex];
    float pw = page.width > 0 ? static_cast<float>(page.width) : 1.0f;
    float ph = page.height > 0 ? static_cast<float>(page.height) : 1.0f;
    for (AtlasRegion& r : regions_) {
        if (r.pageIndex != pageIndex) continue;
        // A rotated region covers height x width pixels. On a 256 x 128 page, a rotated 40 x 20
        // region at (64, 32) covers 20 x 40: u = 0.25, v = 0.25, u2 = 84 / 256 = 0.328, v2 = 72 /
        // 128 = 0.5625.
        float w = r.rotate ? r.height : r.width;
        float h = r.rotate ? r.width : r.height;
        r.u = r.x / pw;
        r.v = r.y / ph;
        r.u2 = (r.x + w) / pw;
        r.v2 = (r.y + h) / ph;
    }
}

// The pointer refers into regions_, which does not grow after parsing, so it holds as long as the
// atlas lives.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &regions_[it->second];
}

// A failed page counts as settled; otherwise one missing image would keep the atlas unresolved
// forever.
bool Atlas::isResolved() const {
    for (const AtlasPage& page : pages_)
        if ((!page.texture || !page.parametersApplied) && !page.loadFailed) return false;
    return true;
}

bool Atlas::resolvePages() {
    if (!isRenderThread()) {
        ZE_LOG("atlas: pages are resolved on the render thread only");
        return false;
    }
    // Reports the failures of this call only. Pages that failed earlier are skipped and do not
    // make it false again.
    bool ok = true;
    for (size_t i = 0; i < pages_.size(); ++i) {
        AtlasPage& page = pages_[i];
        if ((page.texture && page.parametersApplied) || page.loadFailed) continue;
        // Remembers the size the coordinates were computed with, since attachTexture() overwrites
        // it. They are recomputed only if the texture turns out to differ.
        int w = page.width, h = page.height;
        if (!page.texture) {
            if (!attachTexture(page, page.path)) {
                page.loadFailed = true;
                ok = false;
                continue;
            }
        } else {
            attachTexture(page, page.path);  // applies the parameters to the texture it has
        }
        if (page.width != w || page.height != h) updateCoordinates(static_cast<int>(i));
    }
    return ok;
}

} // namespace ze
