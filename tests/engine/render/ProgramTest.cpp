// The program cache and program state: custom programs by name, broken
// programs, uniform values of every kind, mask textures on unit 1.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace ze;

namespace {

// Checks custom programs at two levels: what the cache returns for a name, and what sprites look
// like when drawn with the program. The same fragment shader serves both tests. Its inversion
// subtracts from alpha rather than from 1 because the colours are premultiplied. In the drawing
// test two sprites share one program state, which a node between them changes during the visit, so
// the picture shows which values each sprite was drawn with.
const char* kMaskFS = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform vec4 u_tint;
uniform float u_gain;
uniform int u_invert;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord) * u_tint * u_gain;
    if (u_invert == 1) c.rgb = c.a - c.rgb;
    gl_FragColor = c;
}
)";

using ProgramTest = zt::RenderFixture;

} // namespace

TEST_F(ProgramTest, CustomProgramsAreCachedByNameWhateverTheOutcome) {
    ProgramCache* cache = ProgramCache::getInstance();
    GLProgram* first = cache->addCustomProgram("tinted", kMaskFS);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isLinked());
    // The name alone is the key: a different source under a known name is ignored.
    EXPECT_EQ(cache->addCustomProgram("tinted", "void main() {}"), first);  // the first stays
    EXPECT_EQ(cache->findProgram("tinted"), first);
    EXPECT_EQ(cache->findProgram("never made"), nullptr);

    LogCapture log;
    // A failed build still returns an object, so callers must ask isLinked() and not just test for
    // null.
    GLProgram* broken = cache->addCustomProgram("broken", "this is not GLSL");
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->isLinked());
    EXPECT_TRUE(log.contains("does not compile"));
    // Failure is cached too: a valid source under the same name is not tried.
    EXPECT_EQ(cache->addCustomProgram("broken", kMaskFS), broken);
    // A broken program draws nothing.
    RefPtr<Texture2D> white = zt::solidTexture(4, 4, Color4B(255, 255, 255, 255));
    Sprite* s = Sprite::createWithTexture(white.get());
    s->setPosition(2, 2);
    s->setProgram(broken);
    Image* img = zt::drawNodes({s}, 4, 4, Color4F(0, 0, 1, 1));
    // The white sprite would cover the whole 4 by 4 picture, so an exactly blue pixel shows that
    // nothing was drawn.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 1, 1), Color4B(0, 0, 255, 255), 0));
}

TEST_F(ProgramTest, UniformsOfEveryKindAndAMaskOnUnitOne) {
    GLProgram* program = ProgramCache::getInstance()->addCustomProgram("masked", kMaskFS);
    ASSERT_TRUE(program && program->isLinked());
    RefPtr<Texture2D> white = zt::solidTexture(4, 4, Color4B(255, 255, 255, 255));
    // Three different channels, so that a pixel shows the mask was sampled; the white base texture
    // leaves its colour unchanged.
    RefPtr<Texture2D> mask = zt::solidTexture(4, 4, Color4B(255, 128, 0, 255));
    RefPtr<ProgramState> state = ProgramState::create(program);
    state->setUniformTexture("u_mask", mask.get());
    state->setUniformVec4("u_tint", Vec4(1, 1, 1, 1));
    state->setUniformFloat("u_gain", 1.0f);
    state->setUniformInt("u_invert", 0);
    state->setUniformVec2("u_unused2", Vec2(1, 2));  // absent uniforms are ignored
    state->setUniformVec3("u_unused3", Vec3(1, 2, 3));
    state->setUniformMat4("u_unused4", Mat4());
    Sprite* a = Sprite::createWithTexture(white.get());
    a->setAnchorPoint(Vec2(0, 0));
    a->setProgramState(state.get());
    Sprite* b = Sprite::createWithTexture(white.get());
    b->setAnchorPoint(Vec2(0, 0));
    b->setPosition(4, 0);
    b->setProgramState(state.get());
    // Values set after a visit affect only later visits: b draws inverted at half gain.
    struct Invert : Node {
        RefPtr<ProgramState> s;
        // Draws nothing itself; it only uses its turn in the visit order to change the state that
        // both sprites share.
        void draw(Renderer*, const Mat4&, uint32_t) override {
            s->setUniformInt("u_invert", 1);
            s->setUniformFloat("u_gain", 0.5f);
        }
    };
    auto* between = new Invert();
    // Made with new rather than a create function, so init and autorelease are called by hand.
    between->init();
    between->autorelease();
    between->s = state;
    // The order matters: the change must come after a is visited and before b. a covers x 0 to 3
    // and b covers 4 to 7, so the pixels at x = 1 and x = 5 belong to one sprite each.
    Image* img = zt::drawNodes({a, between, b}, 8, 4);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 1, 1), Color4B(255, 128, 0, 255), 1));
    // (1, 0.5, 0, 1) * 0.5 = (0.5, 0.25, 0, 0.5); inverted: (0, 0.25, 0.5, 0.5) over black.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 5, 1), Color4B(0, 64, 128, 255), 2));
    EXPECT_EQ(state->getProgram(), program);
}
