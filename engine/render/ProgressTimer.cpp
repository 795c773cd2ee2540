/*
 * Draws part of a sprite as triangles cut from the sprite's quad. The setters store the shape, and
 * draw() turns it into vertices and indices, reading the sprite's current quad, before handing
 * them to the renderer. A bar becomes one smaller rectangle, a radial sweep a fan around the
 * midpoint. Each point then gets the texture coordinates and colour it would have in the full
 * sprite.
 */
#include "engine/render/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace ze {

ProgressTimer::ProgressTimer() = default;
ProgressTimer::~ProgressTimer() = default;

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    if (p->initWithSprite(sprite)) {
        p->autorelease();
        return p;
    }
    p->release();
    return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
    dirty_ = true;
}

void ProgressTimer::setType(Type type) {
    type_ = type;
    dirty_ = true;
}

// Out-of-range input is clamped, so 130 is stored as 100 and the getter answers 100.
void ProgressTimer::setPercentage(float percentage) {
    float p = clampf(percentage, 0, 100);
    if (p == percentage_) return;
    percentage_ = p;
    dirty_ = true;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = Vec2(clampf(midpoint.x, 0, 1), clampf(midpoint.y, 0, 1));
    dirty_ = true;
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = Vec2(clampf(rate.x, 0, 1), clampf(rate.y, 0, 1));
    dirty_ = true;
}

void ProgressTimer::setReverseDirection(bool reverse) {
    reverse_ = reverse;
    dirty_ = true;
}

void ProgressTimer::updateColor() { dirty_ = true; }

// Blends the quad's corner texture coordinates, first along the bottom and top edges by s, then
// between them by t, so flipped frames need no special case. The clamps absorb rounding at the
// edges, and a quad of zero width or height uses 0 instead of dividing by it.
V3F_C4B_T2F ProgressTimer::vertexAt(const Vec2& p) const {
    const V3F_C4B_T2F_Quad& q = sprite_->getQuad();
    float w = q.br.vertices.x - q.bl.vertices.x, h = q.tl.vertices.y - q.bl.vertices.y;
    float s = w != 0 ? clampf((p.x - q.bl.vertices.x) / w, 0, 1) : 0;
    float t = h != 0 ? clampf((p.y - q.bl.vertices.y) / h, 0, 1) : 0;
    auto lerp = [](const Tex2F& a, const Tex2F& b, float k) { return Tex2F(a.u + (b.u - a.u) * k, a.v + (b.v - a.v) * k); };
    Tex2F bottom = lerp(q.bl.texCoords, q.br.texCoords, s), top = lerp(q.tl.texCoords, q.tr.texCoords, s);
    V3F_C4B_T2F v;
    v.vertices = Vec3(p.x, p.y, 0);
    v.texCoords = lerp(bottom, top, t);
    const Color3B& sc = sprite_->getDisplayedColor();
    const Color3B& nc = getDisplayedColor();
    // The product is taken in int before narrowing: 200 * 128 / 255 gives 100.
    Color3B c(static_cast<uint8_t>(sc.r * nc.r / 255), static_cast<uint8_t>(sc.g * nc.g / 255),
              static_cast<uint8_t>(sc.b * nc.b / 255));
    uint8_t opacity = static_cast<uint8_t>(sprite_->getDisplayedOpacity() * getDisplayedOpacity() / 255);
    Texture2D* tex = sprite_->getTexture();
    // The vertex colour has to follow the texture's alpha form, or translucent parts blend with
    // the wrong brightness.
    v.colors = (!tex || tex->hasPremultipliedAlpha()) ? premultipliedColor(c, opacity) : Color4B(c, opacity);
    return v;
}

void ProgressTimer::rebuild() {
    dirty_ = false;
    vertices_.clear();
    indices_.clear();
    // Zero percent draws nothing even for a bar whose rate is below 1, where the formula below
    // would still leave a strip.
    if (!sprite_ || !sprite_->getTexture() || percentage_ <= 0) return;
    const V3F_C4B_T2F_Quad& q = sprite_->getQuad();
    const float x0 = q.bl.vertices.x, x1 = q.br.vertices.x, y0 = q.bl.vertices.y, y1 = q.tl.vertices.y;
    const float alpha = percentage_ / 100.0f;
    if (type_ == Type::BAR) {
        auto extent = [alpha](float mid, float rate, float lo, float hi, float& a, float& b) {
            // e is the visible share of the axis: the whole of it at rate 0, alpha at rate 1. The
            // hidden rest is split by the midpoint: at 25 percent, rate 1 and midpoint 0.5, e is
            // 0.25 and start 0.375, so 0.375 to 0.625 shows.
            float e = 1 - rate + rate * alpha;
            float start = mid * (1 - e);
            a = lo + (hi - lo) * start;
            b = lo + (hi - lo) * (start + e);
        };
        float ax, bx, ay, by;
        extent(midpoint_.x, barChangeRate_.x, x0, x1, ax, bx);
        extent(midpoint_.y, barChangeRate_.y, y0, y1, ay, by);
        vertices_ = {vertexAt(Vec2(ax, ay)), vertexAt(Vec2(bx, ay)), vertexAt(Vec2(ax, by)), vertexAt(Vec2(bx, by))};
        // The corners run bottom left, bottom right, top left, top right; the two triangles share
        // the diagonal 1-2.
        indices_ = {0, 1, 2, 3, 2, 1};
        return;
    }
    // Radial: a fan around the midpoint from 12 o'clock over the sweep.
    const Vec2 m(x0 + (x1 - x0) * midpoint_.x, y0 + (y1 - y0) * midpoint_.y);
    const float sweep = alpha * 360.0f;
    const float side = reverse_ ? -1.0f : 1.0f;
    // 0 degrees gives (0, 1) and 90 gives (1, 0), or (-1, 0) when reversed.
    auto direction = [side](float degrees) {
        float r = degToRad(degrees);
        return Vec2(side * std::sin(r), std::cos(r));
    };
    // Finds where a ray from the midpoint leaves the quad, as the smallest distance to a side it
    // heads for. The thresholds keep a nearly zero component out of the division. From (50, 25) in
    // a 100 x 50 quad, straight up gives t = 25 and the point (50, 50).
    auto boundary = [&](const Vec2& d) {
        float t = 1e30f;
        if (d.x > 1e-6f) t = std::min(t, (x1 - m.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (x0 - m.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (y1 - m.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (y0 - m.y) / d.y);
        if (t > 1e29f) t = 0;
        return m + d * t;
    };
    auto angleOf = [&](const Vec2& p) {
        Vec2 d = p - m;
        float a = radToDeg(std::atan2(side * d.x, d.y));
        if (a < 0) a += 360.0f;
        return a;
    };
    std::vector<std::pair<float, Vec2>> corners;
    for (const Vec2& c : {Vec2(x1, y1), Vec2(x1, y0), Vec2(x0, y0), Vec2(x0, y1)}) {
        // A midpoint lying on a corner has no angle to it.
        if ((c - m).lengthSquared() < 1e-8f) continue;
        float a = angleOf(c);
        // The comparisons are strict because a corner exactly on the first or last ray is already
        // produced by boundary().
        if (a > 0 && a < sweep) corners.emplace_back(a, c);
    }
    // The fan needs its rim in sweep order, while the corners were listed clockwise from the top
    // right whatever the direction or midpoint.
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vec2> fan;
    fan.push_back(boundary(direction(0)));
    for (const auto& c : corners) fan.push_back(c.second);
    // A full turn ends just short of 360 degrees and is then closed with the first rim point, so
    // no gap shows at 12 o'clock.
    fan.push_back(boundary(direction(sweep >= 360.0f ? 359.999f : sweep)));
    if (sweep >= 360.0f) fan.push_back(fan.front());
    vertices_.push_back(vertexAt(m));
    for (const Vec2& p : fan) vertices_.push_back(vertexAt(p));
    // Vertex 0 is the midpoint. At 25 percent of a centred square the rim is top middle, top right
    // corner, right middle, which gives triangles 0-1-2 and 0-2-3.
    for (size_t k = 1; k + 1 < vertices_.size(); ++k) {
        indices_.push_back(0);
        indices_.push_back(static_cast<uint16_t>(k));
        indices_.push_back(static_cast<uint16_t>(k + 1));
    }
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !sprite_) return;
    rebuild();  // the sprite's colour, frame or flips may have changed since
    if (vertices_.empty() || indices_.empty()) return;
    // A program state brings its own program, so the sprite's plain program is passed when there
    // is no state.
    GLProgram* program = sprite_->getProgramState() ? nullptr : sprite_->getProgram();
    renderer->addTriangles(getGlobalZOrder(), sprite_->getTexture(), program, sprite_->getProgramState(),
                           sprite_->getBlendFunc(), vertices_.data(), vertices_.size(), indices_.data(),
                           indices_.size(), &transform);
}

} // namespace ze
