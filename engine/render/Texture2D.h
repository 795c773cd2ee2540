#pragma once
// A GL texture, RGBA 8 bits a channel, made on the render thread from an image
// or raw pixels; or a coverage texture of 8 bits a texel (the glyph pages of
// labels). Row 0 of the texture is the image's first (top) row, so a sprite
// shows a texture from a file upright.

#include <atomic>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/GL.h"

namespace ze {

class Image;

class Texture2D : public Ref {
public:
    struct TexParams {
        GLenum minFilter = GL_LINEAR;
        GLenum magFilter = GL_LINEAR;
        GLenum wrapS = GL_CLAMP_TO_EDGE;
        GLenum wrapT = GL_CLAMP_TO_EDGE;
    };

    // An empty texture object (render thread, autoreleased).
    static Texture2D* create();
    // A texture from an image; null with a log line on failure.
    static Texture2D* createWithImage(Image* image, bool premultiply = true);

    // Uploads the image. A straight image is premultiplied on the way unless
    // premultiply is false; the texture records which alpha it holds.
    bool initWithImage(Image* image, bool premultiply = true);
    // Raw RGBA rows uploaded in their order from GL row 0; null data leaves the
    // texture's pixels undefined (render targets).
    bool initWithData(const void* rgba, int width, int height, bool premultiplied);
    // Coverage rows (one byte a texel, tightly packed) uploaded in their order
    // from GL row 0 as an alpha texture: a sampler reads black with the
    // coverage as alpha. Null data leaves the texels undefined.
    bool initWithAlpha(const void* alpha, int width, int height);
    // Replaces a rectangle of texels (x, y from GL row 0) from tightly packed
    // rows of the texture's own format. A rectangle outside the texture answers
    // false and changes nothing.
    bool updateRect(int x, int y, int width, int height, const void* data);
    // The texel format: GL_RGBA, or GL_ALPHA for coverage textures.
    GLenum getFormat() const { return format_; }

    // Replaces every pixel from an image of the same size: its rows are uploaded
    // in stored order from GL row 0, without premultiplication, into the same
    // texture object. The parameters stay as GL keeps them; callers set filtering
    // again. A size mismatch or a coverage texture answers false and changes nothing.
    bool replacePixels(const Image* image);

    // Filters and wrap modes. Repeat on a texture whose sides are not powers of
    // two falls back to clamp with a log line (the GL ES 2 rule).
    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return params_; }
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    GLuint getName() const { return name_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    Size getContentSizeInPixels() const { return getContentSize(); }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    void setPremultipliedAlpha(bool p) { premultiplied_ = p; }
    bool isPowerOfTwo() const;
    // Every texel has alpha 255 (known from the pixels uploaded; false for
    // render targets). Lets the renderer draw such quads without blending where
    // that gives the same pixels.
    bool isOpaque() const { return opaque_; }
    // Premultiplied (1, 771) or straight (770, 771), after the alpha it holds.
    BlendFunc getDefaultBlendFunc() const {
        return premultiplied_ ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }

    // The cache key or file it came from (empty for made textures).
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }

    // Live texture objects, for leak checks in tests.
    static long liveCount();
    // The largest side a texture may have (GL_MAX_TEXTURE_SIZE of the current
    // context); 0 off the render thread or without a context.
    static int maxSize();

protected:
    Texture2D();
    ~Texture2D() override;
    bool deletesOnRenderThread() const override { return true; }

private:
    friend class TextureRegistry;
    bool ensureName();
    void applyParameters();
    bool upload(GLenum format, const void* data, int width, int height);

    GLuint name_ = 0;
    unsigned generation_ = 0;
    int width_ = 0, height_ = 0;
    GLenum format_ = GL_RGBA;
    bool premultiplied_ = false;
    bool opaque_ = false;
    TexParams params_;
    std::string path_;
    std::atomic<int> registryEntries_{0};
};

} // namespace ze
