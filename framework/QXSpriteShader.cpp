// The shader sprites: the blend-equation sprite, the mask blends, the HSL tint,
// the two blurs and the grey sprite, with their fragment sources.
#include "framework/QXSpriteShader.h"

#include <new>

#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

// --- Fragment sources ---------------------------------------------------------------------

#define QX_DEFAULT_PRECISION "#ifdef GL_ES\nprecision mediump float;\n#endif\n"
// Enough for the screen, multiply and overlay blends, whose values stay within the -2..2 that lowp
// guarantees. The HSL programs need mediump: before its division by 6 the hue reaches about 5. The
// blurs need it for pixel offsets and large sums.
#define QX_LOW_PRECISION "#ifdef GL_ES\nprecision lowp float;\n#endif\n"

// Has to follow a precision macro: GLSL ES gives fragment floats no default precision, so these
// declarations would not compile first.
#define QX_SPRITE_INPUTS \
    "varying vec4 v_color;\n" \
    "varying vec2 v_texCoord;\n" \
    "uniform sampler2D u_texture;\n"

// Hue, saturation and lightness, each in 0..1.
#define QX_HSL_FUNCTIONS \
    "vec3 rgbToHsl(vec3 c) {\n" \
    "    float maxC = max(max(c.r, c.g), c.b);\n" \
    "    float minC = min(min(c.r, c.g), c.b);\n" \
    "    float d = maxC - minC;\n" \
    "    float l = (maxC + minC) * 0.5;\n" \
    "    float h = 0.0;\n" \
    "    float s = 0.0;\n" \
    "    if (d > 0.0) {\n" \
    "        s = l < 0.5 ? d / (maxC + minC) : d / (2.0 - maxC - minC);\n" \
    "        if (maxC == c.r) h = (c.g - c.b) / d;\n" \
    "        else if (maxC == c.g) h = (c.b - c.r) / d + 2.0;\n" \
    "        else h = (c.r - c.g) / d + 4.0;\n" \
    "        h = h / 6.0;\n" \
    "        if (h < 0.0) h += 1.0;\n" \
    "    }\n" \
    "    return vec3(h, s, l);\n" \
    "}\n" \
    "float hueToRgb(float p, float q, float t) {\n" \
    "    if (t < 0.0) t += 1.0;\n" \
    "    if (t > 1.0) t -= 1.0;\n" \
    "    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;\n" \
    "    if (t < 0.5) return q;\n" \
    "    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;\n" \
    "    return p;\n" \
    "}\n" \
    "vec3 hslToRgb(vec3 hsl) {\n" \
    "    if (hsl.y <= 0.0) return vec3(hsl.z);\n" \
    "    float q = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.z * hsl.y;\n" \
    "    float p = 2.0 * hsl.z - q;\n" \
    "    return vec3(hueToRgb(p, q, hsl.x + 1.0 / 3.0), hueToRgb(p, q, hsl.x), hueToRgb(p, q, hsl.x - 1.0 / 3.0));\n" \
    "}\n"

// A mask blend in HSL space: MIX names the components taken from t (th) and m (mh).
#define QX_HSL_BLEND(MIX) \
    QX_DEFAULT_PRECISION QX_SPRITE_INPUTS "uniform sampler2D u_mask;\n" QX_HSL_FUNCTIONS \
    "void main() {\n" \
    "    vec4 t = texture2D(u_texture, v_texCoord);\n" \
    "    vec4 m = texture2D(u_mask, v_texCoord);\n" \
    "    vec4 r = t;\n" \
    "    if (m.a > 0.0 && t.a > 0.0) {\n" \
    "        vec3 th = rgbToHsl(t.rgb);\n" \
    "        vec3 mh = rgbToHsl(m.rgb);\n" \
    "        r = vec4(hslToRgb(" MIX "), t.a);\n" \
    "    }\n" \
    "    gl_FragColor = r * v_color;\n" \
    "}\n"

// Example: t = (0.5, 0.25, 0.25) has s = 1/3 and l = 0.375; a blue mask has h = 2/3. That gives q
// = 0.5, p = 0.25 and the colour (0.25, 0.25, 0.5). A grey mask counts as hue 0, so it pulls t
// towards red.
const char* const qxshader_sprite_hue_frag = QX_HSL_BLEND("vec3(mh.x, th.y, th.z)");
// A grey mask has s = 0 and turns t grey at its own lightness. A grey t has hue 0, so a fully
// saturated mask turns mid grey into pure red.
const char* const qxshader_sprite_saturation_frag = QX_HSL_BLEND("vec3(th.x, mh.y, th.z)");
// A white mask gives l = 1, so p = q = 1 and the result is white whatever the hue; a black mask
// gives black.
const char* const qxshader_sprite_luminosity_frag = QX_HSL_BLEND("vec3(th.x, th.y, mh.z)");
// With a grey mask the result is t's lightness (max + min) / 2 on all channels, not a weighted
// grey: pure red becomes 0.5.
const char* const qxshader_sprite_color_frag = QX_HSL_BLEND("vec3(mh.x, mh.y, th.z)");

// The mask's alpha is not read. A black mask texel leaves t as it is, and 0.5 with 0.5 gives 0.75.
const char* const qxshader_sprite_screen_frag = QX_LOW_PRECISION QX_SPRITE_INPUTS R"(uniform sampler2D u_mask;
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    gl_FragColor = vec4(vec3(1.0) - (vec3(1.0) - t.rgb) * (vec3(1.0) - m.rgb), t.a) * v_color;
}
)";

// Alpha is multiplied too, so here, unlike in the other mask blends, a transparent mask texel cuts
// the sprite out.
const char* const qxshader_sprite_multiply_frag = QX_LOW_PRECISION QX_SPRITE_INPUTS R"(uniform sampler2D u_mask;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord) * v_color;
}
)";

// A mask value of 0.5 leaves t unchanged, e.g. 1 - 2 * 0.25 * 0.5 = 0.75 for t = 0.75. Both
// branches give m at t = 0.5, so there is no visible step between them.
const char* const qxshader_sprite_overlay_frag = QX_LOW_PRECISION QX_SPRITE_INPUTS R"(uniform sampler2D u_mask;
float overlay(float t, float m) {
    return t < 0.5 ? 2.0 * t * m : 1.0 - 2.0 * (1.0 - t) * (1.0 - m);
}
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    gl_FragColor = vec4(overlay(t.r, m.r), overlay(t.g, m.g), overlay(t.b, m.b), t.a) * v_color;
}
)";

// The products darken: a pure blue c_mask has l = 0.5 and halves the texture's lightness, which
// l_scale = 2 makes up for. The scaled values are not clamped before the conversion back to RGB.
const char* const qxshader_sprite_color_hsl_frag = QX_DEFAULT_PRECISION QX_SPRITE_INPUTS
    "uniform sampler2D u_mask;\n"
    "uniform float s_scale;\n"
    "uniform float l_scale;\n"
    "uniform vec3 c_mask;\n" QX_HSL_FUNCTIONS R"(
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec3 th = rgbToHsl(t.rgb);
    vec3 ch = rgbToHsl(c_mask);
    gl_FragColor = vec4(hslToRgb(vec3(ch.x, ch.y * th.y * s_scale, th.z * ch.z * l_scale)), t.a) * v_color;
}
)";

// With radius 5 and step 5/3 each axis takes the offsets -3.33, -1.67, 0, 1.67 and 3.33, so 25
// fetches. In general it is (2n - 1) squared for n samples, 361 for n = 10. Dividing by the summed
// weights keeps the brightness the same for every radius.
const char* const qxshader_sprite_blur_frag = QX_DEFAULT_PRECISION QX_SPRITE_INPUTS R"(uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
uniform float sampleStep;
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (float x = -blurRadius + sampleStep; x < blurRadius; x += sampleStep) {
        for (float y = -blurRadius + sampleStep; y < blurRadius; y += sampleStep) {
            float weight = (blurRadius - abs(x)) * (blurRadius - abs(y));
            sum += texture2D(u_texture, v_texCoord + vec2(x, y) * resolution) * weight;
            total += weight;
        }
    }
    gl_FragColor = sum / total * v_color;
}
)";

// The weights add up to 9 on each axis, hence the division by 9 * 9 = 81. With offsets and weights
// fixed, the texel size is the one parameter left to set.
const char* const qxshader_sprite_blurquick_frag = QX_DEFAULT_PRECISION QX_SPRITE_INPUTS R"(uniform vec2 resolution;
void main() {
    float offsets[5];
    offsets[0] = -10.0 / 3.0;
    offsets[1] = -5.0 / 3.0;
    offsets[2] = 0.0;
    offsets[3] = 5.0 / 3.0;
    offsets[4] = 10.0 / 3.0;
    float weights[5];
    weights[0] = 1.0;
    weights[1] = 2.0;
    weights[2] = 3.0;
    weights[3] = 2.0;
    weights[4] = 1.0;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            sum += texture2D(u_texture, v_texCoord + vec2(offsets[i], offsets[j]) * resolution) *
                   (weights[i] * weights[j]);
        }
    }
    gl_FragColor = sum / 81.0 * v_color;
}
)";

// --- QXSpriteBlendEquation ----------------------------------------------------------------

QXSpriteBlendEquation* QXSpriteBlendEquation::create(const std::string& file) {
    auto* sprite = new (std::nothrow) QXSpriteBlendEquation();
    if (!sprite) return nullptr;
    sprite->autorelease();
    sprite->initWithFile(file, true);
    return sprite;
}

// The switches are queued rather than made here, because drawing happens when the renderer runs
// its commands. The base visit between them queues the sprite and its children.
void QXSpriteBlendEquation::visit(ze::Renderer* renderer, const ze::Mat4& parentTransform, uint32_t parentFlags) {
    // Mode 0 switches nothing, so it needs no steps (and keeps batching).
    if (!renderer || !isVisible() || blendEquationMode_ == kModeAdd) {
        QXSprite::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // Both queued steps hold a reference, so the sprite outlives its removal from the scene until
    // they have run.
    ze::RefPtr<QXSpriteBlendEquation> self(this);
    renderer->addCustomCommand(getGlobalZOrder(), [self] { self->onBeforeVisitScissor(); });
    QXSprite::visit(renderer, parentTransform, parentFlags);
    renderer->addCustomCommand(getGlobalZOrder(), [self] { self->onAfterVisitScissor(); });
}

// Reads the mode when the queued step runs, not when it was queued.
void QXSpriteBlendEquation::onBeforeVisitScissor() {
    if (blendEquationMode_ == kModeSubtract)
        ze::glState().setBlendEquation(GL_FUNC_SUBTRACT);
    else if (blendEquationMode_ == kModeReverseSubtract)
        ze::glState().setBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
}

// Sets add rather than the equation found before, so whatever follows a nested sprite of this kind
// draws with add.
void QXSpriteBlendEquation::onAfterVisitScissor() {
    if (blendEquationMode_ != kModeAdd) ze::glState().setBlendEquation(GL_FUNC_ADD);
}

// --- QXSpriteShader -----------------------------------------------------------------------

QXSpriteShader::~QXSpriteShader() = default;

// Runs after construction, so the virtual name and source come from the subclass. A missing
// program makes the whole initialisation fail.
bool QXSpriteShader::initWithTexture(ze::Texture2D* texture, const ze::Rect& rect, bool rotated) {
    if (!QXSpriteBlendEquation::initWithTexture(texture, rect, rotated)) return false;
    ze::GLProgram* program = addShader(getShaderName(), getShaderFrag());
    if (!program) return false;
    maskLocation_ = program->getUniformLocation("u_mask");
    // The program is shared by name, but each sprite gets a state of its own for its uniform
    // values. It must be set before onInitShaderEnded, whose overrides may read it back.
    setProgramState(ze::ProgramState::create(program));
    onInitShaderEnded();
    onInit();
    return true;
}

// With null, onDraw no longer writes u_mask.
void QXSpriteShader::setMaskTexture(ze::Texture2D* texture) { mask_ = texture; }

void QXSpriteShader::draw(ze::Renderer* renderer, const ze::Mat4& transform, uint32_t flags) {
    if (renderer) onDraw(transform, flags);
    QXSpriteBlendEquation::draw(renderer, transform, flags);
}

// Overrides of onDrawBindParameters can rely on a non-null state, as a sprite without one stops
// here.
void QXSpriteShader::onDraw(const ze::Mat4&, uint32_t) {
    ze::ProgramState* state = getProgramState();
    if (!state) return;
    if (mask_ && maskLocation_ >= 0) state->setUniformTexture("u_mask", mask_.get());
    onDrawBindParameters(state);
}

// --- QXSpriteShaderColorHSL ---------------------------------------------------------------

void QXSpriteShaderColorHSL::setMaskColor(const ze::Color3B& color) {
    // The shader works in 0..1, so a component of 51 becomes 0.2.
    maskColor_[0] = color.r / 255.0f;
    maskColor_[1] = color.g / 255.0f;
    maskColor_[2] = color.b / 255.0f;
}

void QXSpriteShaderColorHSL::onInitShaderEnded() {
    ze::ProgramState* state = getProgramState();
    ze::GLProgram* program = state ? state->getProgram() : nullptr;
    if (!program) return;
    saturationLocation_ = program->getUniformLocation("s_scale");
    luminosityLocation_ = program->getUniformLocation("l_scale");
    maskColorLocation_ = program->getUniformLocation("c_mask");
}

// Written anew at every draw, so a changed scale or colour shows at the next one.
void QXSpriteShaderColorHSL::onDrawBindParameters(ze::ProgramState* state) {
    state->setUniformFloat("s_scale", saturationScale_);
    state->setUniformFloat("l_scale", luminosityScale_);
    state->setUniformVec3("c_mask", ze::Vec3(maskColor_[0], maskColor_[1], maskColor_[2]));
}

// --- The blurs ----------------------------------------------------------------------------

namespace {

// Turns pixel offsets into texture coordinates: a 256 x 128 texture gives (1/256, 1/128). Without
// a usable size it gives zero, which avoids the division and makes all samples hit the same point,
// so nothing is blurred.
ze::Vec2 texelSize(const ze::Texture2D* texture) {
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return ze::Vec2();
    return ze::Vec2(1.0f / texture->getPixelsWide(), 1.0f / texture->getPixelsHigh());
}

} // namespace

// The name must match getShaderName, or the same source would be built and cached twice.
ze::GLProgram* QXSpriteShaderBlur::getShader() { return addShader("blur", qxshader_sprite_blur_frag); }

// A radius of 0 would leave the shader's loops without a pass and divide by a zero total.
void QXSpriteShaderBlur::setBlurRadius(float radius) {
    if (radius > 0) blurRadius_ = radius;
}

// One sample would read only the centre, which is no blur; at 0.5 the first offset already equals
// the radius, so the loops would not run and the total would be zero.
void QXSpriteShaderBlur::setBlurSampleNum(float samples) {
    if (samples > 1) blurSampleNum_ = samples;
}

// Runs in every initialisation, so a radius or sample count set earlier is lost; set them
// afterwards.
void QXSpriteShaderBlur::onInitShaderEnded() {
    blurRadius_ = 5.0f;
    blurSampleNum_ = 3.0f;
}

// The texel size comes from the current texture at each draw, so it follows a texture change. The
// defaults give a step of 5 / 3 pixels.
void QXSpriteShaderBlur::onDrawBindParameters(ze::ProgramState* state) {
    state->setUniformVec2("resolution", texelSize(getTexture()));
    state->setUniformFloat("blurRadius", blurRadius_);
    state->setUniformFloat("sampleNum", blurSampleNum_);
    state->setUniformFloat("sampleStep", blurRadius_ / blurSampleNum_);
}

ze::GLProgram* QXSpriteShaderBlurQuick::getShader() { return addShader("blurQuick", qxshader_sprite_blurquick_frag); }

void QXSpriteShaderBlurQuick::onDrawBindParameters(ze::ProgramState* state) {
    state->setUniformVec2("resolution", texelSize(getTexture()));
}

// --- QXSpriteShaderGray -------------------------------------------------------------------

bool QXSpriteShaderGray::initWithTexture(ze::Texture2D* texture, const ze::Rect& rect, bool rotated) {
    // Attaches no program itself; the grey look comes entirely from the mode that onInit turns on,
    // so an override of onInit has to keep that call.
    if (!QXSprite::initWithTexture(texture, rect, rotated)) return false;
    onInit();
    return true;
}

void QXSpriteShaderGray::onInit() { setGrayEnabled(true, true); }
