// Property-list resources (particles, curves, physics shapes, sprite sheets)
// and tile maps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <zlib.h>

#include "engine/data/Plist.h"
#include "engine/data/Value.h"
#include "tools/resgen/Painter.h"
#include "tools/resgen/Writers.h"

namespace zoo::resgen {

using ze::Value;
using ze::ValueMap;
using ze::ValueVector;

namespace {

// The "{x,y}" text in which positions and sizes go into the property lists. Wrapping two of them
// in another pair of braces gives a rectangle, as writeSheet does.
std::string point(double x, double y) { return "{" + formatNumber(x) + "," + formatNumber(y) + "}"; }

// Three input bytes become four characters of six bits each, and a shorter rest is padded with '='
// to a full group: "Man" gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==". Empty input gives
// an empty string.
std::string base64(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The uint8_t casts keep bytes above 127 from being sign-extended where char is signed,
        // which would set higher bits of v and spoil the group's other characters.
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int k = 3; k >= 0; --k) out += table[(v >> (6 * k)) & 63];
    }
    // One or two bytes are left. The third character carries bits of the second byte, so it turns
    // into '=' when that byte is absent; the fourth is padding in both cases.
    if (i < bytes.size()) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Binary mode keeps the bytes as they are on disk. False means the file could not be opened, and
// out is then left untouched.
bool readBytes(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Twice the signed area: positive for counter-clockwise polygons (y up).
double signedArea2(const std::vector<std::pair<double, double>>& p) {
    // Sums the cross product of each vertex with the next, wrapping from the last to the first.
    // The square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, twice its area; listed the
    // other way round it gives -2.
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        s += a.first * b.second - b.first * a.second;
    }
    return s;
}

// Expects counter-clockwise order: each pair of successive edges must turn strictly left, so a
// clockwise polygon fails, and so does one with a vertex on the straight line between its
// neighbours. An empty list passes, so callers have to test the vertex count themselves.
bool convex(const std::vector<std::pair<double, double>>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        const auto& c = p[(i + 2) % p.size()];
        double cross = (b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first);
        if (cross <= 0) return false;
    }
    return true;
}

} // namespace

// --- Particles ------------------------------------------------------------------------------

bool writeParticle(WriteContext& ctx, const ParticleSpec& p) {
    // A short burst by default; every emitter key the engine reads is written.
    std::map<std::string, double> v = {
        {"maxParticles", 30},          {"duration", 0.4},
        {"emitterType", 0},            {"particleLifespan", 0.6},
        {"particleLifespanVariance", 0.2}, {"angle", 90},
        {"angleVariance", 180},        {"speed", 120},
        {"speedVariance", 40},         {"gravityx", 0},
        {"gravityy", -100},            {"radialAcceleration", 0},
        {"radialAccelVariance", 0},    {"tangentialAcceleration", 0},
        {"tangentialAccelVariance", 0}, {"startParticleSize", 24},
        {"startParticleSizeVariance", 8}, {"finishParticleSize", 6},
        {"finishParticleSizeVariance", 0}, {"rotationStart", 0},
        {"rotationStartVariance", 0},  {"rotationEnd", 0},
        {"rotationEndVariance", 0},    {"sourcePositionx", 0},
        {"sourcePositiony", 0},        {"sourcePositionVariancex", 10},
        {"sourcePositionVariancey", 10}, {"maxRadius", 100},
        {"maxRadiusVariance", 0},      {"minRadius", 0},
        {"minRadiusVariance", 0},      {"rotatePerSecond", 0},
        {"rotatePerSecondVariance", 0}, {"blendFuncSource", 770},
        {"blendFuncDestination", 771}, {"positionType", 0},
    };
    // The colour follows the file name, so effects look apart.
    Rgb c = sequenceColour(pathColourIndex(p.path));
    // Channels are written as fractions of 1 rounded to three decimals, so 200 becomes 0.784. The
    // finish colour repeats the start colour with alpha 0, which makes the particles fade out.
    const char* channels[] = {"Red", "Green", "Blue", "Alpha"};
    const double start[] = {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        v[std::string("startColor") + channels[i]] = std::round(start[i] * 1000) / 1000;
        v[std::string("startColorVariance") + channels[i]] = i == 3 ? 0 : 0.1;
        v[std::string("finishColor") + channels[i]] = i == 3 ? 0 : std::round(start[i] * 1000) / 1000;
        v[std::string("finishColorVariance") + channels[i]] = 0;
    }
    // Overrides come after the defaults and the computed colour, so a description can replace
    // either. The map doubles as the list of accepted keys: an unknown key ends the call before it
    // has made a file.
    for (const auto& kv : p.numbers) {
        if (!v.count(kv.first)) {
            ctx.fail(p.origin, "\"" + kv.first + "\" is not a particle key");
            return false;
        }
        v[kv.first] = kv.second;
    }
    // These keys go out as integers and the rest as reals. The cast below cuts off a fraction, so
    // a maxParticles of 30.9 is written as 30.
    static const std::set<std::string> ints = {"maxParticles", "emitterType", "blendFuncSource",
                                               "blendFuncDestination", "positionType"};
    ValueMap m;
    for (const auto& kv : v) m[kv.first] = ints.count(kv.first) ? Value(static_cast<int>(kv.second)) : Value(kv.second);

    // The texture: a soft white dot, also embedded (compressed PNG in base64).
    ImageSpec dot;
    dot.path = p.texture;
    dot.width = dot.height = 32;
    dot.shape = Shape::Soft;
    dot.label = false;
    std::string err;
    if (!paintImage(dot, Rgb{255, 255, 255}, ctx.full(p.texture), err)) {
        ctx.fail(p.origin, err);
        return false;
    }
    // Listed as soon as the image is on disk; if a later step fails it stays listed, because the
    // file exists by then.
    ctx.written.push_back(p.texture);
    // The PNG is read back from disk, so the embedded copy is made from the very bytes of the
    // texture file.
    std::string png;
    readBytes(ctx.full(p.texture), png);
    // compressBound gives the largest size the result can have. compress2 takes size as the
    // buffer's capacity and sets it to the length used, so packed must be cut to it before
    // encoding, or the base64 would carry trailing zero bytes.
    uLongf size = compressBound(static_cast<uLong>(png.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(png.data()),
                  static_cast<uLong>(png.size()), 9) != Z_OK) {
        ctx.fail(p.origin, "cannot compress the texture");
        return false;
    }
    packed.resize(size);
    // The texture goes in under the same path it was written to below the output root, whereas a
    // sheet names its image relative to its own folder. checkParticle looks in both places.
    m["textureFileName"] = Value(p.texture);
    m["textureImageData"] = Value(base64(packed));
    return ctx.writeText(p.path, ze::writePlistText(Value(std::move(m))));
}

// --- Curves -------------------------------------------------------------------------------

bool writeCurve(WriteContext& ctx, const CurveSpec& c) {
    // The points of all paths share one list, and index runs on from path to path: paths of three
    // and two points give the curves "0,1,2" and "3,4". checkCurve tests for this consecutive
    // numbering.
    ValueVector points, curves;
    int index = 0;
    for (const auto& path : c.paths) {
        std::string indices;
        for (size_t i = 0; i < path.size(); ++i) {
            CurvePoint p = path[i];
            if (!p.handles) {
                // Handles along the path: from the previous point to the next one.
                const CurvePoint& prev = path[i == 0 ? 0 : i - 1];
                // At either end of a path the point stands in for its absent neighbour, so the
                // direction is that of the one adjoining segment.
                const CurvePoint& next = path[i + 1 < path.size() ? i + 1 : i];
                double dx = next.ax - prev.ax, dy = next.ay - prev.ay;
                double len = std::sqrt(dx * dx + dy * dy);
                // A lone point, or neighbours at the same place, give length 0; dx and dy then
                // stay 0 and both handles fall on the point. Otherwise, with neighbours (0,0) and
                // (6,8) the direction is (0.6,0.8), and a handle length of 5 puts the handles of
                // the point (3,4) at (0,0) and (6,8).
                if (len > 0) dx /= len, dy /= len;
                p.hx = p.ax - dx * c.handle;
                p.hy = p.ay - dy * c.handle;
                p.kx = p.ax + dx * c.handle;
                p.ky = p.ay + dy * c.handle;
            }
            points.push_back(Value(point(p.ax, p.ay) + "|" + point(p.hx, p.hy) + "|" + point(p.kx, p.ky)));
            if (!indices.empty()) indices += ",";
            indices += std::to_string(index++);
        }
        curves.push_back(Value(indices));
    }
    ValueMap m;
    m["points"] = Value(std::move(points));
    m["curves"] = Value(std::move(curves));
    return ctx.writeText(c.path, ze::writePlistText(Value(std::move(m))));
}

// --- Physics shapes ---------------------------------------------------------------------------

bool writeShapes(WriteContext& ctx, const ShapeFileSpec& s) {
    // Bodies are keyed by name, so a later body replaces an earlier one of the same name. The file
    // is written after all of them have passed, so a bad polygon means this call writes nothing.
    ValueMap bodies;
    for (const BodySpec& b : s.bodies) {
        ValueVector fixtures;
        for (const FixtureSpec& f : b.fixtures) {
            ValueMap fm;
            fm["filter_categoryBits"] = Value(1);
            fm["filter_maskBits"] = Value(65535);
            fm["filter_groupIndex"] = Value(0);
            fm["friction"] = Value(f.friction);
            fm["density"] = Value(f.density);
            fm["restitution"] = Value(f.restitution);
            fm["isSensor"] = Value(f.sensor);
            if (f.circle) {
                fm["fixture_type"] = Value("CIRCLE");
                ValueMap circle;
                circle["radius"] = Value(f.radius);
                circle["position"] = Value(point(f.cx, f.cy));
                fm["circle"] = Value(std::move(circle));
            } else {
                fm["fixture_type"] = Value("POLYGON");
                ValueVector polys;
                // Taken by value, because a clockwise polygon is reversed in place below.
                for (auto poly : f.polygons) {
                    if (poly.size() < 3 || poly.size() > 8) {
                        ctx.fail(s.origin, "a polygon of \"" + b.name + "\" needs 3 to 8 vertices");
                        return false;
                    }
                    // Counter-clockwise, convex and not degenerate.
                    if (signedArea2(poly) < 0) std::reverse(poly.begin(), poly.end());
                    // A clockwise polygon has been turned round by now, so order alone is no
                    // reason to refuse it. The area test catches polygons of practically no area,
                    // such as three points on a line; convex relies on the counter-clockwise
                    // order.
                    if (std::fabs(signedArea2(poly)) < 1e-6 || !convex(poly)) {
                        ctx.fail(s.origin, "a polygon of \"" + b.name + "\" is not convex");
                        return false;
                    }
                    ValueVector pts;
                    for (const auto& pt : poly) pts.push_back(Value(point(pt.first, pt.second)));
                    polys.push_back(Value(std::move(pts)));
                }
                fm["polygons"] = Value(std::move(polys));
            }
            fixtures.push_back(Value(std::move(fm)));
        }
        ValueMap bm;
        bm["anchorpoint"] = Value(point(b.anchorX, b.anchorY));
        bm["fixtures"] = Value(std::move(fixtures));
        bodies[b.name] = Value(std::move(bm));
    }
    ValueMap meta;
    meta["format"] = Value(1);
    meta["ptm_ratio"] = Value(s.ptm);
    ValueMap m;
    m["bodies"] = Value(std::move(bodies));
    m["metadata"] = Value(std::move(meta));
    return ctx.writeText(s.path, ze::writePlistText(Value(std::move(m))));
}

// --- Sprite sheets ----------------------------------------------------------------------------

bool writeSheet(WriteContext& ctx, const SheetSpec& s) {
    const std::string png = replaceFirst(s.path, ".plist", ".png");
    // Frames stand in one row with gaps of 2 pixels. Frames of 30x20 and 10x40 start at x = 0 and
    // 32 and need 42x40, since the gap after the last one is not counted. Starting at 1 keeps a
    // sheet without frames at 1x1.
    int width = 1, height = 1, x = 0;
    for (const SheetFrame& f : s.frames) {
        width = std::max(width, x + f.width);
        height = std::max(height, f.height);
        x += f.width + 2;
    }
    Canvas canvas(width, height, sequenceColour(0));
    ValueMap frames;
    // This second pass must advance x just as the measuring pass did, or frames would miss the
    // measured canvas.
    x = 0;
    size_t colour = pathColourIndex(s.path) % 53;
    for (const SheetFrame& f : s.frames) {
        Rgb c = sequenceColour(colour++);
        canvas.fillShape(Shape::Rect, c, x, 0, f.width, f.height);
        canvas.drawLabel(baseNameOf(f.name), textColourOn(c), x, 0, f.width, f.height);
        ValueMap fm;
        fm["frame"] = Value("{" + point(x, 0) + "," + point(f.width, f.height) + "}");
        // Frames are stored untrimmed and unturned: no offset, and a source rectangle that covers
        // the whole source size.
        fm["offset"] = Value("{0,0}");
        fm["rotated"] = Value(false);
        fm["sourceColorRect"] = Value("{{0,0}," + point(f.width, f.height) + "}");
        fm["sourceSize"] = Value(point(f.width, f.height));
        frames[f.name] = Value(std::move(fm));
        x += f.width + 2;
    }
    if (!canvas.savePng(ctx.full(png))) {
        ctx.fail(s.origin, "cannot write " + png);
        return false;
    }
    ctx.written.push_back(png);
    ValueMap meta;
    meta["format"] = Value(2);
    // The bare file name, without a folder: the image lies beside the sheet, and Checker::run
    // joins the name to the sheet's folder.
    meta["realTextureFileName"] = Value(baseNameOf(png) + ".png");
    meta["textureFileName"] = Value(baseNameOf(png) + ".png");
    meta["size"] = Value(point(width, height));
    ValueMap m;
    m["frames"] = Value(std::move(frames));
    m["metadata"] = Value(std::move(meta));
    return ctx.writeText(s.path, ze::writePlistText(Value(std::move(m))));
}

// --- Tile maps ------------------------------------------------------------------------------

bool writeTileMap(WriteContext& ctx, const TileMapSpec& t) {
    const int tiles = 4;
    const std::string tileset = baseNameOf(t.path) + "_tiles.png";
    const std::string folder = folderOf(t.path);
    // Two names for one image: tilesetRel, from the output root, is where it is saved, while the
    // map itself uses the bare tileset name because both lie in the same folder.
    const std::string tilesetRel = folder.empty() ? tileset : folder + "/" + tileset;
    Canvas canvas(t.tileWidth * tiles, t.tileHeight, sequenceColour(0));
    for (int i = 0; i < tiles; ++i) {
        Rgb c = sequenceColour(static_cast<size_t>(i) + 5);
        canvas.fillShape(Shape::Rect, c, i * t.tileWidth, 0, t.tileWidth, t.tileHeight);
        // The number drawn on a tile is its id in the map data, as the tileset below starts with
        // firstgid 1.
        canvas.drawLabel(std::to_string(i + 1), textColourOn(c), i * t.tileWidth, 0, t.tileWidth, t.tileHeight);
    }
    if (!canvas.savePng(ctx.full(tilesetRel))) {
        ctx.fail(t.origin, "cannot write " + tilesetRel);
        return false;
    }
    ctx.written.push_back(tilesetRel);
    std::string csv;
    for (int r = 0; r < t.rows; ++r) {
        for (int c = 0; c < t.columns; ++c) {
            // The ids 1 to 4 run in diagonals: row 0 reads 1,2,3,4,1 and row 1 reads 2,3,4,1,2, so
            // adjoining cells differ.
            csv += std::to_string((r + c) % tiles + 1);
            // A comma follows each value but the very last, also at the end of a row: a 2x2 map
            // gives "1,2," and then "2,3".
            if (r + 1 < t.rows || c + 1 < t.columns) csv += ",";
        }
        csv += "\n";
    }
    char head[512];
    std::snprintf(head, sizeof head,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<map version=\"1.0\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"%d\" "
                  "height=\"%d\" tilewidth=\"%d\" tileheight=\"%d\">\n"
                  " <tileset firstgid=\"1\" name=\"%s\" tilewidth=\"%d\" tileheight=\"%d\" spacing=\"0\" "
                  "margin=\"0\">\n"
                  "  <image source=\"%s\" width=\"%d\" height=\"%d\"/>\n"
                  " </tileset>\n"
                  " <layer name=\"ground\" width=\"%d\" height=\"%d\">\n"
                  "  <data encoding=\"csv\">\n",
                  t.columns, t.rows, t.tileWidth, t.tileHeight, baseNameOf(t.path).c_str(), t.tileWidth,
                  t.tileHeight, tileset.c_str(), t.tileWidth * tiles, t.tileHeight, t.columns, t.rows);
    return ctx.writeText(t.path, std::string(head) + csv + "</data>\n </layer>\n</map>\n");
}

} // namespace zoo::resgen
