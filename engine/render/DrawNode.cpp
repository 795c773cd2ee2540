/*
 * Turns dots, lines, segments and polygons into a plain list of coloured triangles in the node's
 * own space. The shape calls append to vertices_, which stays until clear(), so shapes are drawn
 * again each frame without being rebuilt. draw() applies the current tint and opacity to a scratch
 * copy and hands it to the renderer in pieces.
 */
#include "engine/render/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"

namespace ze {
namespace {

// Larger circles get more sides, within 12 to 64: radius 4 gives 12, radius 20 gives 30 and radius
// 50 gives 64.
int segmentsFor(float radius) { return std::max(12, std::min(64, static_cast<int>(radius * 1.5f))); }

// Half the sum of the cross products of neighbouring corners: positive for counter-clockwise
// order, negative for clockwise. A unit square gives 1 or -1.
float signedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += p[i].cross(p[(i + 1) % n]);
    return a / 2;
}

// Expects a, b, c counter-clockwise. Points on an edge count as inside, so a corner that merely
// touches a candidate ear blocks it.
bool insideTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    float d1 = (b - a).cross(p - a), d2 = (c - b).cross(p - b), d3 = (a - c).cross(p - c);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

} // namespace

DrawNode::DrawNode() = default;
DrawNode::~DrawNode() = default;

DrawNode* DrawNode::create() { return createObject<DrawNode>(); }

bool DrawNode::init() { return Node::init(); }

void DrawNode::triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    vertices_.push_back({a, color});
    vertices_.push_back({b, color});
    vertices_.push_back({c, color});
}

// A fan around the centre, each side starting where the last one ended; a radius of 20 adds 30
// triangles, or 90 vertices.
void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color) {
    if (radius <= 0) return;
    int n = segmentsFor(radius);
    Vec2 prev = centre + Vec2(radius, 0);
    for (int i = 1; i <= n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        Vec2 next = centre + Vec2(std::cos(a) * radius, std::sin(a) * radius);
        triangle(centre, prev, next, color);
        prev = next;
    }
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (radius <= 0) return;
    Vec2 d = to - from;
    // The normal has the length of the radius, so the bar is twice the radius wide. With equal
    // ends there is no direction to normalize, and only the round caps are drawn.
    if (d.lengthSquared() > 0) {
        Vec2 n = Vec2(-d.y, d.x).normalized() * radius;
        triangle(from + n, from - n, to + n, color);
        triangle(to - n, to + n, from - n, color);
    }
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
    if (!verts || count < 3) return;
    std::vector<Vec2> poly(verts, verts + count);
    if (fill.a > 0) {
        // Ear clipping of a simple polygon, counter-clockwise.
        if (signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
        // Each pass cuts off one corner whose triangle holds no other corner, until three are
        // left; a simple polygon of 5 corners gives 3 triangles. The winding was fixed above
        // because both the reflex test and insideTriangle() depend on it.
        std::vector<Vec2> rest = poly;
        int guard = 0;
        while (rest.size() > 3 && guard++ < 10000) {
            bool clipped = false;
            size_t n = rest.size();
            for (size_t i = 0; i < n; ++i) {
                const Vec2& a = rest[(i + n - 1) % n];
                const Vec2& b = rest[i];
                const Vec2& c = rest[(i + 1) % n];
                if ((b - a).cross(c - b) <= 0) continue;  // reflex or flat
                bool empty = true;
                for (size_t k = 0; k < n && empty; ++k) {
                    if (k == i || k == (i + n - 1) % n || k == (i + 1) % n) continue;
                    if (insideTriangle(rest[k], a, b, c)) empty = false;
                }
                if (!empty) continue;
                triangle(a, b, c, fill);
                // The erase comes after triangle() because a, b and c are references into rest.
                // The scan then starts over, since the neighbours of the removed corner have
                // changed.
                rest.erase(rest.begin() + static_cast<long>(i));
                clipped = true;
                break;
            }
            if (!clipped) break;  // not simple: what is left is dropped
        }
        if (rest.size() == 3) triangle(rest[0], rest[1], rest[2], fill);
    }
    if (borderWidth > 0 && borderColor.a > 0) {
        // Uses the caller's points, not the possibly reversed copy, and closes the outline from
        // the last to the first. The border is centred on the edge: a width of 4 reaches 2 units
        // to each side.
        for (int i = 0; i < count; ++i) drawSegment(verts[i], verts[(i + 1) % count], borderWidth / 2, borderColor);
    }
}

// One unit wide, half to each side, with no caps; a line of zero length adds nothing, unlike
// drawSegment().
void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    Vec2 d = to - from;
    if (d.lengthSquared() <= 0) return;
    Vec2 n = Vec2(-d.y, d.x).normalized() * 0.5f;
    triangle(from + n, from - n, to + n, color);
    triangle(to - n, to + n, from - n, color);
}

void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    drawLine(Vec2(o.x, o.y), Vec2(d.x, o.y), color);
    drawLine(Vec2(d.x, o.y), Vec2(d.x, d.y), color);
    drawLine(Vec2(d.x, d.y), Vec2(o.x, d.y), color);
    drawLine(Vec2(o.x, d.y), Vec2(o.x, o.y), color);
}

// The corners may be any two opposite ones: if that makes the order clockwise, drawPolygon()
// reverses it. The zero border width leaves only the fill.
void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Vec2 v[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawPolygon(v, 4, color, 0, Color4F(0, 0, 0, 0));
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    triangle(a, b, c, color);
}

void DrawNode::clear() { vertices_.clear(); }

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || vertices_.empty()) return;
    const Color3B& tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.0f;
    GLProgram* program = ProgramCache::getInstance()->getProgram(programs::kPositionColor);
    // In pieces that fit one command each.
    const size_t maxVertices = 65535 / 3 * 3;
    for (size_t start = 0; start < vertices_.size(); start += maxVertices) {
        size_t n = std::min(maxVertices, vertices_.size() - start);
        scratch_.resize(n);
        indices_.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const Vertex& v = vertices_[start + k];
            // Colours are multiplied by the final alpha, so blend_ has to suit premultiplied
            // colour. White at alpha 0.5, untinted and at full opacity, passes 0.5 to
            // floatToByte() for all four channels.
            float a = v.c.a * opacity;
            scratch_[k].vertices = Vec3(v.p.x, v.p.y, 0);
            scratch_[k].colors = Color4B(floatToByte(v.c.r * tint.r / 255.0f * a), floatToByte(v.c.g * tint.g / 255.0f * a),
                                         floatToByte(v.c.b * tint.b / 255.0f * a), floatToByte(a));
            scratch_[k].texCoords = Tex2F();
            // Vertices are not shared between triangles, so the indices simply count up, starting
            // from 0 in each piece.
            indices_[k] = static_cast<uint16_t>(k);
        }
        renderer->addTriangles(getGlobalZOrder(), nullptr, program, nullptr, blend_, scratch_.data(), n,
                               indices_.data(), n, &transform);
    }
}

} // namespace ze
