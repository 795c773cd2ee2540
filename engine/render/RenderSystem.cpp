#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/render/GL.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace ze {
namespace {

struct State {
    std::unique_ptr<HeadlessSurface> own;
    RenderSurface* surface = nullptr;
    bool running = false;
};

State& state() {
    static State s;
    return s;
}

} // namespace

Rect RenderSystem::noBorderViewport(int w, int h, const Size& design) {
    float s = std::max(w / design.width, h / design.height);
    float vw = design.width * s, vh = design.height * s;
    return Rect((w - vw) / 2, (h - vh) / 2, vw, vh);
}

bool RenderSystem::start(const RenderConfig& config) {
    State& st = state();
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
    Size design(1363, 768);
    r->setScreenTarget(st.surface->getFramebuffer(), st.surface->getWidth(), st.surface->getHeight(),
                       noBorderViewport(st.surface->getWidth(), st.surface->getHeight(), design), design,
                       st.surface->getStencilBits());
    st.running = true;
    return true;
}

void RenderSystem::shutdown() {
    State& st = state();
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

RenderSurface* RenderSystem::getSurface() { return state().surface; }

void RenderSystem::setScreenViewport(const Rect& viewport, const Size& design) {
    RenderSurface* s = state().surface;
    if (!s) return;
    Renderer::getInstance()->setScreenTarget(s->getFramebuffer(), s->getWidth(), s->getHeight(), viewport, design,
                                             s->getStencilBits());
}

} // namespace ze
