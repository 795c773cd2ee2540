#pragma once
// A frame buffer around a texture: what a render texture draws into. Its passes
// map pass y = 0 to frame-buffer row 0, and frame-buffer row 0 is texture row 0.
// Render thread.
//
// The passes draw into a texture of the target's own that stays attached to the
// frame buffer; after each pass its pixels are copied into the texture the
// target hands out (getTexture), which is never attached to a frame buffer. A
// software GL driver (Mesa's llvmpipe) keeps counting a texture it once drew
// into as being written, long after the pass, and flushes its whole queued
// frame at every draw that samples such a texture; the copy keeps the sampled
// texture out of that, at one w x h copy per pass.

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/GL.h"

namespace ze {

class Image;
class Texture2D;

class RenderTarget : public Ref {
public:
    // w x h whole pixels (> 0), RGBA8, optionally with depth 24 and stencil 8.
    static RenderTarget* create(int width, int height, bool depthStencil = false);
    bool init(int width, int height, bool depthStencil);

    Texture2D* getTexture() const { return texture_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool hasStencil() const { return stencilBits_ > 0; }
    GLuint getFramebuffer() const { return fbo_; }

    // Opens a pass that draws into the target, keeping its content.
    void begin();
    // Opens a pass that first clears what flags name (GL_COLOR_BUFFER_BIT, ...).
    void beginWithClear(const Color4F& color, float depth = 1.0f, int stencil = 0,
                        GLbitfield flags = GL_COLOR_BUFFER_BIT);
    // Executes the pass at once and restores the previous target.
    void end();
    bool isBegun() const { return begun_; }
    // Clears the colour at once (between passes).
    void clear(const Color4F& color);
    void clearDepth(float depth);
    void clearStencil(int stencil);

    // The pixels as a new image flagged premultiplied: top row first when
    // upright, else in target order (row 0 first). Autoreleased; null on failure.
    Image* newImage(bool upright = true);
    // The same into an existing image of the target's size; false on a mismatch.
    bool readInto(Image* image, bool upright = true);

    // Makes the frame buffer again and takes the pixels of getTexture() into it
    // (after they were replaced); later passes draw onto those pixels.
    bool rebuildFramebuffer();

    RenderTarget() = default;
    ~RenderTarget() override;

protected:
    bool deletesOnRenderThread() const override { return true; }

private:
    bool buildFramebuffer();
    void releaseGL();
    bool readPixels(uint8_t* out, bool upright);
    // Copies the frame buffer's pixels into texture_.
    void publish();
    // Copies texture_'s pixels into the frame buffer's texture.
    bool takeBack();

    Texture2D* texture_ = nullptr;      // retained; handed out and sampled
    Texture2D* drawTexture_ = nullptr;  // retained; the frame buffer's colour attachment
    GLuint fbo_ = 0, depthStencil_ = 0;
    unsigned generation_ = 0;
    int width_ = 0, height_ = 0;
    bool wantDepthStencil_ = false;
    int stencilBits_ = 0;
    bool begun_ = false;
};

} // namespace ze
