// The shader sprites drawn headless and read back, against colours computed on
// the CPU from the programs' formulas.
#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <vector>

#include "engine/render/GLProgram.h"
#include "engine/render/Texture2D.h"
#include "framework/QXSpriteShader.h"
#include "tests/framework/drawing/DrawingFixture.h"

namespace {

using zt::colorNear;
using zt::pixelAt;

// Channels from 0 to 1, kept in double so that expected values are rounded to bytes only once, in
// toBytes.
struct RGBA {
    double r, g, b, a;
};

RGBA toUnit(const ze::Color4B& c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

// Clamps before scaling, so a formula result outside 0 to 1 saturates and does not wrap in the
// cast. 0.5 becomes lround(127.5) = 128.
ze::Color4B toBytes(const RGBA& c) {
    auto b = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return ze::Color4B(b(c.r), b(c.g), b(c.b), b(c.a));
}

// All three parts run from 0 to 1, hue included: a full turn of the wheel is 1, not 360.
struct HSL {
    double h, s, l;
};

HSL toHsl(const RGBA& c) {
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    HSL o{0, 0, (mx + mn) / 2};
    const double d = mx - mn;
    // A grey has no spread between its channels. Hue and saturation stay 0, and the divisions by d
    // below never see a zero.
    if (d <= 0) return o;
    // For (200, 80, 40) the lightness is 240 / 510 = 0.471, so the first branch applies and s =
    // 160 / 240 = 0.667. The second branch keeps the divisor above 0 for light colours, since mx
    // and mn cannot both be 1 here.
    o.s = o.l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    double h;
    // The strongest channel picks the part of the wheel, centred at 0 for red, 2 for green and 4
    // for blue, and the other two shift it by at most 1. For (200, 80, 40) that is (80 - 40) / 160
    // = 0.25, or 0.042 after the division by 6.
    if (mx == c.r) h = (c.g - c.b) / d;
    else if (mx == c.g) h = (c.b - c.r) / d + 2;
    else h = (c.r - c.g) / d + 4;
    h /= 6;
    // Red strongest with blue above green gives a negative hue, which wraps round to the upper
    // end.
    if (h < 0) h += 1;
    o.h = h;
    return o;
}

// One channel as a function of its place t on the wheel: it climbs from p to q over the first
// sixth, stays at q up to one half, falls back to p by two thirds and rests there. fromHsl shifts
// the hue by a third at most, so a single correction by 1 brings t back into range.
double hueChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

RGBA fromHsl(const HSL& c, double alpha) {
    // Without saturation the hue means nothing and all three channels equal the lightness.
    if (c.s <= 0) return {c.l, c.l, c.l, alpha};
    // q is the highest and p the lowest channel of the result. With l = 0.471 and s = 0.667, q is
    // 0.784 (200 / 255) and p is 0.157 (40 / 255), which undoes the toHsl example; green then
    // lands a quarter of the way up, at 80 / 255.
    const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    const double p = 2 * c.l - q;
    return {hueChannel(p, q, c.h + 1.0 / 3), hueChannel(p, q, c.h), hueChannel(p, q, c.h - 1.0 / 3), alpha};
}

using Formula = std::function<RGBA(const RGBA& t, const RGBA& m)>;

// The four HSL blends leave t alone where either alpha is 0.
Formula hslBlend(std::function<HSL(const HSL& t, const HSL& m)> mix) {
    // mix is captured by value because the returned formula outlives this call. The mask's alpha
    // only switches the blend on or off; the result carries the texel's alpha.
    return [mix](const RGBA& t, const RGBA& m) {
        if (t.a == 0 || m.a == 0) return t;
        return fromHsl(mix(toHsl(t), toHsl(m)), t.a);
    };
}

// Doubles the product in the dark half and does the same with inverted values in the light half.
// The halves meet at t = 0.5, where both give m.
double overlay(double t, double m) { return t < 0.5 ? 2 * t * m : 1 - 2 * (1 - t) * (1 - m); }

// Builds a shader sprite of type T from a texture (the classes have no creators).
template <class T>
T* shaderSprite(ze::Texture2D* texture) {
    T* s = new (std::nothrow) T();
    // Until autorelease the sprite belongs to this function alone, so a failed init can delete it
    // directly. On success the caller gets a pointer it does not own and must retain it to keep
    // it.
    if (!s->initWithTexture(texture)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

// Opaque pairs of texture and mask texels, then the two transparent cases.
const std::vector<ze::Color4B> kTexels = {
    {200, 80, 40, 255}, {90, 200, 120, 255}, {128, 128, 128, 255}, {250, 240, 10, 255},
    {60, 30, 200, 255}, {200, 80, 40, 255},  {0, 0, 0, 0},
};
// Entry i is the mask for entry i of kTexels, so both tables must keep the same length. The sixth
// pair puts an empty mask on an opaque texel, the seventh an opaque mask on an empty texel.
const std::vector<ze::Color4B> kMasks = {
    {30, 120, 220, 255}, {240, 60, 180, 255}, {255, 0, 0, 255}, {10, 20, 30, 255},
    {128, 128, 128, 255}, {0, 0, 0, 0},       {30, 120, 220, 255},
};

class ShaderSpriteTest : public zt::DrawingTest {
protected:
    // Draws the sprite (its texture n x 1 texels) unblended and checks every
    // texel against the formula, under a white and under a tinted vertex colour.
    void expectTable(QXSpriteShader* sprite, const Formula& formula, const std::vector<ze::Color4B>& texels,
                     const std::vector<ze::Color4B>& masks) {
        const int n = static_cast<int>(texels.size());
        // With blending off the target holds exactly what the shader puts out, alpha included, and
        // not a mix with the clear colour.
        sprite->setBlendFunc(ze::BlendFunc::DISABLE);
        // Centred here, the n x 1 sprite covers the n x 1 target exactly, so texel i falls on
        // pixel i.
        sprite->setPosition(n / 2.0f, 0.5f);
        // The second tint scales red, green and blue by three different factors, so channels mixed
        // up in the tinting would show.
        for (const ze::Color3B& tint : {ze::Color3B(255, 255, 255), ze::Color3B(255, 128, 64)}) {
            sprite->setColor(tint);
            ze::RefPtr<ze::Image> image = zt::drawInto(sprite, n, 1);
            for (int i = 0; i < n; ++i) {
                // masks is read at the same index as texels and must be at least as long. The tint
                // is applied after the formula and leaves alpha alone.
                RGBA r = formula(toUnit(texels[i]), toUnit(masks[i]));
                r.r *= tint.r / 255.0;
                r.g *= tint.g / 255.0;
                r.b *= tint.b / 255.0;
                EXPECT_TRUE(colorNear(pixelAt(image.get(), i, 0), toBytes(r)))
                    << sprite->getShaderName() << " texel " << i << " tint " << int(tint.g);
            }
        }
    }
};

// Runs every mask blend through the same steps: build the sprite, find its program by name, make
// sure the program has a mask uniform, then compare the drawn texels with the CPU formula. The
// texture and the mask are shared by all cases.
TEST_F(ShaderSpriteTest, MaskBlendsMatchTheirFormulas) {
    const int n = static_cast<int>(kTexels.size());
    ze::Texture2D* texture = zt::texelTexture(n, 1, kTexels);
    ze::Texture2D* mask = zt::texelTexture(n, 1, kMasks);
    ASSERT_TRUE(texture && mask);

    // make is a factory because each case has a class of its own, and because it is called twice
    // per case: the second sprite has to come back with the first one's program.
    struct Case {
        std::function<QXSpriteShader*()> make;
        const char* name;
        Formula formula;
    };
    // In the formulas t is the sprite's texel and m the mask's. Luminosity and color are
    // counterparts: the one takes just the lightness from the mask, the other everything except
    // the lightness.
    const Case cases[] = {
        {[&] { return shaderSprite<QXSpriteShaderHue>(texture); }, "hue",
         hslBlend([](const HSL& t, const HSL& m) { return HSL{m.h, t.s, t.l}; })},
        {[&] { return shaderSprite<QXSpriteShaderSaturation>(texture); }, "saturation",
         hslBlend([](const HSL& t, const HSL& m) { return HSL{t.h, m.s, t.l}; })},
        {[&] { return shaderSprite<QXSpriteShaderLuminosity>(texture); }, "luminosity",
         hslBlend([](const HSL& t, const HSL& m) { return HSL{t.h, t.s, m.l}; })},
        {[&] { return shaderSprite<QXSpriteShaderColor>(texture); }, "color",
         hslBlend([](const HSL& t, const HSL& m) { return HSL{m.h, m.s, t.l}; })},
        {[&] { return shaderSprite<QXSpriteShaderScreen>(texture); }, "screen",
         [](const RGBA& t, const RGBA& m) {
             // Multiplies the inverted channels, so the result is never darker than either input.
             // The first pair's red, 200 and 30, gives 255 - 55 * 225 / 255 = 206.
             return RGBA{1 - (1 - t.r) * (1 - m.r), 1 - (1 - t.g) * (1 - m.g), 1 - (1 - t.b) * (1 - m.b), t.a};
         }},
        {[&] { return shaderSprite<QXSpriteShaderMultiply>(texture); }, "multiply",
         [](const RGBA& t, const RGBA& m) { return RGBA{t.r * m.r, t.g * m.g, t.b * m.b, t.a * m.a}; }},
        {[&] { return shaderSprite<QXSpriteShaderOverlay>(texture); }, "overlay",
         [](const RGBA& t, const RGBA& m) {
             // The first pair uses both branches: red 200 with 30 gives 255 - 2 * 55 * 225 / 255 =
             // 158, and green 80 with 120 gives 2 * 80 * 120 / 255 = 75.
             return RGBA{overlay(t.r, m.r), overlay(t.g, m.g), overlay(t.b, m.b), t.a};
         }},
    };
    for (const Case& c : cases) {
        QXSpriteShader* sprite = c.make();
        ASSERT_NE(sprite, nullptr) << c.name;
        EXPECT_EQ(sprite->getShaderName(), c.name);
        ze::GLProgram* program = QXSpriteShader::getShader(c.name);
        ASSERT_NE(program, nullptr) << c.name;
        EXPECT_TRUE(program->isLinked()) << c.name;
        // A location of -1 would mean that the linked program has no active mask uniform, and the
        // mask set next could not reach the shader.
        EXPECT_GE(sprite->getMaskLocation(), 0) << c.name;
        sprite->setMaskTexture(mask);
        expectTable(sprite, c.formula, kTexels, kMasks);
        // A second sprite of the kind shares the program.
        EXPECT_EQ(c.make()->getProgramState()->getProgram(), program) << c.name;
    }
}

// The mask is a single colour here and not a texture. Its hue replaces the texel's, while
// saturation and lightness are products of the texel, the mask colour and the matching scale.
TEST_F(ShaderSpriteTest, ColorHslTintsWithTheMaskColourAndItsScales) {
    const int n = static_cast<int>(kTexels.size());
    ze::Texture2D* texture = zt::texelTexture(n, 1, kTexels);
    auto* sprite = shaderSprite<QXSpriteShaderColorHSL>(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(QXSpriteShader::getShader("colorhsl")->isLinked());

    // Black after construction: black whatever the scales, alpha kept.
    sprite->setSaturationScale(2.0f);
    // Both scales multiply parts that are 0 for black, so neither may show in the result.
    sprite->setLuminosityScale(3.0f);
    // The formula ignores its mask argument; kTexels is passed again just to fill the second
    // table.
    expectTable(sprite, [](const RGBA& t, const RGBA&) { return RGBA{0, 0, 0, t.a}; }, kTexels, kTexels);

    const ze::Color3B maskColor(200, 50, 50);
    sprite->setMaskColor(maskColor);
    sprite->setSaturationScale(1.5f);
    sprite->setLuminosityScale(0.8f);
    // For (200, 50, 50) this gives h = 0, s = 150 / 250 = 0.6 and l = 0.49.
    const HSL c = toHsl(toUnit(ze::Color4B(maskColor, 255)));
    expectTable(sprite,
                [c](const RGBA& t, const RGBA&) {
                    const HSL th = toHsl(t);
                    // The first texel, with s = 0.667 and l = 0.471, gets s = 0.6 * 0.667 * 1.5 =
                    // 0.6 and l = 0.471 * 0.49 * 0.8 = 0.185. The grey texel has no saturation to
                    // scale, so it stays grey and only darkens.
                    return fromHsl(HSL{c.h, c.s * th.s * 1.5, th.l * c.l * 0.8}, t.a);
                },
                kTexels, kTexels);
}

// Works out a 25-tap weighted mean on the CPU for each pixel and holds both blur sprites to it.
// They can share one expectation because the quick blur has to match the adjustable one at radius
// 5 and sample count 3.
TEST_F(ShaderSpriteTest, BlurIsAWeightedMeanAndEqualsTheQuickBlurAtItsDefaults) {
    // A 24 x 24 pattern of stripes and blocks, opaque, sampled nearest.
    const int w = 24, h = 24;
    std::vector<ze::Color4B> texels;
    // Red differs between neighbouring texels, green repeats every 4 columns and blue every 6
    // rows, so that taps at a wrong offset or along the wrong axis change the mean.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texels.emplace_back(static_cast<uint8_t>((x * 37 + y * 11) % 256), static_cast<uint8_t>(x % 4 < 2 ? 250 : 20),
                                static_cast<uint8_t>((y / 3) % 2 ? 230 : 10), 255);
    ze::Texture2D* texture = zt::texelTexture(w, h, texels);
    auto* blur = shaderSprite<QXSpriteShaderBlur>(texture);
    auto* quick = shaderSprite<QXSpriteShaderBlurQuick>(texture);
    ASSERT_TRUE(blur && quick);
    EXPECT_EQ(blur->getMaskLocation(), -1) << "no mask uniform";
    EXPECT_EQ(blur->getBlurRadius(), 5.0f);
    EXPECT_EQ(blur->getBlurSampleNum(), 3.0f);
    EXPECT_EQ(QXSpriteShaderBlur::getShader(), blur->getProgramState()->getProgram());
    EXPECT_EQ(QXSpriteShaderBlurQuick::getShader(), quick->getProgramState()->getProgram());
    // Both setters must refuse these values. The comparison below also depends on that, since it
    // expects 5 and 3 to be still in force.
    blur->setBlurRadius(0);
    blur->setBlurSampleNum(1);
    EXPECT_EQ(blur->getBlurRadius(), 5.0f) << "radius <= 0 is ignored";
    EXPECT_EQ(blur->getBlurSampleNum(), 3.0f) << "sample count <= 1 is ignored";

    // The casts give the list one element type, which cannot be deduced from two different pointer
    // types.
    for (QXSpriteShader* s : {static_cast<QXSpriteShader*>(blur), static_cast<QXSpriteShader*>(quick)}) {
        s->setBlendFunc(ze::BlendFunc::DISABLE);
        s->setPosition(w / 2.0f, h / 2.0f);
    }
    ze::RefPtr<ze::Image> a = zt::drawInto(blur, w, h);
    ze::RefPtr<ze::Image> b = zt::drawInto(quick, w, h);

    // 5 x 5 taps at -10/3 .. 10/3 pixels, clamped at the edges, weights (1 2 3 2 1) x (1 2 3 2 1).
    const double offsets[5] = {-10.0 / 3, -5.0 / 3, 0, 5.0 / 3, 10.0 / 3};
    // Each weight is 3 less the number of taps from the centre. The row adds up to 9 and the 5 x 5
    // square to 81, the divisor used below. The tap distance of 5/3 equals the radius 5 over the
    // sample count 3.
    const double weights[5] = {1, 2, 3, 2, 1};
    // Nearest lookup: floor picks the texel that contains the point, and the clamp repeats the
    // border texel outside the image. For pixel 0 the first tap is at 0.5 - 3.33 = -2.83, which
    // floors to -3 and is clamped to 0.
    auto texel = [&](double x, double y) {
        const int ix = std::clamp(static_cast<int>(std::floor(x)), 0, w - 1);
        const int iy = std::clamp(static_cast<int>(std::floor(y)), 0, h - 1);
        return toUnit(texels[iy * w + ix]);
    };
    int checked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA sum{0, 0, 0, 0};
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) {
                    // The 0.5 starts from the pixel's centre. For x = 10 the taps fall at 7.17,
                    // 8.83, 10.5, 12.17 and 13.83, that is in texels 7, 8, 10, 12 and 13. None is
                    // closer than 1/6 to a texel border, so small float differences on the GPU do
                    // not pick another texel.
                    const RGBA t = texel(x + 0.5 + offsets[i], y + 0.5 + offsets[j]);
                    const double wgt = weights[i] * weights[j] / 81.0;
                    sum.r += t.r * wgt;
                    sum.g += t.g * wgt;
                    sum.b += t.b * wgt;
                    sum.a += t.a * wgt;
                }
            const ze::Color4B expected = toBytes(sum);
            if (!colorNear(pixelAt(a.get(), x, y), expected) || !colorNear(pixelAt(b.get(), x, y), expected)) {
                ADD_FAILURE() << "pixel " << x << ", " << y << ": blur "
                              << colorNear(pixelAt(a.get(), x, y), expected).message() << "; quick "
                              << colorNear(pixelAt(b.get(), x, y), expected).message();
                // Counts the failed pixels and gives up at the sixth, so a broken shader does not
                // print a message for all 576.
                if (++checked > 5) return;
            }
        }
}

TEST_F(ShaderSpriteTest, GreySpriteDrawsInGrey) {
    ze::Texture2D* texture = zt::texelTexture(2, 1, {{255, 0, 0, 255}, {255, 255, 255, 255}});
    auto* sprite = shaderSprite<QXSpriteShaderGray>(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isGrayEnabled());
    EXPECT_EQ(sprite->getProgram(), QXSpriteShaderGray::getShader());
    sprite->setBlendFunc(ze::BlendFunc::DISABLE);
    sprite->setPosition(1, 0.5f);
    ze::RefPtr<ze::Image> image = zt::drawInto(sprite, 2, 1);
    // Pure red must spread evenly to all three channels at about three tenths of its strength.
    // White must keep its full 255, so the shader's channel weights have to add up to 1.
    EXPECT_TRUE(colorNear(pixelAt(image.get(), 0, 0), ze::Color4B(76, 76, 76, 255)));
    EXPECT_TRUE(colorNear(pixelAt(image.get(), 1, 0), ze::Color4B(255, 255, 255, 255)));
}

// The blend equation is GL state that stays in force until it is changed. Each mode is therefore
// drawn next to a plain sprite, which gives away an equation that was not put back.
TEST_F(ShaderSpriteTest, BlendEquationHoldsOnlyWhileTheSpriteDraws) {
    writePng("img/dark.png", 4, 4, ze::Color4B(50, 50, 50, 255));
    // With both factors at one the equation works on the plain values: 50 from the sprite and 200
    // from the background, with alpha 255 on either side.
    const ze::BlendFunc addBoth{GL_ONE, GL_ONE};
    struct Case {
        const char* name;
        void (QXSpriteBlendEquation::*mode)();
        int left;  // the sprite over the background of 200
        int leftAlpha;
    };
    // Add gives 50 + 200 = 250, its alpha capped at 255. Subtract is sprite minus background, 50 -
    // 200, which is cut off at 0. Reverse subtract is 200 - 50 = 150. Both subtractions leave
    // alpha at 255 - 255 = 0.
    const Case cases[] = {
        {"add", &QXSpriteBlendEquation::setBlendGlFuncAdd, 250, 255},
        {"subtract", &QXSpriteBlendEquation::setBlendGlFuncSubtract, 0, 0},
        {"reverse subtract", &QXSpriteBlendEquation::setBlendGlFuncReverseSutract, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ze::RefPtr<ze::Node> root(ze::Node::create());
        QXSpriteBlendEquation* special = QXSpriteBlendEquation::create("img/dark.png");
        ASSERT_NE(special, nullptr);
        (special->*c.mode)();
        special->setBlendFunc(addBoth);
        // The 4 x 4 sprite fills the left half of the 8 x 4 target and the plain one at (6, 2) the
        // right half, so pixels (1, 1) and (5, 1) each see one sprite only.
        special->setPosition(2, 2);
        root->addChild(special);
        // A plain sprite drawn after it, in the same pass.
        QXSprite* plain = QXSprite::create("img/dark.png");
        plain->setBlendFunc(addBoth);
        plain->setPosition(6, 2);
        root->addChild(plain);
        const float bg = 200 / 255.0f;
        ze::RefPtr<ze::Image> image = zt::drawInto(root.get(), 8, 4, ze::Color4F(bg, bg, bg, 1));
        EXPECT_TRUE(colorNear(pixelAt(image.get(), 1, 1),
                              ze::Color4B(c.left, c.left, c.left, c.leftAlpha)));
        EXPECT_TRUE(colorNear(pixelAt(image.get(), 5, 1), ze::Color4B(250, 250, 250, 255)))
            << "the next sprite draws with the add equation again";
    }
    // The equation is add again at the start of every pass.
    QXSprite* plain = QXSprite::create("img/dark.png");
    // The last case above used reverse subtract, so an equation carried over into this pass would
    // give 150 and not 250.
    plain->setBlendFunc(addBoth);
    plain->setPosition(2, 2);
    const float bg = 200 / 255.0f;
    ze::RefPtr<ze::Image> image = zt::drawInto(plain, 4, 4, ze::Color4F(bg, bg, bg, 1));
    EXPECT_TRUE(colorNear(pixelAt(image.get(), 1, 1), ze::Color4B(250, 250, 250, 255)));
}

TEST_F(ShaderSpriteTest, MaskSpriteWithoutMaskAndMissingFiles) {
    ze::Texture2D* texture = zt::texelTexture(1, 1, {{200, 80, 40, 255}});
    auto* sprite = shaderSprite<QXSpriteShaderMultiply>(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getMaskTexture(), nullptr);
    // No mask bound: drawing goes on (what the unbound sampler gives is the driver's).
    sprite->setPosition(0.5f, 0.5f);
    zt::drawInto(sprite, 1, 1);

    ze::Texture2D* mask = zt::texelTexture(1, 1, {{255, 255, 255, 255}});
    // The count is compared with its starting value: the sprite must add exactly one reference
    // while it holds the mask and give it back when the mask is set to null.
    const long masksBefore = mask->getReferenceCount();
    sprite->setMaskTexture(mask);
    EXPECT_EQ(mask->getReferenceCount(), masksBefore + 1);
    sprite->setMaskTexture(nullptr);
    EXPECT_EQ(mask->getReferenceCount(), masksBefore);

    // A missing file: an empty sprite that draws nothing.
    QXSpriteBlendEquation* empty = QXSpriteBlendEquation::create("img/missing.png");
    // A missing file still yields a sprite, so a caller cannot recognise the failure by a null
    // result.
    ASSERT_NE(empty, nullptr);
    empty->setBlendGlFuncSubtract();
    // The white ground has to come back untouched even though the subtract equation is set.
    ze::RefPtr<ze::Image> image = zt::drawInto(empty, 2, 2, ze::Color4F(1, 1, 1, 1));
    EXPECT_TRUE(colorNear(pixelAt(image.get(), 0, 0), ze::Color4B(255, 255, 255, 255)));
}

} // namespace
