#pragma once
// Vertex layouts shared by the renderer and the drawing nodes.

#include <cstdint>

#include "engine/base/Math.h"

namespace ze {

struct Tex2F {
    float u = 0, v = 0;
    constexpr Tex2F() = default;
    constexpr Tex2F(float u_, float v_) : u(u_), v(v_) {}
};

// Position, colour (premultiplied where the texture is), texture coordinate.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24, "packed vertex layout");

// A quad's corners: top left, bottom left, top right, bottom right; drawn as the
// triangles (tl, bl, tr) and (br, tr, bl).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl, bl, tr, br;
};

// A colour premultiplied by its alpha and an opacity.
inline Color4B premultipliedColor(const Color3B& c, uint8_t opacity) {
    auto mul = [opacity](uint8_t v) { return static_cast<uint8_t>((v * opacity + 127) / 255); };
    return Color4B(mul(c.r), mul(c.g), mul(c.b), opacity);
}

} // namespace ze
