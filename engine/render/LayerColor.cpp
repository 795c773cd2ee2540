/*
 * Keeps four corner vertices in step with a layer's size and displayed colour and submits them as
 * two triangles. Both layer kinds share the sizing and the drawing; the gradient replaces only the
 * virtual updateColor, which gives each corner its own colour instead of one for all. Positions
 * have to be written before colours, because the gradient works out its colours from where the
 * corners lie.
 */
#include "engine/render/LayerColor.h"

#include <algorithm>

#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"

namespace ze {

LayerColor::LayerColor() = default;

LayerColor* LayerColor::create() { return createObject<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = new LayerColor();
    if (l->initWithColor(color)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

// Layer::init runs first because the size it leaves on the node is passed on as the layer's size.
// The longer overload then runs it again before setting colour, opacity and size.
bool LayerColor::initWithColor(const Color4B& color) {
    if (!Layer::init()) return false;
    return initWithColor(color, getContentSize().width, getContentSize().height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    updatePositions();
    updateColor();
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    Layer::setContentSize(size);
    updatePositions();
    // A new size moves the corners along the gradient's vector, so the colours are computed again
    // after the positions.
    updateColor();
}

void LayerColor::updatePositions() {
    const Size& s = getContentSize();
    vertices_[0].vertices = Vec3(0, 0, 0);
    vertices_[1].vertices = Vec3(s.width, 0, 0);
    vertices_[2].vertices = Vec3(0, s.height, 0);
    vertices_[3].vertices = Vec3(s.width, s.height, 0);
}

void LayerColor::updateColor() {
    // The default blend expects colour already scaled by alpha: white at opacity 128 is stored as
    // (128, 128, 128, 128).
    Color4B c = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    for (auto& v : vertices_) v.colors = c;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    // Two triangles sharing the diagonal from bottom right to top left, both wound
    // counter-clockwise. The order relies on the corner order that updatePositions writes.
    static const uint16_t kIndices[6] = {0, 1, 2, 3, 2, 1};
    renderer->addTriangles(getGlobalZOrder(), nullptr, ProgramCache::getInstance()->getProgram(programs::kPositionColor),
                           nullptr, blend_, vertices_, 4, kIndices, 6, &transform);
}

// --- Gradient ----------------------------------------------------------------------

LayerGradient::LayerGradient() = default;

LayerGradient* LayerGradient::create() { return createObject<LayerGradient>(); }

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    auto* l = new LayerGradient();
    if (l->initWithColor(start, end, vector)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0, -1)); }

// The gradient's own fields are stored first because the base initialiser ends up in this class's
// updateColor, which reads them. The base colour is opaque white, so that the node's tint and
// opacity start out neutral and a later setColor or setOpacity multiplies on top.
bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    startColor_ = Color3B(start.r, start.g, start.b);
    endColor_ = Color3B(end.r, end.g, end.b);
    startOpacity_ = start.a;
    endOpacity_ = end.a;
    vector_ = vector;
    return LayerColor::initWithColor(Color4B(255, 255, 255, 255));
}

void LayerGradient::setStartColor(const Color3B& c) {
    startColor_ = c;
    updateColor();
}

void LayerGradient::setEndColor(const Color3B& c) {
    endColor_ = c;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t o) {
    startOpacity_ = o;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t o) {
    endOpacity_ = o;
    updateColor();
}

void LayerGradient::setVector(const Vec2& v) {
    vector_ = v;
    updateColor();
}

void LayerGradient::updateColor() {
    // A zero vector has no direction to normalise, so it falls back to pointing down.
    Vec2 dir = vector_.lengthSquared() > 0 ? vector_.normalized() : Vec2(0, -1);
    // Each corner's place along the vector, 0 at the first corner it meets and 1
    // at the last.
    float proj[4], lo = 0, hi = 0;
    // For a layer 100 x 50 and the vector (0, -1), the bottom corners project to 0 and the top
    // ones to -50. That makes lo -50 and hi 0, so the top gets t = 0 (start) and the bottom t = 1
    // (end). A square with the vector (1, 1) gives 0, 0.5, 0.5 and 1.
    for (int k = 0; k < 4; ++k) {
        proj[k] = Vec2(vertices_[k].vertices.x, vertices_[k].vertices.y).dot(dir);
        lo = k == 0 ? proj[k] : std::min(lo, proj[k]);
        hi = k == 0 ? proj[k] : std::max(hi, proj[k]);
    }
    const Color3B& tint = getDisplayedColor();
    float layerAlpha = getDisplayedOpacity() / 255.0f;
    for (int k = 0; k < 4; ++k) {
        // With no extent along the vector, as in a layer of zero size, the corners all take the
        // start colour and nothing is divided by zero.
        float t = hi > lo ? (proj[k] - lo) / (hi - lo) : 0.0f;
        auto mix = [t](float a, float b) { return a + (b - a) * t; };
        float a = mix(startOpacity_, endOpacity_) / 255.0f * layerAlpha;
        float r = mix(startColor_.r, endColor_.r) / 255.0f * tint.r / 255.0f;
        float g = mix(startColor_.g, endColor_.g) / 255.0f * tint.g / 255.0f;
        float b = mix(startColor_.b, endColor_.b) / 255.0f * tint.b / 255.0f;
        // Colour and opacity are mixed separately and multiplied together last, to suit the
        // premultiplied blend.
        vertices_[k].colors = Color4B(floatToByte(r * a), floatToByte(g * a), floatToByte(b * a), floatToByte(a));
    }
}

} // namespace ze
