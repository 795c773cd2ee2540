/*
 * Manages one GL texture together with its size, format, parameters and alpha flags. A GL name is
 * valid only within the context generation that made it, so the name and generation_ are kept as a
 * pair. The init methods all go through upload, which obtains a name, allocates storage and
 * applies the remembered parameters; updateRect and replacePixels write into storage that already
 * exists. Uploads need the render thread and a live context, and fail with a log line without
 * them.
 */
#include "engine/render/Texture2D.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/TextureRegistry.h"

namespace ze {
namespace {
// Counts Texture2D objects, not GL names, so one that was never uploaded is included.
std::atomic<long> g_liveTextures{0};

// Null pixels count as not opaque, since storage allocated without data has undefined contents.
bool allOpaque(const uint8_t* rgba, size_t pixels) {
    if (!rgba) return false;
    for (size_t i = 0; i < pixels; ++i)
        if (rgba[i * 4 + 3] != 255) return false;
    return true;
}
// A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64. Zero would pass the bit
// test, hence v > 0.
bool isPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }
} // namespace

long Texture2D::liveCount() { return g_liveTextures.load(); }

int Texture2D::maxSize() {
    // Read once per context (render thread only, like every GL call).
    static unsigned generation = 0;
    static GLint size = 0;
    // 0 means the limit is unknown, not that nothing fits; upload then leaves the decision to GL.
    if (!isRenderThread() || !gl::contextAlive()) return 0;
    // A new context is asked again. A query that yields nothing leaves size at 0 and is repeated
    // on the next call.
    if (generation != gl::contextGeneration() || size <= 0) {
        size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        generation = gl::contextGeneration();
    }
    return size > 0 ? size : 0;
}

Texture2D::Texture2D() { g_liveTextures.fetch_add(1); }

Texture2D::~Texture2D() {
    if (registryEntries_.load() > 0) TextureRegistry::getInstance()->textureDestroyed(this);
    // A name from an earlier context died with it, and the same number may now belong to another
    // texture, so it must not be deleted.
    if (name_ && gl::contextAlive() && generation_ == gl::contextGeneration()) {
        // GL may hand out a deleted name again. The state cache has to forget it, or it could take
        // a later texture with that number for one already bound.
        glState().forgetTexture(name_);
        glDeleteTextures(1, &name_);
    }
    g_liveTextures.fetch_sub(1);
}

Texture2D* Texture2D::create() {
    // The object has no GL name or storage until one of the init methods runs.
    auto* t = new Texture2D();
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithImage(Image* image, bool premultiply) {
    auto* t = new Texture2D();
    if (!t->initWithImage(image, premultiply)) {
        t->release();
        return nullptr;
    }
    t->autorelease();
    return t;
}

// Can be called repeatedly: it keeps a name of the current context and makes a new one after a
// context change. A new name has no pixels, so only upload, which fills it, can build on this.
bool Texture2D::ensureName() {
    if (!isRenderThread()) {
        ZE_ERROR("Texture2D: GL textures are made on the render thread only");
        return false;
    }
    if (!gl::contextAlive()) {
        ZE_ERROR("Texture2D: no GL context");
        return false;
    }
    if (name_ && generation_ == gl::contextGeneration()) return true;
    name_ = 0;
    glGenTextures(1, &name_);
    generation_ = gl::contextGeneration();
    return name_ != 0;
}

bool Texture2D::initWithImage(Image* image, bool premultiply) {
    if (!image || image->isEmpty()) {
        ZE_ERROR("Texture2D: no image");
        return false;
    }
    // Multiplies a copy, so the caller's image keeps its pixels, and skips images already
    // premultiplied, which would otherwise darken a second time.
    if (premultiply && !image->hasPremultipliedAlpha()) {
        std::vector<uint8_t> copy(image->getData(), image->getData() + image->getDataLen());
        premultiplyPixels(copy.data(), copy.size() / 4);
        return initWithData(copy.data(), image->getWidth(), image->getHeight(), true);
    }
    return initWithData(image->getData(), image->getWidth(), image->getHeight(), image->hasPremultipliedAlpha());
}

bool Texture2D::initWithData(const void* rgba, int width, int height, bool premultiplied) {
    // The flags change only after a successful upload, so a failed one leaves them as they were.
    if (!upload(GL_RGBA, rgba, width, height)) return false;
    premultiplied_ = premultiplied;
    opaque_ = allOpaque(static_cast<const uint8_t*>(rgba), static_cast<size_t>(width) * height);
    return true;
}

// Takes one byte per pixel. A coverage texture is never treated as opaque, whatever its values.
bool Texture2D::initWithAlpha(const void* alpha, int width, int height) {
    if (!upload(GL_ALPHA, alpha, width, height)) return false;
    premultiplied_ = true;
    opaque_ = false;
    return true;
}

bool Texture2D::upload(GLenum format, const void* data, int width, int height) {
    if (width <= 0 || height <= 0) {
        ZE_ERROR("Texture2D: bad size %d x %d", width, height);
        return false;
    }
    if (!ensureName()) return false;
    // Asked after ensureName, which has established the render thread and a live context that
    // maxSize needs.
    const int limit = maxSize();
    if (limit > 0 && (width > limit || height > limit)) {
        ZE_ERROR("Texture2D: %d x %d exceeds the GL limit %d", width, height, limit);
        return false;
    }
    glState().bindTexture(0, name_);
    // Alpha rows are tightly packed: a row 5 pixels wide has 5 bytes, but with an alignment of 4
    // GL would step 8. The setting belongs to the context, not to the texture, so each upload sets
    // it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, format == GL_RGBA ? 4 : 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, data);
    width_ = width;
    height_ = height;
    format_ = format;
    // A new GL name starts with a mipmap minifying filter, and without mipmaps such a texture is
    // incomplete and does not sample properly.
    applyParameters();
    return !gl::checkError("Texture2D::initWithData");
}

bool Texture2D::updateRect(int x, int y, int width, int height, const void* data) {
    // Compares by subtraction because x + width could overflow. In a texture 64 wide, a 16 wide
    // rectangle fits at x = 48 and is refused at 49.
    if (!data || width <= 0 || height <= 0 || x < 0 || y < 0 || x > width_ - width || y > height_ - height) {
        ZE_ERROR("Texture2D: updateRect %d x %d at (%d, %d) outside %d x %d", width, height, x, y, width_, height_);
        return false;
    }
    if (!name_ || !isRenderThread() || !gl::contextAlive() || generation_ != gl::contextGeneration()) {
        ZE_ERROR("Texture2D: updateRect needs the texture on the render thread");
        return false;
    }
    glState().bindTexture(0, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, format_ == GL_RGBA ? 4 : 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format_, GL_UNSIGNED_BYTE, data);
    // A partial update can only clear the flag: an opaque patch proves nothing about the pixels
    // around it.
    if (format_ == GL_RGBA && opaque_)
        opaque_ = allOpaque(static_cast<const uint8_t*>(data), static_cast<size_t>(width) * height);
    return !gl::checkError("Texture2D::updateRect");
}

bool Texture2D::replacePixels(const Image* image) {
    if (!image || image->isEmpty()) {
        ZE_ERROR("Texture2D: replacePixels without an image");
        return false;
    }
    // The size must match because the existing storage is overwritten, not allocated again.
    if (image->getWidth() != width_ || image->getHeight() != height_) {
        ZE_ERROR("Texture2D: replacePixels size %d x %d does not match %d x %d", image->getWidth(),
                 image->getHeight(), width_, height_);
        return false;
    }
    if (format_ != GL_RGBA) {
        ZE_ERROR("Texture2D: replacePixels on a coverage texture");
        return false;
    }
    if (!name_ || !isRenderThread() || !gl::contextAlive()) {
        ZE_ERROR("Texture2D: replacePixels needs the texture on the render thread");
        return false;
    }
    glState().bindTexture(0, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
    // All pixels are new, so here the flag can turn true as well as false.
    opaque_ = allOpaque(image->getData(), static_cast<size_t>(width_) * height_);
    return !gl::checkError("Texture2D::replacePixels");
}

bool Texture2D::isPowerOfTwo() const { return isPow2(width_) && isPow2(height_); }

void Texture2D::setTexParameters(const TexParams& params) {
    params_ = params;
    bool repeat = params.wrapS == GL_REPEAT || params.wrapT == GL_REPEAT || params.wrapS == GL_MIRRORED_REPEAT ||
                  params.wrapT == GL_MIRRORED_REPEAT;
    // Non power-of-two sides clamp both axes even if only one asked to repeat: 100 x 64 fails the
    // test. The check waits until a size is known.
    if (repeat && width_ > 0 && !isPowerOfTwo()) {
        ZE_WARN("Texture2D: repeat needs power-of-two sides (%d x %d, \"%s\"); clamping", width_, height_,
                path_.c_str());
        params_.wrapS = GL_CLAMP_TO_EDGE;
        params_.wrapT = GL_CLAMP_TO_EDGE;
    }
    // Mipmaps are never made: mipmap filters fall back to their base filter.
    if (params_.minFilter != GL_NEAREST && params_.minFilter != GL_LINEAR)
        params_.minFilter = (params_.minFilter == GL_NEAREST_MIPMAP_NEAREST ||
                             params_.minFilter == GL_NEAREST_MIPMAP_LINEAR)
                                ? GL_NEAREST
                                : GL_LINEAR;
    // Without a GL name this does nothing, but params_ is kept and upload applies it.
    applyParameters();
}

void Texture2D::setAntiAliasTexParameters() {
    // Starting from the current parameters keeps the wrap modes; only the filters change.
    TexParams p = params_;
    p.minFilter = p.magFilter = GL_LINEAR;
    setTexParameters(p);
}

void Texture2D::setAliasTexParameters() {
    TexParams p = params_;
    p.minFilter = p.magFilter = GL_NEAREST;
    setTexParameters(p);
}

void Texture2D::applyParameters() {
    // Returning quietly lets parameters be set before the first upload.
    if (!name_ || !gl::contextAlive() || !isRenderThread()) return;
    glState().bindTexture(0, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params_.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params_.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params_.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params_.wrapT));
}

} // namespace ze
