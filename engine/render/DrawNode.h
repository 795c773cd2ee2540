#pragma once
// Primitives drawn with vertex colours: dots, segments with round ends,
// polygons with a fill and a border, lines and rectangles. Colours are given
// straight; the node's displayed colour and opacity multiply every primitive,
// and the result is drawn premultiplied.

#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace ze {

class DrawNode : public Node {
public:
    static DrawNode* create();
    bool init() override;

    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A simple polygon (convex or not); the border is centred on the edges.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* vertices, int count, const Color4F& color) {
        drawPolygon(vertices, count, color, 0, Color4F(0, 0, 0, 0));
    }
    // A one-unit-wide line.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // The outline and the filled form of the rectangle between two corners.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void clear();

    virtual void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    size_t getVertexCount() const { return vertices_.size(); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    DrawNode();
    ~DrawNode() override;

private:
    struct Vertex {
        Vec2 p;
        Color4F c;
    };
    void triangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);

    std::vector<Vertex> vertices_;  // triangles, three vertices each
    std::vector<V3F_C4B_T2F> scratch_;
    std::vector<uint16_t> indices_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace ze
