/*
 * Opens an SDL window with its GL context, presents finished frames and turns SDL events into
 * calls on a WindowInput. create() does the setup that can fail and fixes the drawable size and
 * scale factors; pollEvents() later multiplies mouse positions by those factors, so the input
 * receives drawable pixels. The destructor undoes whatever part of the setup was reached, which
 * lets create() return early at a failed step.
 */
#include "app/host/WindowSurface.h"

#include <SDL.h>

#include "app/host/WindowInput.h"

namespace zoo::host {
namespace {

bool modifierHeld() { return (SDL_GetModState() & (KMOD_SHIFT | KMOD_CTRL)) != 0; }

// These are the keys behind the mask in modifierHeld(). The two lists must match, or a key could
// change the held state without modifierChanged() being called.
bool isModifierKey(SDL_Keycode k) {
    return k == SDLK_LSHIFT || k == SDLK_RSHIFT || k == SDLK_LCTRL || k == SDLK_RCTRL;
}

} // namespace

std::unique_ptr<WindowSurface> WindowSurface::create(int width, int height, const std::string& title,
                                                     std::string& error) {
    // Owned from the start, so an early return below runs the destructor on the half-built object.
    std::unique_ptr<WindowSurface> s(new WindowSurface());
    // The engine resolves GL ES entry points through EGL, so the context must
    // come from EGL on X11 as well.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        return nullptr;
    }
    // Set after the start succeeded, so the destructor's SDL_QuitSubSystem answers a start that
    // really happened; SDL counts starts per subsystem.
    s->videoStarted_ = true;
    // SDL uses these attributes when it creates the window and the context, so they are set before
    // both.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    s->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!s->window_) {
        error = std::string("cannot create a window: ") + SDL_GetError();
        return nullptr;
    }
    s->context_ = SDL_GL_CreateContext(s->window_);
    if (!s->context_) {
        error = std::string("cannot create a GL ES 2 context: ") + SDL_GetError();
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(s->window_, static_cast<SDL_GLContext>(s->context_)) != 0) {
        error = std::string("cannot make the GL context current: ") + SDL_GetError();
        return nullptr;
    }
    // Frames are paced by the host; the swap does not wait for the display.
    SDL_GL_SetSwapInterval(0);
    int dw = width, dh = height;
    // The drawable can be larger than the window on a scaled display: a window 800 wide with a
    // drawable 1600 wide gives scaleX_ = 2, and a click at x = 150 is reported at 300.
    SDL_GL_GetDrawableSize(s->window_, &dw, &dh);
    s->width_ = dw;
    s->height_ = dh;
    s->scaleX_ = static_cast<float>(dw) / static_cast<float>(width);
    s->scaleY_ = static_cast<float>(dh) / static_cast<float>(height);
    int stencil = 0;
    // The size granted may differ from the 8 bits requested. If the query fails, the member keeps
    // its default of 8.
    if (SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil) == 0) s->stencilBits_ = stencil;
    return s;
}

WindowSurface::~WindowSurface() {
    // Reverse order of creation: the context goes before its window, and both before the video
    // subsystem.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Once nothing of SDL is in use (the audio output closes with the engine),
    // SDL's own helpers (the session bus connection) go as well.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool WindowSurface::makeCurrent() {
    return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0;
}

void WindowSurface::swapBuffers() {
    // Called before the swap, while the finished frame is still in the back buffer; after a swap
    // the contents of that buffer are undefined.
    frameDrawn();
    SDL_GL_SwapWindow(window_);
}

void WindowSurface::pollEvents(WindowInput& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        // Closing the last window makes SDL send both a window close event and SDL_QUIT, so
        // closed() can be called twice for one click.
        case SDL_QUIT: input.closed(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) input.minimised();
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) input.restored();
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE) input.closed();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.mouseDown(e.button.x * scaleX_, e.button.y * scaleY_, modifierHeld());
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.state & SDL_BUTTON_LMASK)
                input.mouseMove(e.motion.x * scaleX_, e.motion.y * scaleY_, modifierHeld());
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) input.mouseUp(e.button.x * scaleX_, e.button.y * scaleY_);
            break;
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            // Handled before the repeat test and the shortcuts, so a modifier key reports the held
            // state and does nothing else.
            if (isModifierKey(k)) {
                input.modifierChanged(modifierHeld());
                break;
            }
            if (e.key.repeat) break;
            if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) input.backKey();
            else if (k == SDLK_m || k == SDLK_MENU) input.menuKey();
            else if (k == SDLK_s) input.shotKey();
            break;
        }
        case SDL_KEYUP:
            // The state is read again instead of passing false: letting go of Shift while Ctrl is
            // down still reports true.
            if (isModifierKey(e.key.keysym.sym)) input.modifierChanged(modifierHeld());
            break;
        default: break;
        }
    }
}

} // namespace zoo::host
