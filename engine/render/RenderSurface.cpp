/*
 * Creates an off-screen EGL pbuffer with a GL ES 2 context and makes it current. Setup runs from
 * display to config, context and pbuffer, storing each handle as soon as it is valid. The
 * destructor relies on this to clean up after a setup that stopped halfway. Resizing replaces the
 * pbuffer and keeps the context, so GL objects survive it.
 */
#include "engine/render/RenderSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/GL.h"

namespace ze {
namespace {

// Looks for the name as a whole word in the space-separated list, since one extension name can be
// the beginning of a longer one. A partial hit moves the search on past it.
bool clientExtension(const char* name) {
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // EGL answers null here when it has no client extensions, which counts as not found.
    if (!ext) return false;
    size_t n = std::strlen(name);
    for (const char* p = ext; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == ext || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

EGLDisplay openDisplay() {
    if (clientExtension("EGL_MESA_platform_surfaceless")) {
        // Extension functions are fetched at run time. If the function or the display it should
        // give is missing, the default display is tried instead.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY) return d;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

std::unique_ptr<HeadlessSurface> HeadlessSurface::create(int width, int height) {
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<HeadlessSurface> s(new HeadlessSurface());
    if (!s->init(width, height)) return nullptr;
    return s;
}

bool HeadlessSurface::init(int width, int height) {
    if (width <= 0 || height <= 0) {
        ZE_ERROR("HeadlessSurface: bad frame size %d x %d", width, height);
        return false;
    }
    EGLDisplay display = openDisplay();
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        ZE_ERROR("HeadlessSurface: no EGL display (0x%x)", eglGetError());
        return false;
    }
    // Stored after eglInitialize has succeeded, so the destructor does nothing for a display that
    // was never opened.
    display_ = display;
    // EGL treats the colour, depth and stencil sizes as minimums. The stencil request matches the
    // 8 bits RenderSurface reports by default.
    const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                              EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                              EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attribs, &config, 1, &count) || count < 1) {
        ZE_ERROR("HeadlessSurface: no RGBA8 / depth 24 / stencil 8 pbuffer config");
        return false;
    }
    config_ = config;
    // eglCreateContext makes a context for the API bound on this thread, so the binding comes
    // first.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        ZE_ERROR("HeadlessSurface: context creation failed (0x%x)", eglGetError());
        return false;
    }
    context_ = context;
    if (!createPbuffer(width, height)) return false;
    return makeCurrent();
}

// Replaces surface_ without destroying the one it held; resize() keeps the old handle for that. On
// failure the members stay as they were.
bool HeadlessSurface::createPbuffer(int width, int height) {
    const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(static_cast<EGLDisplay>(display_), static_cast<EGLConfig>(config_),
                                                 attribs);
    if (surface == EGL_NO_SURFACE) {
        ZE_ERROR("HeadlessSurface: pbuffer %d x %d failed (0x%x)", width, height, eglGetError());
        return false;
    }
    surface_ = surface;
    width_ = width;
    height_ = height;
    return true;
}

HeadlessSurface::~HeadlessSurface() {
    EGLDisplay display = static_cast<EGLDisplay>(display_);
    if (!display) return;
    // EGL puts off destroying a surface or context that is still current, so they are released
    // from this thread first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
    // The display stays initialised: terminating it would pull the rug from
    // other contexts of the process, and re-initialising is cheap.
}

bool HeadlessSurface::makeCurrent() {
    EGLSurface s = static_cast<EGLSurface>(surface_);
    // The same pbuffer serves for drawing and reading, so read-backs see what was drawn.
    if (!eglMakeCurrent(static_cast<EGLDisplay>(display_), s, s, static_cast<EGLContext>(context_))) {
        ZE_ERROR("HeadlessSurface: eglMakeCurrent failed (0x%x)", eglGetError());
        return false;
    }
    return true;
}

void HeadlessSurface::swapBuffers() {
    // Nothing shows a pbuffer, so nothing paces its frames: the frame ends when
    // its drawing is done. Else a run that draws as fast as it can leaves the
    // driver a growing queue of frames still to draw.
    glFinish();
    eglSwapBuffers(static_cast<EGLDisplay>(display_), static_cast<EGLSurface>(surface_));
}

// The new pbuffer is made before the old one is given up, so a failed creation leaves the old one
// in use. The old pixels are not copied over; the next frame has to draw the whole screen.
bool HeadlessSurface::resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (width == width_ && height == height_) return true;
    EGLDisplay display = static_cast<EGLDisplay>(display_);
    EGLSurface old = static_cast<EGLSurface>(surface_);
    int oldW = width_, oldH = height_;
    if (!createPbuffer(width, height)) {
        surface_ = old;
        width_ = oldW;
        height_ = oldH;
        return false;
    }
    // The context moves to the new pbuffer before the old one is destroyed.
    bool ok = makeCurrent();
    eglDestroySurface(display, old);
    return ok;
}

} // namespace ze
