#pragma once
// A cache of the GL bindings the renderer changes most (program, textures,
// blend, buffers, vertex attributes), so repeated binds cost nothing. Code that
// calls GL itself and changes these calls invalidate(). Render thread.

#include <cstdint>

#include "engine/base/Math.h"
#include "engine/render/GL.h"

namespace ze {

class GLStateCache {
public:
    static constexpr int kMaxTextureUnits = 8;

    static GLStateCache& instance();

    void useProgram(GLuint program);
    void activeTexture(unsigned unit);
    void bindTexture(unsigned unit, GLuint texture);
    // (GL_ONE, GL_ZERO) disables blending.
    void setBlendFunc(const BlendFunc& blend);
    void setBlendFunc(GLenum src, GLenum dst) { setBlendFunc(BlendFunc{src, dst}); }
    void setBlendEquation(GLenum mode);
    // The blend equation of colour and alpha, asked of GL when custom code left
    // it unknown; kMixedEquations when the two differ.
    static constexpr GLenum kMixedEquations = 0xfffffffeu;
    GLenum blendEquation();
    void bindArrayBuffer(GLuint buffer);
    void bindElementBuffer(GLuint buffer);
    void bindVertexArray(GLuint vao);
    // Enables exactly the attribute locations set in mask (bits 0..15).
    void enableVertexAttribs(uint32_t mask);
    void bindFramebuffer(GLuint fbo);
    GLuint boundFramebuffer() const { return framebuffer_ == kUnknown ? 0 : framebuffer_; }

    // Forgets everything: the next call of each kind reaches GL.
    void invalidate();
    // Forgets what custom drawing code may disturb: program, textures, blend
    // function and equation, buffers and attributes (not the frame buffer).
    void invalidateBindings();

    // GL names about to be deleted, so a recycled name is bound again.
    void forgetTexture(GLuint texture);
    void forgetProgram(GLuint program);
    void forgetBuffer(GLuint buffer);
    void forgetVertexArray(GLuint vao);
    void forgetFramebuffer(GLuint fbo);

private:
    static constexpr GLuint kUnknown = 0xffffffffu;
    GLStateCache() { invalidate(); }

    GLuint program_;
    unsigned activeUnit_;
    GLuint textures_[kMaxTextureUnits];
    int blendEnabled_;  // -1 unknown
    GLenum blendSrc_, blendDst_;
    GLenum blendEquation_;
    GLuint arrayBuffer_, elementBuffer_, vao_;
    uint32_t attribMask_;
    bool attribsKnown_;
    GLuint framebuffer_;
};

inline GLStateCache& glState() { return GLStateCache::instance(); }

} // namespace ze
