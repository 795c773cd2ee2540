// The renderer on render targets: batching, ordering, blend functions, custom
// commands, passes and their read-back, the vertex-array and plain-buffer paths.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace ze;

namespace {

// Positions grow upwards while texture v grows downwards: the bottom corners get v = 1 and the top
// ones v = 0, so the first row of an image appears at the top of the quad.
V3F_C4B_T2F_Quad quad(float x, float y, float w, float h, const Color4B& c) {
    V3F_C4B_T2F_Quad q;
    q.bl = {Vec3(x, y, 0), c, Tex2F(0, 1)};
    q.br = {Vec3(x + w, y, 0), c, Tex2F(1, 1)};
    q.tl = {Vec3(x, y + h, 0), c, Tex2F(0, 0)};
    q.tr = {Vec3(x + w, y + h, 0), c, Tex2F(1, 0)};
    return q;
}

// The members are public because the case tables hold lambdas that reach fill, r and white_
// through a plain RendererTest pointer, which protected access would refuse even inside a derived
// test.
class RendererTest : public zt::RenderFixture {
public:
    void SetUp() override {
        zt::RenderFixture::SetUp();
        white_ = zt::solidTexture(1, 1, Color4B(255, 255, 255, 255));
        sprite_ = ProgramCache::getInstance()->getProgram(programs::kSprite);
        ASSERT_TRUE(sprite_ && sprite_->isLinked());
    }
    void TearDown() override {
        // Lets go of the texture while the render system is still up; the base class shuts it down
        // next.
        white_ = nullptr;
        zt::RenderFixture::TearDown();
    }
    Renderer* r() { return Renderer::getInstance(); }
    // Queues one quad, with z first and the rectangle after it. With the default white texture the
    // vertex colour is what gets drawn, and under the default blend it counts as premultiplied.
    // Nothing is drawn until the pass around it ends. The quad is a local, so this depends on
    // addQuads copying the vertices.
    void fill(float z, float x, float y, float w, float h, const Color4B& c,
              const BlendFunc& blend = BlendFunc::ALPHA_PREMULTIPLIED, Texture2D* tex = nullptr) {
        V3F_C4B_T2F_Quad q = quad(x, y, w, h, c);
        r()->addQuads(z, tex ? tex : white_.get(), sprite_, nullptr, blend, &q, 1, nullptr);
    }
    RefPtr<Texture2D> white_;
    GLProgram* sprite_ = nullptr;
};

} // namespace

// Each case queues commands in one pass and checks two separate counts. Draw calls show how many
// batches came out, while state changes compare neighbouring commands in sorted order, before any
// joining. Eight alternating quads that lie apart therefore give 2 draws but 7 changes.
TEST_F(RendererTest, BatchesConsecutiveCommandsThatShareTheirState) {
    RefPtr<Texture2D> other = zt::solidTexture(1, 1, Color4B(255, 0, 0, 255));
    GLProgram* grey = ProgramCache::getInstance()->getProgram(programs::kGrey);
    RefPtr<ProgramState> a = ProgramState::create(grey), b = ProgramState::create(grey), c = ProgramState::create(grey);
    // Three separate state objects of one program: a and b hold equal values and c differs.
    // Batching has to compare the values, not the objects, for a and b to share a draw.
    a->setUniformFloat("u_unused", 1.0f);
    b->setUniformFloat("u_unused", 1.0f);
    c->setUniformFloat("u_unused", 2.0f);
    struct Case {
        const char* label;
        std::function<void(RendererTest*)> queue;
        uint32_t drawCalls;
        uint32_t stateChanges;  // along the draw order
    } cases[] = {
        {"100 quads of one texture", [](RendererTest* t) { for (int i = 0; i < 100; ++i) t->fill(0, i % 8, 0, 1, 1, Color4B::WHITE); }, 1, 0},
        {"alternating textures, overlapping", [&](RendererTest* t) { for (int i = 0; i < 10; ++i) t->fill(0, 0, 0, 1, 1, Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, i % 2 ? other.get() : nullptr); }, 10, 9},
        // Side by side nothing overlaps: each joins the earlier batch of its texture.
        {"alternating textures, apart", [&](RendererTest* t) { for (int i = 0; i < 8; ++i) t->fill(0, i, 0, 1, 1, Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, i % 2 ? other.get() : nullptr); }, 2, 7},
        {"apart, but a custom command between", [&](RendererTest* t) {
             // The last quad overlaps nothing and uses the first one's texture, yet it may not
             // move back across the custom command, which could change any GL state. That leaves
             // three draws.
             t->fill(0, 0, 0, 1, 1, Color4B::WHITE);
             t->fill(0, 2, 0, 1, 1, Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, other.get());
             t->r()->addCustomCommand(0, [] {});
             t->fill(0, 4, 0, 1, 1, Color4B::WHITE);
         }, 3, 2},
        {"a blend change", [](RendererTest* t) { t->fill(0, 0, 0, 1, 1, Color4B::WHITE); t->fill(0, 0, 0, 1, 1, Color4B::WHITE, BlendFunc::ADDITIVE); t->fill(0, 0, 0, 1, 1, Color4B::WHITE, BlendFunc::ADDITIVE); }, 2, 1},
        {"a custom command between", [](RendererTest* t) { t->fill(0, 0, 0, 1, 1, Color4B::WHITE); t->r()->addCustomCommand(0, [] {}); t->fill(0, 0, 0, 1, 1, Color4B::WHITE); }, 2, 1},
        {"equal uniform values in two states", [&](RendererTest* t) {
             // The first two quads join because their uniform values are equal, and the third
             // needs its own draw: 2 draws with 1 change between them.
             V3F_C4B_T2F_Quad q = quad(0, 0, 1, 1, Color4B::WHITE);
             t->r()->addQuads(0, t->white_.get(), nullptr, a.get(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, nullptr);
             t->r()->addQuads(0, t->white_.get(), nullptr, b.get(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, nullptr);
             t->r()->addQuads(0, t->white_.get(), nullptr, c.get(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, nullptr);
         }, 2, 1},
        {"z order brings like commands together", [&](RendererTest* t) {
             // After sorting, the z 0 quad comes first and the two z 1 quads stand next to each
             // other, so they share a draw although another texture was queued between them.
             t->fill(1, 0, 0, 1, 1, Color4B::WHITE);
             t->fill(0, 0, 0, 1, 1, Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, other.get());
             t->fill(1, 0, 0, 1, 1, Color4B::WHITE);
         }, 2, 1},
        // A second pass opens with a change, however its first command looks.
        {"a render-texture pass inside", [&](RendererTest* t) {
             // The inner pass executes at its own end() and draws its two quads at once. The outer
             // quads queued before and after it still join, so the total over both passes is 2
             // draws.
             t->fill(0, 0, 0, 1, 1, Color4B::WHITE);
             RefPtr<RenderTarget> inner = RenderTarget::create(4, 4);
             inner->begin();
             t->fill(0, 0, 0, 1, 1, Color4B::WHITE);
             t->fill(0, 0, 0, 1, 1, Color4B::WHITE);
             inner->end();
             t->fill(0, 0, 0, 1, 1, Color4B::WHITE);
         }, 2, 1},
    };
    RefPtr<RenderTarget> rt = RenderTarget::create(8, 8);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // The statistics add up over passes, so each case starts from zero.
        r()->resetStats();
        rt->begin();
        k.queue(this);
        rt->end();
        EXPECT_EQ(r()->getStats().drawCalls, k.drawCalls);
        EXPECT_EQ(r()->getStats().stateChanges, k.stateChanges);
    }
}

// Along x the quads cover A 0 to 3, B 2 to 5, C 4 to 7 and D 7 to 8. C has A's texture but would
// have to slip under B, which it overlaps at 4 to 5, so it stays separate. D merely touches C's
// edge and can join B. The draws are A, then B with D, then C: three.
TEST_F(RendererTest, JoiningAnEarlierBatchNeverChangesWhatOverlapsShow) {
    RefPtr<Texture2D> red = zt::solidTexture(1, 1, Color4B(255, 0, 0, 255));
    RefPtr<Texture2D> green = zt::solidTexture(1, 1, Color4B(0, 255, 0, 255));
    RefPtr<RenderTarget> rt = RenderTarget::create(8, 4);
    r()->resetStats();
    rt->beginWithClear(Color4F(0, 0, 0, 1));
    fill(0, 0, 0, 3, 4, Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, red.get());    // A
    fill(0, 2, 0, 3, 4, Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, green.get());  // B over A
    fill(0, 4, 0, 3, 4, Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, red.get());    // C over B: stays after B
    fill(0, 7, 0, 1, 4, Color4B::WHITE, BlendFunc::ALPHA_PREMULTIPLIED, green.get());  // D apart from C: joins B
    rt->end();
    EXPECT_EQ(r()->getStats().drawCalls, 3u);
    Image* img = rt->newImage();
    // Pixel 2 lies in both A and B, and pixel 4 in both B and C, so each shows the later of its
    // two quads. All quads fill the full height, which makes the row order of the image irrelevant
    // here.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 2, 1), Color4B(0, 255, 0, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 4, 1), Color4B(255, 0, 0, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 7, 1), Color4B(0, 255, 0, 255), 0));
}

// Commands execute by z, not in the order they were queued: red at 0, the two quads at 1, blue at
// 2, white at 3. Blue covers the whole target, so it hides everything below it although it was
// queued first.
TEST_F(RendererTest, SortsStablyByGlobalZAndCopiesVerticesWhenQueued) {
    RefPtr<RenderTarget> rt = RenderTarget::create(8, 8);
    rt->beginWithClear(Color4F(0, 0, 0, 1));
    fill(2, 0, 0, 8, 8, Color4B(0, 0, 255, 255));   // drawn last: blue on the left half
    fill(0, 0, 0, 8, 8, Color4B(255, 0, 0, 255));   // first
    fill(1, 4, 0, 4, 8, Color4B(0, 255, 0, 255));   // second, right half
    fill(1, 0, 0, 4, 8, Color4B(255, 255, 0, 0));   // transparent, same z after green
    V3F_C4B_T2F_Quad q = quad(0, 0, 2, 2, Color4B(255, 255, 255, 255));
    r()->addQuads(3, white_.get(), sprite_, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, nullptr);
    q = quad(6, 6, 2, 2, Color4B(0, 0, 0, 255));  // changing the array after queuing changes nothing
    rt->end();
    // Rows stay in frame-buffer order, so the pixel coordinates below equal the pass coordinates
    // and (1, 1) is near the bottom left.
    Image* img = rt->newImage(false);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 1, 1), Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 3, 3), Color4B(0, 0, 255, 255)));
    // Would be black if the renderer read the caller's array at end(), since the changed quad
    // covers 6 to 8 on both axes.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 7, 7), Color4B(0, 0, 255, 255)));
}

TEST_F(RendererTest, BlendFunctionsOnKnownColours) {
    // Destination: opaque (200, 100, 50); source quad colour given premultiplied.
    const Color4B dst(200, 100, 50, 255);
    // Each channel is source times the first factor plus destination times the second, clamped to
    // 255. For "premultiplied half" the second factor is 1 - 128/255, about 0.498: red is 0 + 200
    // * 0.498 = 100, green 64 + 50 = 114, blue 128 + 25 = 153.
    struct Case {
        const char* label;
        BlendFunc blend;
        Color4B src;
        // Alpha goes through the same factors as colour. In "straight" the source alpha is
        // weighted by itself, 128 * 0.502 = 64, plus 255 * 0.498 = 127, which gives 191 and not
        // 255.
        Color4B expected;
    } cases[] = {
        {"premultiplied half", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, Color4B(0, 64, 128, 128), Color4B(100, 114, 153, 255)},
        {"straight", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, Color4B(0, 128, 255, 128), Color4B(100, 114, 153, 191)},
        {"erase", {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}, Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 0)},
        {"erase half", {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}, Color4B(128, 128, 128, 128), Color4B(100, 50, 25, 127)},
        {"keep inside", {GL_ZERO, GL_SRC_ALPHA}, Color4B(0, 0, 0, 0), Color4B(0, 0, 0, 0)},
        {"keep inside opaque", {GL_ZERO, GL_SRC_ALPHA}, Color4B(9, 9, 9, 255), Color4B(200, 100, 50, 255)},
        {"multiply", {GL_DST_COLOR, GL_ZERO}, Color4B(128, 255, 0, 255), Color4B(100, 100, 0, 255)},
        {"additive", {GL_SRC_ALPHA, GL_ONE}, Color4B(40, 40, 40, 255), Color4B(240, 140, 90, 255)},
        {"disabled", {GL_ONE, GL_ZERO}, Color4B(1, 2, 3, 4), Color4B(1, 2, 3, 4)},
    };
    RefPtr<RenderTarget> rt = RenderTarget::create(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rt->beginWithClear(Color4F(dst));
        fill(0, 0, 0, 4, 4, c.src, c.blend);
        rt->end();
        Image* img = rt->newImage();
        // A tolerance of 1 leaves room for rounding in the blend.
        EXPECT_TRUE(zt::colorNear(zt::pixelAt(img, 2, 2), c.expected, 1));
    }
    // The erase blend leaves exact zeros.
    rt->beginWithClear(Color4F(0.3f, 0.6f, 0.9f, 1));
    // Source alpha 255 makes both factors exactly 0, so no rounding is involved and the loop below
    // can ask for zero in all four channels.
    fill(0, 0, 0, 4, 4, Color4B(255, 255, 255, 255), BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    rt->end();
    Image* img = rt->newImage();
    for (size_t k = 0; k < img->getDataLen(); ++k) ASSERT_EQ(img->getData()[k], 0) << "byte " << k;
}

TEST_F(RendererTest, RenderTargetRowOrderAndThePixelReplaceRoundTrip) {
    RefPtr<RenderTarget> rt = RenderTarget::create(4, 4);
    // Pass y = 0 is frame-buffer row 0: the lower half is red.
    rt->beginWithClear(Color4F(0, 0, 1, 1));
    // Covers y 0 to 2, which is rows 0 and 1 in stored order and rows 2 and 3 once the image is
    // turned upright.
    fill(0, 0, 0, 4, 2, Color4B(255, 0, 0, 255));
    rt->end();
    Image* stored = rt->newImage(false);
    Image* upright = rt->newImage(true);
    EXPECT_TRUE(stored->hasPremultipliedAlpha());
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(stored, 0, 0), Color4B(255, 0, 0, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(stored, 0, 3), Color4B(0, 0, 255, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(upright, 0, 3), Color4B(255, 0, 0, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(upright, 0, 0), Color4B(0, 0, 255, 255), 0));

    // Snapshot in target order, paint, put the snapshot back, rebuild, paint again.
    RefPtr<Image> snapshot = stored;
    // Overwrites everything with green, so the comparison below can succeed only if the snapshot's
    // pixels really came back.
    rt->begin();
    fill(0, 0, 0, 4, 4, Color4B(0, 255, 0, 255));
    rt->end();
    // The snapshot was read with newImage(false), so its rows are already in the texture's own
    // order and go back without a flip.
    ASSERT_TRUE(rt->getTexture()->replacePixels(snapshot.get()));
    rt->getTexture()->setAntiAliasTexParameters();
    ASSERT_TRUE(rt->rebuildFramebuffer());
    Image* restored = rt->newImage(false);
    EXPECT_EQ(0, memcmp(restored->getData(), snapshot->getData(), snapshot->getDataLen()));
    // begin() does not clear. The single white pixel is painted over the restored picture, and the
    // red and blue checks below show that the rest survived.
    rt->begin();
    fill(0, 3, 3, 1, 1, Color4B(255, 255, 255, 255));
    rt->end();
    Image* after = rt->newImage(false);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(after, 0, 0), Color4B(255, 0, 0, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(after, 3, 3), Color4B(255, 255, 255, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(after, 1, 3), Color4B(0, 0, 255, 255), 0));

    // Read into an existing image; a wrong size is refused.
    RefPtr<Image> into = RefPtr<Image>::adopt(new Image());
    into->initWithSize(4, 4, false);
    // Reads upright this time: the white pixel at pass row 3 of 4 lands in image row 0.
    ASSERT_TRUE(rt->readInto(into.get(), true));
    EXPECT_TRUE(into->hasPremultipliedAlpha());
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(into.get(), 3, 0), Color4B(255, 255, 255, 255), 0));
    RefPtr<Image> wrong = RefPtr<Image>::adopt(new Image());
    // One column short of the 4 x 4 target. Both directions, reading into an image and replacing
    // from one, must report failure for it.
    wrong->initWithSize(3, 4, false);
    EXPECT_FALSE(rt->readInto(wrong.get()));
    EXPECT_FALSE(rt->getTexture()->replacePixels(wrong.get()));
}

TEST_F(RendererTest, NestedPassesAndTheBlendEquationResetAtEachPass) {
    RefPtr<RenderTarget> outer = RenderTarget::create(4, 4), inner = RenderTarget::create(4, 4);
    outer->beginWithClear(Color4F(0, 0, 0, 1));
    fill(0, 0, 0, 4, 4, Color4B(100, 100, 100, 255));
    // Calls GL directly, and not until the outer pass executes. From there on a quad is subtracted
    // from what lies under it, until something sets the equation again.
    r()->addCustomCommand(0, [] { glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); });
    fill(0, 0, 0, 2, 4, Color4B(30, 30, 30, 255), BlendFunc{GL_ONE, GL_ONE});
    // A nested pass between: executes at once, on its own target.
    inner->beginWithClear(Color4F(0, 0, 0, 0));
    // Runs while the outer commands, including the equation change, are still waiting in their
    // queue, so it draws normally and can be read back before the outer pass ends.
    fill(0, 0, 0, 4, 4, Color4B(10, 20, 30, 255));
    inner->end();
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(inner->newImage(), 1, 1), Color4B(10, 20, 30, 255), 0));
    outer->end();
    Image* o = outer->newImage();
    // Reverse subtract with factors of one is destination minus source: 100 - 30 = 70 for colour
    // and 255 - 255 = 0 for alpha. Column 3 lies outside the second quad and keeps its 100.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(o, 0, 0), Color4B(70, 70, 70, 0), 1));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(o, 3, 0), Color4B(100, 100, 100, 255), 0));
    // The next pass starts with the add equation again.
    inner->begin();
    // Drawn without a clear over (10, 20, 30): adding 10 gives (20, 30, 40). Had the outer pass's
    // equation survived, the result would be (0, 10, 20).
    fill(0, 0, 0, 4, 4, Color4B(10, 10, 10, 255), BlendFunc{GL_ONE, GL_ONE});
    inner->end();
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(inner->newImage(), 1, 1), Color4B(20, 30, 40, 255), 0));
}

// Opaque commands under an alpha blend draw with blending off, which is only the
// same under the add equation: any other equation a custom command leaves keeps
// blending on.
TEST_F(RendererTest, OpaqueCommandsDrawWithoutBlendingOnlyUnderTheAddEquation) {
    const Color4B src(30, 60, 90, 255);
    struct Case {
        const char* label;
        std::function<void()> setEquation;
        // With source alpha 255 the destination factor is 0. Reverse subtract then gives 0 minus
        // the source, which clamps to 0, whereas drawing with blending off would wrongly leave the
        // source colour. In the alpha-only case the colours still add up to the source and just
        // alpha falls to 0.
        Color4B expected;  // src over opaque (200, 100, 50)
    } cases[] = {
        {"add", [] { glBlendEquation(GL_FUNC_ADD); }, src},
        {"reverse subtract", [] { glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); }, Color4B(0, 0, 0, 0)},
        {"reverse subtract through the state cache", [] { glState().setBlendEquation(GL_FUNC_REVERSE_SUBTRACT); },
         Color4B(0, 0, 0, 0)},
        {"reverse subtract on alpha only",
         [] { glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_REVERSE_SUBTRACT); }, Color4B(30, 60, 90, 0)},
    };
    RefPtr<RenderTarget> rt = RenderTarget::create(4, 4);
    for (const Case& c : cases) {
        // An opaque source gives the same result under both blends, so one expected colour serves
        // for the two.
        for (const BlendFunc& blend : {BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ALPHA_NON_PREMULTIPLIED}) {
            SCOPED_TRACE(c.label);
            rt->beginWithClear(Color4F(Color4B(200, 100, 50, 255)));
            // The equation has to change from inside the queue. A direct GL call here would run
            // while the quad is still waiting and not between the commands of the pass.
            r()->addCustomCommand(0, c.setEquation);
            fill(0, 0, 0, 4, 4, src, blend);
            r()->addCustomCommand(0, [] { glBlendEquation(GL_FUNC_ADD); });
            rt->end();
            EXPECT_TRUE(zt::colorNear(zt::pixelAt(rt->newImage(), 2, 2), c.expected, 1));
        }
    }
}

// Path 0 is the reference, and each other path switches one setting away from it, so a mismatch
// points at either the vertex arrays or the index width.
TEST_F(RendererTest, VertexArrayAndPlainBufferPathsDrawTheSame) {
    std::vector<std::vector<uint8_t>> results;
    for (int path = 0; path < 3; ++path) {
        bool vao = path != 1, wide = path != 2;  // VAO + 32-bit, plain + 32-bit, VAO + 16-bit indices
        r()->setUseVertexArrayObjects(vao);
        r()->setUseWideIndices(wide);
        // Asking for vertex arrays has an effect only where GL offers them. Elsewhere path 0 also
        // uses plain buffers and the test still holds.
        EXPECT_EQ(r()->usesVertexArrayObjects(), vao && gl::hasVertexArrayObjects());
        RefPtr<RenderTarget> rt = RenderTarget::create(16, 16);
        rt->beginWithClear(Color4F(0, 0, 0, 1));
        // The quads overlap and are translucent, so a wrong vertex, index or draw order would show
        // in the blended pixels. The last one starts at y = 15 and is cut off by the target's
        // edge.
        for (int i = 0; i < 16; ++i) fill(static_cast<float>(i % 3), i, i, 4, 2, Color4B(i * 15, 255 - i * 15, 80, 200));
        // Does nothing itself, but splits the batch, so the quad after it needs a second draw and
        // tests buffer offsets or rebinding as well.
        r()->addCustomCommand(0, [] {});
        fill(0, 2, 10, 6, 4, Color4B(0, 0, 250, 250));
        rt->end();
        Image* img = rt->newImage();
        // Copies the bytes, so the results outlast each round's target and image.
        results.emplace_back(img->getData(), img->getData() + img->getDataLen());
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
    // Puts both settings back on the shared renderer. The checks above are EXPECTs, which do not
    // return, so this runs even after a mismatch.
    r()->setUseVertexArrayObjects(true);
    r()->setUseWideIndices(true);
}

// Draws to the screen between beginFrame and endFrame instead of into a render target. The design
// space is the 64 x 64 frame, so units and pixels match.
TEST_F(RendererTest, ScreenPassDrawsDesignSpaceOverTheViewport) {
    r()->beginFrame();
    fill(0, 0, 0, 32, 64, Color4B(255, 0, 0, 255));
    fill(0, 32, 32, 32, 32, Color4B(0, 255, 0, 255));
    r()->endFrame();
    // Both quads share the white texture, program and blend, so they make one batch, and its 8
    // vertices are the four corners of each quad.
    EXPECT_EQ(r()->getLastFrameStats().drawCalls, 1u);
    EXPECT_EQ(r()->getLastFrameStats().vertices, 8u);
    Image* screen = r()->readScreenPixels();
    ASSERT_NE(screen, nullptr);
    // Top row first: the green square is top right.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(screen, 40, 10), Color4B(0, 255, 0, 255), 0));
    // Row 50 from the top is y = 13, below the green square that starts at y = 32, so the cleared
    // background shows: black, with full alpha.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(screen, 40, 50), Color4B(0, 0, 0, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(screen, 10, 50), Color4B(255, 0, 0, 255), 0));
}
