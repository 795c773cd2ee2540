#pragma once
// A desktop window through SDL2 with an OpenGL ES 2 context (RGBA 8888,
// depth 24, stencil 8), as the surface the engine draws into, and the source
// of the window's input.

#include <memory>
#include <string>

#include "app/host/HostSurface.h"

struct SDL_Window;

namespace zoo::host {

class WindowInput;

class WindowSurface : public HostSurface {
public:
    // A window of that frame size; null with a message when there is no
    // display or no GL ES 2 context.
    static std::unique_ptr<WindowSurface> create(int width, int height, const std::string& title,
                                                 std::string& error);
    ~WindowSurface() override;

    bool makeCurrent() override;
    void swapBuffers() override;
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    int getStencilBits() const override { return stencilBits_; }
    bool resize(int width, int height) override { return width == width_ && height == height_; }

    // Hands every pending window event to the input.
    void pollEvents(WindowInput& input);

private:
    WindowSurface() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    // Drawable pixels per window coordinate (1 unless the window system scales).
    float scaleX_ = 1, scaleY_ = 1;
    int stencilBits_ = 8;
    bool videoStarted_ = false;
};

} // namespace zoo::host
