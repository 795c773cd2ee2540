#pragma once
// The surfaces the host draws into. Both tell the host when a frame has been
// drawn and is about to be presented, which is when screenshots are read (a
// window's back buffer is undefined after the swap).

#include <functional>
#include <memory>

#include "engine/render/RenderSurface.h"

namespace zoo::host {

class HostSurface : public ze::RenderSurface {
public:
    void setFrameDrawnHandler(std::function<void()> handler) { frameDrawn_ = std::move(handler); }

protected:
    void frameDrawn() {
        if (frameDrawn_) frameDrawn_();
    }

private:
    std::function<void()> frameDrawn_;
};

// An off-screen EGL surface of a fixed size (headless runs).
class OffscreenSurface : public HostSurface {
public:
    // Null (with the engine's log line) when no EGL context can be made.
    static std::unique_ptr<OffscreenSurface> create(int width, int height);

    bool makeCurrent() override { return surface_->makeCurrent(); }
    void swapBuffers() override {
        frameDrawn();
        surface_->swapBuffers();
    }
    int getWidth() const override { return surface_->getWidth(); }
    int getHeight() const override { return surface_->getHeight(); }
    int getStencilBits() const override { return surface_->getStencilBits(); }
    bool resize(int width, int height) override { return surface_->resize(width, height); }

private:
    explicit OffscreenSurface(std::unique_ptr<ze::HeadlessSurface> s) : surface_(std::move(s)) {}
    std::unique_ptr<ze::HeadlessSurface> surface_;
};

} // namespace zoo::host
