#pragma once
// Colour layers: a premultiplied quad over the content size (the design size
// unless set), drawn with the vertex-colour program and blend (1, 771) by
// default. The gradient layer blends a start and an end colour along a vector.

#include "engine/render/RenderTypes.h"
#include "engine/scene/Scene.h"

namespace ze {

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setContentSize(const Size& size) override;
    void changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
    void changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

    virtual void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    LayerColor();

protected:
    void updateColor() override;
    void updatePositions();

    // Corners: bottom left, bottom right, top left, top right.
    V3F_C4B_T2F vertices_[4];
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);
    bool init() override;
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& c);
    const Color3B& getStartColor() const { return startColor_; }
    void setEndColor(const Color3B& c);
    const Color3B& getEndColor() const { return endColor_; }
    void setStartOpacity(uint8_t o);
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t o);
    uint8_t getEndOpacity() const { return endOpacity_; }
    // The zero vector means (0, -1): start colour at the top.
    void setVector(const Vec2& v);
    const Vec2& getVector() const { return vector_; }

    LayerGradient();

protected:
    void updateColor() override;

    Color3B startColor_, endColor_;
    uint8_t startOpacity_ = 255, endOpacity_ = 255;
    Vec2 vector_{0, -1};
};

} // namespace ze
