/*
 * Swaps the outline of one glyph in an in-memory TrueType font and assembles the file anew.
 * FreeType serves only to turn the character into a glyph index; everything else works on raw
 * big-endian bytes. The tables are copied into strings, glyf and loca are rebuilt together, and
 * head, hmtx and maxp are patched where they depend on the new outline. The checksums come last,
 * since they cover the final bytes. Every failure returns before the output string is touched.
 */
#include "tools/resgen/TrueTypeEdit.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace zoo::resgen {

namespace {

// Each byte goes through uint8_t first: a plain char may be signed, and 0x80 would otherwise smear
// ones over the higher bytes. There is no bounds check, so sizes have to be tested before the
// call.
uint32_t be32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
uint16_t be16(const std::string& b, size_t at) { return uint16_t((uint8_t(b[at]) << 8) | uint8_t(b[at + 1])); }
void put16(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xff);
}
// Overwrites four existing bytes, while append32 grows the string.
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (24 - 8 * i)) & 0xff);
}
void append16(std::string& b, uint16_t v) {
    b += char(v >> 8);
    b += char(v & 0xff);
}
void append32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (24 - 8 * i)) & 0xff);
}

// Sums the data as big-endian 32-bit words, wrapping at 2^32, with a short tail filled up by
// zeros. The bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001.
uint32_t checksum(const std::string& data) {
    uint32_t sum = 0;
    std::string padded = data;
    while (padded.size() % 4) padded += '\0';
    for (size_t i = 0; i < padded.size(); i += 4) sum += be32(padded, i);
    return sum;
}

struct Table {
    std::string tag;
    std::string data;
};

// A heart as one closed quadratic contour, clockwise (TrueType's outer
// direction), in a unit box with y up: bottom tip, left lobe, top notch, right lobe.
struct HeartPoint {
    // Fractions of the heart's box; heartGlyph scales them to font units.
    double x, y;
    // True for a point on the curve, false for the control point of a quadratic arc.
    bool on;
};
// On-curve and control points alternate, and the last control point leads back to the first point,
// so no arc relies on an implied midpoint. Adding or removing points changes the flags, deltas and
// maxp limit by itself, as they are all derived from this array.
const HeartPoint kHeart[] = {
    {0.50, 0.00, true}, {0.10, 0.35, false}, {0.05, 0.65, true}, {0.02, 1.00, false},
    {0.28, 1.00, true}, {0.45, 1.00, false}, {0.50, 0.80, true}, {0.55, 1.00, false},
    {0.72, 1.00, true}, {0.98, 1.00, false}, {0.95, 0.65, true}, {0.90, 0.35, false},
};

// Builds the complete glyf record. The heart leaves a tenth of the advance free on both sides:
// with advance 1000 and 1000 units per em the box starts at 100, is 800 wide and 720 high, so xMin
// is 100 + 0.02 * 800 = 116.
std::string heartGlyph(int advance, int unitsPerEm, int16_t& xMin) {
    const double left = advance * 0.1, width = advance * 0.8, height = unitsPerEm * 0.72;
    std::vector<std::pair<int, int>> pts;
    for (const HeartPoint& p : kHeart)
        pts.emplace_back(static_cast<int>(std::lround(left + p.x * width)), static_cast<int>(std::lround(p.y * height)));
    // Control points count towards the bounds too, so the box may be a little larger than the
    // drawn curve but never cuts it.
    int x0 = pts[0].first, x1 = x0, y0 = pts[0].second, y1 = y0;
    for (auto& p : pts) {
        x0 = std::min(x0, p.first);
        x1 = std::max(x1, p.first);
        y0 = std::min(y0, p.second);
        y1 = std::max(y1, p.second);
    }
    xMin = static_cast<int16_t>(x0);
    // For the 12 points the record takes 10 header bytes, 2 for the contour end, 2 for the
    // instruction length, 12 flags and 48 bytes of deltas: 74, padded to 76.
    std::string g;
    append16(g, 1);   // one contour
    append16(g, uint16_t(int16_t(x0)));
    append16(g, uint16_t(int16_t(y0)));
    append16(g, uint16_t(int16_t(x1)));
    append16(g, uint16_t(int16_t(y1)));
    append16(g, uint16_t(pts.size() - 1));   // last point of the contour
    append16(g, 0);                          // no instructions
    for (const HeartPoint& p : kHeart) g += char(p.on ? 1 : 0);   // 16-bit deltas follow
    // Coordinates are stored as differences from the previous point, the first one from the
    // origin; all x values precede all y values.
    int px = 0, py = 0;
    for (auto& p : pts) {
        append16(g, uint16_t(int16_t(p.first - px)));
        px = p.first;
    }
    for (auto& p : pts) {
        append16(g, uint16_t(int16_t(p.second - py)));
        py = p.second;
    }
    while (g.size() % 4) g += '\0';
    return g;
}

} // namespace

bool replaceGlyphWithHeart(const std::string& font, char32_t cp, std::string& out, std::string& error) {
    if (font.size() < 12) {
        error = "too short for a font";
        return false;
    }
    // The glyph index through FreeType's own cmap reading.
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        error = "FreeType does not start";
        return false;
    }
    FT_Face face = nullptr;
    unsigned glyph = 0;
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(font.data()), static_cast<FT_Long>(font.size()), 0,
                           &face) == 0) {
        glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(cp));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    // Index 0 is the missing-glyph entry, and the value also stays 0 when FreeType cannot open the
    // data, so both cases end here.
    if (glyph == 0) {
        error = "the font has no glyph for the character";
        return false;
    }

    const uint16_t numTables = be16(font, 4);
    std::vector<Table> tables;
    std::map<std::string, size_t> byTag;
    for (uint16_t i = 0; i < numTables; ++i) {
        const size_t rec = 12 + 16 * size_t(i);
        if (rec + 16 > font.size()) {
            error = "a truncated table directory";
            return false;
        }
        Table t;
        t.tag = font.substr(rec, 4);
        const uint32_t offset = be32(font, rec + 8), length = be32(font, rec + 12);
        if (size_t(offset) + length > font.size()) {
            error = "a table past the end of the file";
            return false;
        }
        t.data = font.substr(offset, length);
        if (t.tag == "DSIG") continue;   // a signature would no longer match
        byTag[t.tag] = tables.size();
        tables.push_back(std::move(t));
    }
    // Fonts with CFF outlines have no glyf and loca and are turned away here.
    for (const char* tag : {"head", "maxp", "loca", "glyf", "hhea", "hmtx"}) {
        if (!byTag.count(tag)) {
            error = std::string("no \"") + tag + "\" table (not a TrueType outline font)";
            return false;
        }
    }
    // These references point into the vector's elements, so nothing may be added to or removed
    // from tables from here on.
    std::string& head = tables[byTag["head"]].data;
    std::string& maxp = tables[byTag["maxp"]].data;
    std::string& loca = tables[byTag["loca"]].data;
    std::string& glyf = tables[byTag["glyf"]].data;
    std::string& hhea = tables[byTag["hhea"]].data;
    std::string& hmtx = tables[byTag["hmtx"]].data;
    if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36) {
        error = "short head, maxp or hhea table";
        return false;
    }
    const int unitsPerEm = be16(head, 18);
    const bool longLoca = int16_t(be16(head, 50)) == 1;
    const uint16_t numGlyphs = be16(maxp, 4);
    const uint16_t numMetrics = be16(hhea, 34);
    // loca needs one entry more than there are glyphs, because a glyph ends where the next begins.
    // hmtx holds 4-byte records followed by bare 2-byte bearings: 3 metrics for 5 glyphs need 12 +
    // 4 = 16 bytes.
    if (glyph >= numGlyphs || loca.size() < (size_t(numGlyphs) + 1) * (longLoca ? 4 : 2) ||
        hmtx.size() < size_t(numMetrics) * 4 + (size_t(numGlyphs) - numMetrics) * 2 || numMetrics == 0) {
        error = "inconsistent loca or hmtx";
        return false;
    }
    // The short form stores half the offset. This reads the old loca, which therefore has to stay
    // unchanged until the loop below is done.
    auto offsetOf = [&](size_t g) -> uint32_t { return longLoca ? be32(loca, g * 4) : uint32_t(be16(loca, g * 2)) * 2; };
    // Glyphs beyond the last full record share its advance width.
    const size_t metric = std::min<size_t>(glyph, numMetrics - 1);
    const int advance = be16(hmtx, metric * 4);

    int16_t xMin = 0;
    const std::string heart = heartGlyph(advance, unitsPerEm, xMin);
    std::string newGlyf, newLoca;
    for (size_t g = 0; g < numGlyphs; ++g) {
        // The start is noted before the glyph is appended. An empty glyph adds no bytes, so its
        // start equals the next one and it stays empty.
        append32(newLoca, static_cast<uint32_t>(newGlyf.size()));
        if (g == glyph) {
            newGlyf += heart;
            continue;
        }
        const uint32_t a = offsetOf(g), b = offsetOf(g + 1);
        if (b < a || b > glyf.size()) {
            error = "a glyph outside the glyf table";
            return false;
        }
        std::string data = glyf.substr(a, b - a);
        while (data.size() % 4) data += '\0';
        newGlyf += data;
    }
    append32(newLoca, static_cast<uint32_t>(newGlyf.size()));
    glyf = newGlyf;
    loca = newLoca;
    // Marks loca as long; this must agree with the 4-byte entries just written.
    put16(head, 50, 1);
    if (glyph < numMetrics)
        put16(hmtx, size_t(glyph) * 4 + 2, uint16_t(xMin));
    else
        put16(hmtx, size_t(numMetrics) * 4 + (glyph - numMetrics) * 2, uint16_t(xMin));
    // A 6-byte maxp has no such limits. Elsewhere they are raised to 12 points and 1 contour if
    // lower, and never reduced.
    if (maxp.size() >= 10) {
        put16(maxp, 6, std::max<uint16_t>(be16(maxp, 6), uint16_t(std::size(kHeart))));
        put16(maxp, 8, std::max<uint16_t>(be16(maxp, 8), 1));
    }

    // The file again: directory, then the tables 4-aligned in the same order.
    put32(head, 8, 0);
    const uint16_t n = static_cast<uint16_t>(tables.size());
    // Largest power of two not above the table count, for the directory's search fields: 10 tables
    // give power 8 and log2 3, hence 128, 3 and 160 - 128 = 32.
    uint16_t power = 1, log2 = 0;
    while (power * 2 <= n) power *= 2, ++log2;
    out.clear();
    // The font is read once more after the output was cleared, so the two must not be the same
    // string.
    append32(out, be32(font, 0));
    append16(out, n);
    append16(out, uint16_t(power * 16));
    append16(out, log2);
    append16(out, uint16_t(n * 16 - power * 16));
    // The directory is ordered by tag while the data keeps its old order, so the offsets are
    // worked out by position in tables and looked up through the pointer.
    std::vector<Table*> sorted;
    for (Table& t : tables) sorted.push_back(&t);
    std::sort(sorted.begin(), sorted.end(), [](const Table* x, const Table* y) { return x->tag < y->tag; });
    size_t offset = 12 + 16 * size_t(n);
    std::vector<size_t> offsets(tables.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        offsets[i] = offset;
        // Rounds up to a multiple of 4 (74 becomes 76), matching the padding written after each
        // table below. The directory itself records the unpadded length.
        offset += (tables[i].data.size() + 3) & ~size_t(3);
    }
    for (const Table* t : sorted) {
        const size_t i = static_cast<size_t>(t - tables.data());
        out += t->tag;
        append32(out, checksum(t->data));
        append32(out, static_cast<uint32_t>(offsets[i]));
        append32(out, static_cast<uint32_t>(t->data.size()));
    }
    size_t headAt = 0;
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].tag == "head") headAt = out.size();
        out += tables[i].data;
        while (out.size() % 4) out += '\0';
    }
    // With the field still zero, storing this difference makes the words of the finished file add
    // up to the constant. Any later change to the bytes would break that.
    put32(out, headAt + 8, 0xB1B0AFBAu - checksum(out));
    return true;
}

} // namespace zoo::resgen
