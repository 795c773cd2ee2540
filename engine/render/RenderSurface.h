#pragma once
// Where the screen pass draws: a GL context with a default frame buffer.
//
// The engine's own surface is a headless EGL pbuffer (tests, batch runs, and the
// default when no window exists). A window host implements the same interface
// around its window's context, so the renderer never knows which it draws into.

#include <memory>

namespace ze {

class RenderSurface {
public:
    virtual ~RenderSurface() = default;

    // Makes the surface's context current on the calling thread (the render thread).
    virtual bool makeCurrent() = 0;
    // Presents the frame; its GL commands have been flushed to the driver before.
    // A window's swap waits for the display when frames come faster than it
    // shows them; a pbuffer's waits until the frame is drawn.
    virtual void swapBuffers() = 0;
    // Frame size in pixels.
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // The GL frame buffer of the screen (0 for a window or a pbuffer).
    virtual unsigned getFramebuffer() const { return 0; }
    // Stencil bits of the screen's frame buffer.
    virtual int getStencilBits() const { return 8; }
    // Changes the frame size; answers false when the surface cannot.
    virtual bool resize(int width, int height) { return false; }
};

// RGBA 8/8/8/8, depth 24, stencil 8, GL ES 2, on the Mesa surfaceless platform
// when present, else on the default display.
class HeadlessSurface : public RenderSurface {
public:
    // Null (and a log line) when no context can be made.
    static std::unique_ptr<HeadlessSurface> create(int width, int height);
    ~HeadlessSurface() override;

    bool makeCurrent() override;
    void swapBuffers() override;
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    bool resize(int width, int height) override;

private:
    HeadlessSurface() = default;
    bool init(int width, int height);
    bool createPbuffer(int width, int height);

    void* display_ = nullptr;
    void* config_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int width_ = 0, height_ = 0;
};

} // namespace ze
