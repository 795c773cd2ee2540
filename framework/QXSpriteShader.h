#pragma once
// The framework's fragment programs and the sprites that draw with them.
//
// One process-wide cache keeps compiled programs by name, so every node of a
// kind shares one program; the "gray" program draws QXBase's grey mode.
//
// QXSpriteBlendEquation is a QXSprite that can switch the GL blend equation to
// subtract or reverse subtract while it and its children draw. QXSpriteShader
// and its subclasses draw their texture with a fragment program of their own:
// blends with a second "mask" texture after the common blend modes (hue,
// saturation, luminosity, color, screen, multiply, overlay), a tint in
// hue-saturation-lightness space and two blurs. Every program reads the vertex
// colour and texture coordinate of the engine's sprite vertex program and the
// sprite's texture; the result is multiplied by the vertex colour.
//
// Render thread only (programs need the GL context).

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/render/GL.h"
#include "framework/QXSprite.h"

namespace ze {
class GLProgram;
class ProgramState;
class Texture2D;
}

// c = vertex colour x texture colour; the result is (g, g, g, c.a) with
// g = 0.299 c.r + 0.587 c.g + 0.114 c.b.
extern const char* const qxshader_sprite_gray_frag;
// t = texture colour, m = mask colour at the same coordinate.
// The colour with m's hue and t's saturation and lightness (t where either alpha is 0).
extern const char* const qxshader_sprite_hue_frag;
// t's hue, m's saturation, t's lightness (t where either alpha is 0).
extern const char* const qxshader_sprite_saturation_frag;
// t's hue and saturation, m's lightness (t where either alpha is 0).
extern const char* const qxshader_sprite_luminosity_frag;
// m's hue and saturation, t's lightness (t where either alpha is 0).
extern const char* const qxshader_sprite_color_frag;
// 1 - (1 - t)(1 - m) per colour channel, alpha of t.
extern const char* const qxshader_sprite_screen_frag;
// t x m, all four components.
extern const char* const qxshader_sprite_multiply_frag;
// 2 t m where t < 0.5, else 1 - 2 (1 - t)(1 - m), per colour channel; alpha of t.
extern const char* const qxshader_sprite_overlay_frag;
// The mask colour's hue; saturation = mask s x t's s x s_scale; lightness =
// t's l x mask l x l_scale; alpha of t.
extern const char* const qxshader_sprite_color_hsl_frag;
// Weighted mean around the fragment: offsets x, y from -r + step while below r
// in steps of step (pixels), weights (r - |x|)(r - |y|).
extern const char* const qxshader_sprite_blur_frag;
// The blur with r = 5 and 3 samples, unrolled: offsets -10/3 .. 10/3, weights
// the products of (1, 2, 3, 2, 1).
extern const char* const qxshader_sprite_blurquick_frag;

// A sprite that draws itself and its children with another GL blend equation.
class QXSpriteBlendEquation : public QXSprite {
public:
    enum Mode { kModeAdd = 0, kModeSubtract = 1, kModeReverseSubtract = 2 };

    // Initialised from the file keeping premultiplied alpha; the result of that
    // initialisation is not checked (a missing file gives an empty sprite).
    static QXSpriteBlendEquation* create(const std::string& file);

    // The mode takes effect at the next draw.
    void setBlendGlFuncAdd() { blendEquationMode_ = kModeAdd; }
    void setBlendGlFuncSubtract() { blendEquationMode_ = kModeSubtract; }
    void setBlendGlFuncReverseSutract() { blendEquationMode_ = kModeReverseSubtract; }
    int getBlendEquationMode() const { return blendEquationMode_; }

    // Queues a step that switches the equation before the sprite and its
    // children, and one that switches it back to add after them.
    void visit(ze::Renderer* renderer, const ze::Mat4& parentTransform, uint32_t parentFlags) override;

    QXSpriteBlendEquation() = default;

protected:
    // Subtract or reverse subtract for modes 1 and 2; nothing for mode 0.
    virtual void onBeforeVisitScissor();
    // Add again for every mode but 0.
    virtual void onAfterVisitScissor();

    int blendEquationMode_ = kModeAdd;
};

// A sprite drawn with a cached fragment program of its own (abstract). The
// program is built when the engine sprite initialisation succeeds; a mask
// texture, when set and when the program has "u_mask", is bound for each draw.
class QXSpriteShader : public QXSpriteBlendEquation {
public:
    // The cached program of that name, else a new one: the engine's sprite
    // vertex program (positions already transformed) with the fragment source.
    // It is cached under its name whatever the compile and link outcome, so a
    // later call with the same name answers the first program. Null only
    // without a GL context.
    static ze::GLProgram* addShader(const std::string& name, const std::string& fragmentSource);
    // The cached program of that name, without building one; null when absent.
    static ze::GLProgram* getShader(const std::string& name);

    // Name -> program; each program is held for the whole run. Entries made
    // under an earlier engine start (whose GL context is gone) are built again.
    static std::unordered_map<std::string, ze::RefPtr<ze::GLProgram>>* s_glProgramCache;

    // The fragment source and the cache name of the class's program.
    virtual std::string getShaderFrag() const = 0;
    virtual std::string getShaderName() const = 0;

    // Retained until another mask is set or the sprite goes.
    void setMaskTexture(ze::Texture2D* texture);
    ze::Texture2D* getMaskTexture() const { return mask_.get(); }
    // -1 when the program has no "u_mask".
    GLint getMaskLocation() const { return maskLocation_; }

    using QXSpriteBlendEquation::initWithTexture;
    // The engine sprite initialisation; when it succeeds the program is taken
    // from the cache, the sprite draws with it and onInitShaderEnded runs.
    bool initWithTexture(ze::Texture2D* texture, const ze::Rect& rect, bool rotated = false) override;
    void draw(ze::Renderer* renderer, const ze::Mat4& transform, uint32_t flags) override;

    QXSpriteShader() = default;
    ~QXSpriteShader() override;

protected:
    // Hooks; they do nothing here.
    virtual void onInit() {}
    virtual void onDrawBindParameters(ze::ProgramState* state) {}
    virtual void onInitShaderEnded() {}
    // Binds the mask and the class's parameters on the program state. The
    // renderer keeps the values a command was queued with, so this runs as the
    // sprite's quad is queued.
    virtual void onDraw(const ze::Mat4& transform, uint32_t flags);

    ze::RefPtr<ze::Texture2D> mask_;
    GLint maskLocation_ = -1;
};

class QXSpriteShaderHue : public QXSpriteShader {
public:
    std::string getShaderFrag() const override { return qxshader_sprite_hue_frag; }
    std::string getShaderName() const override { return "hue"; }
};

class QXSpriteShaderSaturation : public QXSpriteShader {
public:
    std::string getShaderFrag() const override { return qxshader_sprite_saturation_frag; }
    std::string getShaderName() const override { return "saturation"; }
};

class QXSpriteShaderLuminosity : public QXSpriteShader {
public:
    std::string getShaderFrag() const override { return qxshader_sprite_luminosity_frag; }
    std::string getShaderName() const override { return "luminosity"; }
};

class QXSpriteShaderColor : public QXSpriteShader {
public:
    std::string getShaderFrag() const override { return qxshader_sprite_color_frag; }
    std::string getShaderName() const override { return "color"; }
};

class QXSpriteShaderScreen : public QXSpriteShader {
public:
    std::string getShaderFrag() const override { return qxshader_sprite_screen_frag; }
    std::string getShaderName() const override { return "screen"; }
};

class QXSpriteShaderMultiply : public QXSpriteShader {
public:
    std::string getShaderFrag() const override { return qxshader_sprite_multiply_frag; }
    std::string getShaderName() const override { return "multiply"; }
};

class QXSpriteShaderOverlay : public QXSpriteShader {
public:
    std::string getShaderFrag() const override { return qxshader_sprite_overlay_frag; }
    std::string getShaderName() const override { return "overlay"; }
};

// A tint: the mask colour's hue with scaled saturation and lightness.
class QXSpriteShaderColorHSL : public QXSpriteShader {
public:
    std::string getShaderFrag() const override { return qxshader_sprite_color_hsl_frag; }
    std::string getShaderName() const override { return "colorhsl"; }

    void setSaturationScale(float scale) { saturationScale_ = scale; }
    void setLuminosityScale(float scale) { luminosityScale_ = scale; }
    float getSaturationScale() const { return saturationScale_; }
    float getLuminosityScale() const { return luminosityScale_; }
    // Each component / 255; black after construction (the sprite draws black).
    void setMaskColor(const ze::Color3B& color);

protected:
    void onDrawBindParameters(ze::ProgramState* state) override;
    void onInitShaderEnded() override;

    float saturationScale_ = 1.0f;
    float luminosityScale_ = 1.0f;
    float maskColor_[3] = {0, 0, 0};
    GLint saturationLocation_ = -1, luminosityLocation_ = -1, maskColorLocation_ = -1;
};

class QXSpriteShaderBlur : public QXSpriteShader {
public:
    std::string getShaderFrag() const override { return qxshader_sprite_blur_frag; }
    std::string getShaderName() const override { return "blur"; }
    static ze::GLProgram* getShader();

    // Taken only when > 0.
    void setBlurRadius(float radius);
    float getBlurRadius() const { return blurRadius_; }
    // Taken only when > 1.
    void setBlurSampleNum(float samples);
    float getBlurSampleNum() const { return blurSampleNum_; }

protected:
    void onDrawBindParameters(ze::ProgramState* state) override;
    // Radius 5 and 3 samples.
    void onInitShaderEnded() override;

    float blurRadius_ = 5.0f;
    float blurSampleNum_ = 3.0f;
};

class QXSpriteShaderBlurQuick : public QXSpriteShader {
public:
    std::string getShaderFrag() const override { return qxshader_sprite_blurquick_frag; }
    std::string getShaderName() const override { return "blurQuick"; }
    static ze::GLProgram* getShader();

protected:
    void onDrawBindParameters(ze::ProgramState* state) override;
};

// A sprite that shows itself and its children in grey (QXBase's grey mode).
class QXSpriteShaderGray : public QXSprite {
public:
    // The shared "gray" program.
    static ze::GLProgram* getShader();

    using QXSprite::initWithTexture;
    // The sprite initialisation, then onInit.
    bool initWithTexture(ze::Texture2D* texture, const ze::Rect& rect, bool rotated = false) override;

    QXSpriteShaderGray() = default;

protected:
    // Grey mode on, recursively.
    virtual void onInit();
};
