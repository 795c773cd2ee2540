/*
 * Draws into one texture and hands out another. A pass is opened by begin or beginWithClear, which
 * describe the target to Renderer, and closed by end, which has the pass executed into
 * drawTexture_ and then lets publish copy the result into texture_. rebuildFramebuffer goes the
 * other way: it makes new GL objects and lets takeBack copy texture_ into drawTexture_.
 * generation_ ties the GL names to the context they were made in, so names from an earlier context
 * are neither deleted nor copied from. Read-backs into images are refused while a pass is open.
 */
#include "engine/render/RenderTarget.h"

#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace ze {

RenderTarget* RenderTarget::create(int width, int height, bool depthStencil) {
    return createObject<RenderTarget>(width, height, depthStencil);
}

bool RenderTarget::init(int width, int height, bool depthStencil) {
    if (width <= 0 || height <= 0) {
        ZE_ERROR("RenderTarget: bad size %d x %d", width, height);
        return false;
    }
    if (!isRenderThread() || !gl::contextAlive()) {
        ZE_ERROR("RenderTarget: needs the render thread and a GL context");
        return false;
    }
    Texture2D* t = Texture2D::create();
    if (!t->initWithData(nullptr, width, height, true)) return false;
    // The reference taken here is given back in the destructor. When a later step of init fails,
    // the members set so far are still released there.
    t->retain();
    texture_ = t;
    Texture2D* d = Texture2D::create();
    if (!d->initWithData(nullptr, width, height, true)) return false;
    d->retain();
    drawTexture_ = d;
    // Size and depth choice must be stored before buildFramebuffer, which reads them for the
    // renderbuffer storage and the error message.
    width_ = width;
    height_ = height;
    wantDepthStencil_ = depthStencil;
    if (!buildFramebuffer()) return false;
    // A new target starts transparent black.
    clear(Color4F(0, 0, 0, 0));
    // New renderbuffer storage has undefined content, so the stencil gets a pass of its own;
    // hasStencil() answers correctly only once buildFramebuffer has set stencilBits_.
    if (hasStencil()) clearStencil(0);
    return true;
}

RenderTarget::~RenderTarget() {
    releaseGL();
    if (texture_) texture_->release();
    if (drawTexture_) drawTexture_->release();
}

// GL names are only meaningful in the context that made them: after a context change the same
// number may belong to another object. So they are deleted only when the generation matches, and
// merely zeroed otherwise.
void RenderTarget::releaseGL() {
    if (gl::contextAlive() && generation_ == gl::contextGeneration()) {
        if (fbo_) {
            glState().forgetFramebuffer(fbo_);
            glDeleteFramebuffers(1, &fbo_);
        }
        if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
    }
    fbo_ = depthStencil_ = 0;
}

// Makes the framebuffer around drawTexture_ and puts the caller's framebuffer binding back on
// success and on failure alike. It can be called repeatedly, since it first drops what an earlier
// call made.
bool RenderTarget::buildFramebuffer() {
    releaseGL();
    generation_ = gl::contextGeneration();
    GLuint previous = glState().boundFramebuffer();
    glGenFramebuffers(1, &fbo_);
    glState().bindFramebuffer(fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, drawTexture_->getName(), 0);
    stencilBits_ = 0;
    if (wantDepthStencil_) {
        glGenRenderbuffers(1, &depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        // With the extension one renderbuffer serves as depth and stencil attachment. Without it
        // the target gets stencil only and no depth; stencilBits_ is 8 either way.
        if (gl::hasExtension("GL_OES_packed_depth_stencil")) {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width_, height_);
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        stencilBits_ = 8;
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glState().bindFramebuffer(previous);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ZE_ERROR("RenderTarget: frame buffer %d x %d incomplete (0x%x)", width_, height_, status);
        return false;
    }
    return !gl::checkError("RenderTarget::buildFramebuffer");
}

// After the pixels of texture_ were replaced, drawTexture_ still holds the old ones, and the next
// publish would copy those over the new. takeBack prevents that, and needs the attachments made by
// buildFramebuffer for later passes to draw onto. An open pass already carries the old fbo_ in its
// description, hence the refusal inside begin / end.
bool RenderTarget::rebuildFramebuffer() {
    if (!texture_ || !drawTexture_ || !isRenderThread() || !gl::contextAlive()) return false;
    if (begun_) {
        ZE_ERROR("RenderTarget: rebuildFramebuffer inside begin / end");
        return false;
    }
    return buildFramebuffer() && takeBack();
}

void RenderTarget::publish() {
    if (!fbo_ || !texture_ || !gl::contextAlive() || generation_ != gl::contextGeneration()) return;
    GLuint previous = glState().boundFramebuffer();
    glState().bindFramebuffer(fbo_);
    // glCopyTexSubImage2D reads from the bound framebuffer and writes to the texture bound on the
    // active unit, so both bindings must be in place before the copy.
    glState().activeTexture(0);
    glState().bindTexture(0, texture_->getName());
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width_, height_);
    glState().bindFramebuffer(previous);
    gl::checkError("RenderTarget::publish");
}

bool RenderTarget::takeBack() {
    // A frame buffer of its own for a moment, only read from: nothing draws
    // into texture_, so the driver never counts it as written.
    GLuint source = 0;
    GLuint previous = glState().boundFramebuffer();
    glGenFramebuffers(1, &source);
    glState().bindFramebuffer(source);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(), 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        glState().activeTexture(0);
        glState().bindTexture(0, drawTexture_->getName());
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width_, height_);
    }
    glState().bindFramebuffer(previous);
    glState().forgetFramebuffer(source);
    glDeleteFramebuffers(1, &source);
    if (!ok) ZE_ERROR("RenderTarget: cannot read the replaced pixels of a %d x %d target", width_, height_);
    // The error check stands first so that it runs even when ok is false.
    return !gl::checkError("RenderTarget::takeBack") && ok;
}

void RenderTarget::begin() {
    if (begun_) {
        ZE_ERROR("RenderTarget: begin twice");
        return;
    }
    Renderer::PassTarget t;
    t.framebuffer = fbo_;
    t.viewport = Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
    // One unit of pass space is one pixel: in a 256 x 128 target, x runs from 0 to 256 and y from
    // 0 to 128.
    t.projection = Mat4::orthographic(0, static_cast<float>(width_), 0, static_cast<float>(height_), -1024, 1024);
    t.stencilBits = stencilBits_;
    Renderer::getInstance()->beginPass(t);
    begun_ = true;
}

void RenderTarget::beginWithClear(const Color4F& color, float depth, int stencil, GLbitfield flags) {
    if (begun_) {
        ZE_ERROR("RenderTarget: begin twice");
        return;
    }
    Renderer::PassTarget t;
    t.framebuffer = fbo_;
    t.viewport = Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
    t.projection = Mat4::orthographic(0, static_cast<float>(width_), 0, static_cast<float>(height_), -1024, 1024);
    t.stencilBits = stencilBits_;
    // Without a stencil buffer the target has no depth buffer either, so both bits go. clearDepth
    // on such a target ends up with flags 0 and its pass clears nothing.
    if (!hasStencil()) flags &= ~static_cast<GLbitfield>(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Runs when the pass executes, inside end(), not here; the values are therefore captured by
    // copy.
    Renderer::getInstance()->beginPass(t, [color, depth, stencil, flags] {
        glClearColor(color.r, color.g, color.b, color.a);
        glClearDepthf(depth);
        glClearStencil(stencil);
        if (flags) glClear(flags);
    });
    begun_ = true;
}

void RenderTarget::end() {
    if (!begun_) {
        ZE_ERROR("RenderTarget: end without begin");
        return;
    }
    begun_ = false;
    Renderer::getInstance()->endPass();
    // Has to follow endPass, which does the drawing: before it, the framebuffer still holds the
    // pixels of the previous pass.
    publish();
}

void RenderTarget::clear(const Color4F& color) {
    beginWithClear(color, 1.0f, 0, GL_COLOR_BUFFER_BIT);
    end();
}

void RenderTarget::clearDepth(float depth) {
    beginWithClear(Color4F(), depth, 0, GL_DEPTH_BUFFER_BIT);
    end();
}

void RenderTarget::clearStencil(int stencil) {
    beginWithClear(Color4F(), 1.0f, stencil, GL_STENCIL_BUFFER_BIT);
    end();
}

// out must have room for width * height * 4 bytes. Rows arrive with framebuffer row 0 first.
bool RenderTarget::readPixels(uint8_t* out, bool upright) {
    if (!fbo_ || !gl::contextAlive()) return false;
    GLuint previous = glState().boundFramebuffer();
    glState().bindFramebuffer(fbo_);
    // RGBA rows are a multiple of 4 bytes long, so this alignment adds no padding; a larger one
    // left set could pad the rows of an odd width and overrun out.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glState().bindFramebuffer(previous);
    if (gl::checkError("RenderTarget::readPixels")) return false;
    if (upright) {
        size_t stride = static_cast<size_t>(width_) * 4;
        std::vector<uint8_t> tmp(stride);
        // Swaps rows from both ends towards the middle. With height 5, rows 0 and 4 and then 1 and
        // 3 change places, while row 2 stays.
        for (int y = 0; y < height_ / 2; ++y) {
            uint8_t* a = out + y * stride;
            uint8_t* b = out + (height_ - 1 - y) * stride;
            std::memcpy(tmp.data(), a, stride);
            std::memcpy(a, b, stride);
            std::memcpy(b, tmp.data(), stride);
        }
    }
    return true;
}

Image* RenderTarget::newImage(bool upright) {
    // Draws queued since begin have not run yet, so a read-back now would miss them.
    if (begun_) {
        ZE_ERROR("RenderTarget: read-back inside begin / end");
        return nullptr;
    }
    auto* image = new Image();
    if (!image->initWithSize(width_, height_, true) || !readPixels(image->getData(), upright)) {
        image->release();
        return nullptr;
    }
    image->autorelease();
    return image;
}

bool RenderTarget::readInto(Image* image, bool upright) {
    if (!image || image->getWidth() != width_ || image->getHeight() != height_ ||
        image->getDataLen() != static_cast<size_t>(width_) * height_ * 4) {
        ZE_ERROR("RenderTarget: readInto needs an image of %d x %d", width_, height_);
        return false;
    }
    if (begun_) {
        ZE_ERROR("RenderTarget: read-back inside begin / end");
        return false;
    }
    if (!readPixels(image->getData(), upright)) return false;
    image->setPremultipliedAlpha(true);
    return true;
}

} // namespace ze
