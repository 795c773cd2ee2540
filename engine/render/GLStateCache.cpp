/*
 * Mirrors the GL state the renderer changes and drops calls that would set what is already set.
 * Each setter compares with the remembered value, records the new one and then calls GL. This
 * holds only while state changes go through the one shared instance: after direct GL calls one of
 * the invalidate functions must run, and a deleted object's name must be passed to the matching
 * forget function.
 */
#include "engine/render/GLStateCache.h"

namespace ze {

GLStateCache& GLStateCache::instance() {
    static GLStateCache cache;
    return cache;
}

void GLStateCache::invalidate() {
    invalidateBindings();
    framebuffer_ = kUnknown;
}

// Leaves the framebuffer alone, so the current render target stays known. Unknown values match no
// real name, which makes the next setter call reach GL.
void GLStateCache::invalidateBindings() {
    program_ = kUnknown;
    activeUnit_ = kUnknown;
    for (GLuint& t : textures_) t = kUnknown;
    blendEnabled_ = -1;
    blendSrc_ = blendDst_ = kUnknown;
    arrayBuffer_ = elementBuffer_ = vao_ = kUnknown;
    attribMask_ = 0;
    attribsKnown_ = false;
    // Not re-established after custom code, but no longer known either.
    blendEquation_ = kUnknown;
}

void GLStateCache::useProgram(GLuint program) {
    if (program == program_) return;
    program_ = program;
    glUseProgram(program);
}

void GLStateCache::activeTexture(unsigned unit) {
    if (unit == activeUnit_) return;
    activeUnit_ = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
}

void GLStateCache::bindTexture(unsigned unit, GLuint texture) {
    // A hit returns without switching units, so the active unit may be another one afterwards.
    // Units beyond the table are bound each time.
    if (unit < kMaxTextureUnits && textures_[unit] == texture) return;
    activeTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (unit < kMaxTextureUnits) textures_[unit] = texture;
}

void GLStateCache::setBlendFunc(const BlendFunc& blend) {
    // One and zero simply replace the target, so blending is switched off. The remembered factors
    // stay valid meanwhile, as GL keeps them while blending is disabled.
    bool disable = blend.src == GL_ONE && blend.dst == GL_ZERO;
    if (disable) {
        if (blendEnabled_ != 0) {
            glDisable(GL_BLEND);
            blendEnabled_ = 0;
        }
        return;
    }
    if (blendEnabled_ != 1) {
        glEnable(GL_BLEND);
        blendEnabled_ = 1;
    }
    if (blend.src != blendSrc_ || blend.dst != blendDst_) {
        blendSrc_ = blend.src;
        blendDst_ = blend.dst;
        glBlendFunc(blend.src, blend.dst);
    }
}

void GLStateCache::setBlendEquation(GLenum mode) {
    if (mode == blendEquation_) return;
    blendEquation_ = mode;
    glBlendEquation(mode);
}

// Asks GL only when the mode is unknown and keeps the answer. Differing colour and alpha modes
// give the special value kMixedEquations, as no single mode describes them.
GLenum GLStateCache::blendEquation() {
    if (blendEquation_ == kUnknown) {
        GLint rgb = 0, alpha = 0;
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &rgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &alpha);
        blendEquation_ = rgb == alpha ? static_cast<GLenum>(rgb) : kMixedEquations;
    }
    return blendEquation_;
}

void GLStateCache::bindArrayBuffer(GLuint buffer) {
    if (buffer == arrayBuffer_) return;
    arrayBuffer_ = buffer;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void GLStateCache::bindElementBuffer(GLuint buffer) {
    if (buffer == elementBuffer_) return;
    elementBuffer_ = buffer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void GLStateCache::bindVertexArray(GLuint vao) {
    if (vao == vao_) return;
    // Returns before recording anything, so without the extension the cache does not claim a
    // binding that never happened.
    if (!gl::bindVertexArray) return;
    vao_ = vao;
    gl::bindVertexArray(vao);
    // The element binding and the attribute state belong to the array object.
    elementBuffer_ = kUnknown;
    attribsKnown_ = false;
}

// Bit i stands for attribute i. Going from 0x3 to 0x7 enables only attribute 2. With the state
// unknown, 0x7 enables 0 to 2 and disables 3 to 7; higher ones are left alone, as GL ES 2
// guarantees just 8 attributes.
void GLStateCache::enableVertexAttribs(uint32_t mask) {
    for (unsigned i = 0; i < 16; ++i) {
        uint32_t bit = 1u << i;
        bool want = (mask & bit) != 0;
        bool have = (attribMask_ & bit) != 0;
        if (!attribsKnown_ || want != have) {
            if (want)
                glEnableVertexAttribArray(i);
            else if (attribsKnown_ || i < 8)
                glDisableVertexAttribArray(i);
        }
    }
    attribMask_ = mask;
    attribsKnown_ = true;
}

void GLStateCache::bindFramebuffer(GLuint fbo) {
    if (fbo == framebuffer_) return;
    framebuffer_ = fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

// GL may hand a deleted name out again, and a stale entry would then suppress the bind of the new
// texture. All units are searched, since one texture can be bound to several.
void GLStateCache::forgetTexture(GLuint texture) {
    for (GLuint& t : textures_)
        if (t == texture) t = kUnknown;
}

void GLStateCache::forgetProgram(GLuint program) {
    if (program_ == program) program_ = kUnknown;
}

void GLStateCache::forgetBuffer(GLuint buffer) {
    if (arrayBuffer_ == buffer) arrayBuffer_ = kUnknown;
    if (elementBuffer_ == buffer) elementBuffer_ = kUnknown;
}

void GLStateCache::forgetVertexArray(GLuint vao) {
    if (vao_ == vao) vao_ = kUnknown;
}

void GLStateCache::forgetFramebuffer(GLuint fbo) {
    if (framebuffer_ == fbo) framebuffer_ = kUnknown;
}

} // namespace ze
