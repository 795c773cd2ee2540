/*
 * Brings drawing up and down and runs one frame for the director. start() picks a surface, makes
 * its context current, initialises the renderer and may attach the screen host; shutdown() undoes
 * this, caches first and context last. One process-wide State records the surface in use and
 * whether drawing runs. Each frame, the host fits the surface to the director's frame size, visits
 * the scene between beginFrame and endFrame, and presents the result.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/render/Font.h"
#include "engine/render/GL.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderHost.h"
#include "engine/scene/Scene.h"

namespace ze {
namespace {

// surface is the one in use; own is set when the engine made it. A host's surface leaves own
// empty, so it is forgotten at shutdown but not destroyed.
struct State {
    std::unique_ptr<HeadlessSurface> own;
    RenderSurface* surface = nullptr;
    bool running = false;
    std::string systemFont;
};

State& state() {
    static State s;
    return s;
}

// The fade transition's colour, over everything else of the frame.
void drawFadeOverlay(Renderer* renderer, const Color3B& color, uint8_t opacity) {
    if (!renderer || opacity == 0) return;
    Size win = Director::getInstance()->getWinSize();
    Color4B c = premultipliedColor(color, opacity);
    V3F_C4B_T2F v[4];
    v[0] = {Vec3(0, 0, 0), c, Tex2F()};
    v[1] = {Vec3(win.width, 0, 0), c, Tex2F()};
    v[2] = {Vec3(0, win.height, 0), c, Tex2F()};
    v[3] = {Vec3(win.width, win.height, 0), c, Tex2F()};
    static const uint16_t kIndices[6] = {0, 1, 2, 3, 2, 1};
    // The very high z order sorts the quad behind no ordinary node, and the null transform leaves
    // its corners in design coordinates from (0, 0) to the window size.
    renderer->addTriangles(1e30f, nullptr, ProgramCache::getInstance()->getProgram(programs::kPositionColor), nullptr,
                           BlendFunc::ALPHA_PREMULTIPLIED, v, 4, kIndices, 6, nullptr);
}

class ScreenHost : public RenderHost {
public:
    void renderFrame(Node* scene) override {
        RenderSurface* surface = state().surface;
        Renderer* r = Renderer::getInstance();
        // Without a working renderer the scene is still visited, with a null renderer, so draw
        // methods have to accept null.
        if (!surface || !state().running || !r->isInitialized()) {
            if (scene) scene->visit(nullptr, Mat4(), 0);
            return;
        }
        Director* d = Director::getInstance();
        Size frame = d->getFrameSize();
        // Rounds to the nearest pixel: 1362.6 becomes 1363.
        int w = static_cast<int>(frame.width + 0.5f), h = static_cast<int>(frame.height + 0.5f);
        // A surface that cannot resize is logged and the frame goes on, using the size the surface
        // reports.
        if ((w != surface->getWidth() || h != surface->getHeight()) && !surface->resize(w, h)) {
            ZE_ERROR("RenderSystem: the surface cannot follow the frame size %d x %d", w, h);
        }
        // Set anew each frame, before beginFrame, so changes to the director's viewport or design
        // size take effect on the next frame.
        r->setScreenTarget(surface->getFramebuffer(), surface->getWidth(), surface->getHeight(),
                           d->getViewportRect(), d->getWinSize(), surface->getStencilBits());
        r->beginFrame();
        if (scene) scene->visit(r, Mat4(), 0);
        r->endFrame();
        // The frame's commands go to the driver now, whatever the surface's
        // present does with them (a pbuffer's buffer swap flushes nothing): a
        // driver left to queue frame after frame holds on to their memory.
        r->flush();
        surface->swapBuffers();
    }
};

ScreenHost& screenHost() {
    static ScreenHost host;
    return host;
}

} // namespace

// The larger scale fills the frame on both axes and lets the other overflow evenly. A 1000 x 1000
// frame with a 500 x 250 design gives scale 4, a 2000 x 1000 viewport and x = -500. Both design
// sides must be above zero.
Rect RenderSystem::noBorderViewport(int w, int h, const Size& design) {
    float s = std::max(w / design.width, h / design.height);
    float vw = design.width * s, vh = design.height * s;
    return Rect((w - vw) / 2, (h - vh) / 2, vw, vh);
}

bool RenderSystem::start(const RenderConfig& config) {
    State& st = state();
    // A second start replaces the first, dropping the caches and the old context.
    if (st.running) shutdown();
    if (!isRenderThread()) {
        ZE_ERROR("RenderSystem: start off the render thread");
        return false;
    }
    if (config.surface) {
        st.surface = config.surface;
        if (!st.surface->makeCurrent()) return false;
    } else {
        st.own = HeadlessSurface::create(config.frameWidth, config.frameHeight);
        if (!st.own) return false;
        st.surface = st.own.get();
    }
    // These come before the renderer creates its GL objects. State remembered from an earlier
    // context says nothing about this one, so the cache is invalidated.
    gl::bumpContextGeneration();
    gl::setContextAlive(true);
    glState().invalidate();
    Renderer* r = Renderer::getInstance();
    if (!r->init()) {
        ZE_ERROR("RenderSystem: renderer initialisation failed");
        shutdown();
        return false;
    }
    r->setUseVertexArrayObjects(!config.disableVertexArrayObjects);
    st.systemFont = config.systemFontFile;
    // The scene code draws its fade through this hook; shutdown() clears it again.
    TransitionFade::setOverlayDrawer(drawFadeOverlay);
    if (config.attachToDirector) attachToDirector();
    Size design(1363, 768);
    // Gives the screen a usable mapping before the first frame; an attached host replaces it with
    // the director's values. With the default 1363 x 768 frame the scale is 1 and the viewport is
    // the whole frame.
    r->setScreenTarget(st.surface->getFramebuffer(), st.surface->getWidth(), st.surface->getHeight(),
                       noBorderViewport(st.surface->getWidth(), st.surface->getHeight(), design), design,
                       st.surface->getStencilBits());
    // Set last, so the host draws nothing through a half-started renderer.
    st.running = true;
    return true;
}

void RenderSystem::shutdown() {
    State& st = state();
    // Detaches the host only if it is this one; a host installed by someone else stays.
    if (Director::getInstance()->getRenderHost() == &screenHost()) Director::getInstance()->setRenderHost(nullptr);
    TransitionFade::setOverlayDrawer(nullptr);
    // The caches and the renderer are emptied while the context still exists, because GL objects
    // can be deleted only through a live context. The engine's own surface goes after them.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    BitmapFont::purgeAll();
    TrueTypeFont::purgeAll();
    TextureCache::getInstance()->shutdown();
    ProgramCache::getInstance()->reset();
    Renderer::getInstance()->shutdown();
    glState().invalidate();
    gl::setContextAlive(false);
    gl::bumpContextGeneration();
    st.own.reset();
    st.surface = nullptr;
    st.running = false;
}

bool RenderSystem::isRunning() { return state().running; }

RenderHost* RenderSystem::getRenderHost() { return &screenHost(); }

void RenderSystem::attachToDirector() { Director::getInstance()->setRenderHost(&screenHost()); }

// shutdown() leaves this value in place, so it answers the last started configuration, or an empty
// string before the first start.
const std::string& RenderSystem::getSystemFontFile() { return state().systemFont; }

Image* RenderSystem::readScreen() {
    if (!state().running) return nullptr;
    return Renderer::getInstance()->readScreenPixels();
}

RenderSurface* RenderSystem::getSurface() { return state().surface; }

// With the screen host attached this lasts until the next frame, which sets the director's
// viewport again. Without a surface it does nothing.
void RenderSystem::setScreenViewport(const Rect& viewport, const Size& design) {
    RenderSurface* s = state().surface;
    if (!s) return;
    Renderer::getInstance()->setScreenTarget(s->getFramebuffer(), s->getWidth(), s->getHeight(), viewport, design,
                                             s->getStencilBits());
}

} // namespace ze
