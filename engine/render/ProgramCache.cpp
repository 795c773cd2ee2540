/*
 * Holds the GLSL sources of the built-in programs and hands out programs by name from one shared
 * map. A lookup goes to the map first; getProgram() then compiles a built-in on a miss, while
 * addCustomProgram() and addProgram() fill in others. A name that is taken keeps its program until
 * reset() empties the map.
 */
#include "engine/render/ProgramCache.h"

#include "engine/base/Log.h"

namespace ze {
namespace {

// GLSL ES has no default float precision in fragment shaders, so one must be declared there; the
// guard hides it from desktop GLSL. Being a string literal, it joins onto the raw string that
// follows it.
#define ZE_FRAG_PRECISION "#ifdef GL_ES\nprecision mediump float;\n#endif\n"

const char* kSpriteVS = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kSpriteMVPVS = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kPositionColorVS = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec4 v_color;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
}
)";

const char* kPositionColorMVPVS = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* kSpriteFS = ZE_FRAG_PRECISION R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

const char* kPositionColorFS = ZE_FRAG_PRECISION R"(
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// The test uses the texture's own alpha, before the vertex colour, so fading a node does not
// change which fragments are cut. A threshold of 0 still discards fully transparent texels.
const char* kAlphaTestFS = ZE_FRAG_PRECISION R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    if (c.a <= u_alphaThreshold) discard;
    gl_FragColor = v_color * c;
}
)";

// The weights add up to 1, so white stays white, while pure red becomes a grey of 0.299.
const char* kGreyFS = ZE_FRAG_PRECISION R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, c.a);
}
)";

// Coverage scales all four components, which is right only for a premultiplied vertex colour:
// opaque white at coverage 0.5 gives 0.5 in each.
const char* kLabelFS = ZE_FRAG_PRECISION R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord).a;
}
)";

// Puts the fill over the outline: where the fill's alpha is 0.75, a quarter of the outline shows
// through. This sum expects both uniform colours to be premultiplied.
const char* kLabelOutlineFS = ZE_FRAG_PRECISION R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec4 u_textColor;
uniform vec4 u_outlineColor;
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 fill = u_textColor * t.r;
    vec4 outline = u_outlineColor * t.g;
    gl_FragColor = v_color * (fill + outline * (1.0 - fill.a));
}
)";

} // namespace

const char* ProgramCache::spriteVertexSource() { return kSpriteVS; }
const char* ProgramCache::spriteFragmentSource() { return kSpriteFS; }

// Created on first use and never deleted, so no program is released by static destruction at exit.
ProgramCache* ProgramCache::getInstance() {
    static ProgramCache* cache = new ProgramCache();
    return cache;
}

// The pointer is borrowed from the map; a caller that keeps it beyond reset() needs its own
// reference.
GLProgram* ProgramCache::findProgram(const std::string& name) const {
    auto it = programs_.find(name);
    return it == programs_.end() ? nullptr : it->second.get();
}

GLProgram* ProgramCache::getProgram(const std::string& name) {
    if (GLProgram* p = findProgram(name)) return p;
    return buildBuiltin(name);
}

// Pairs a vertex and a fragment source by name; several built-ins share the sprite vertex stage
// and differ only in the fragment stage.
GLProgram* ProgramCache::buildBuiltin(const std::string& name) {
    const char* vs = nullptr;
    const char* fs = nullptr;
    if (name == programs::kSprite) {
        vs = kSpriteVS, fs = kSpriteFS;
    } else if (name == programs::kSpriteMVP) {
        vs = kSpriteMVPVS, fs = kSpriteFS;
    } else if (name == programs::kPositionColor) {
        vs = kPositionColorVS, fs = kPositionColorFS;
    } else if (name == programs::kPositionColorMVP) {
        vs = kPositionColorMVPVS, fs = kPositionColorFS;
    } else if (name == programs::kSpriteAlphaTest) {
        vs = kSpriteVS, fs = kAlphaTestFS;
    } else if (name == programs::kGrey) {
        vs = kSpriteVS, fs = kGreyFS;
    } else if (name == programs::kLabel) {
        vs = kSpriteVS, fs = kLabelFS;
    } else if (name == programs::kLabelOutline) {
        vs = kSpriteVS, fs = kLabelOutlineFS;
    } else {
        return nullptr;
    }
    GLProgram* p = GLProgram::createWithSources(name, vs, fs);
    // Nothing is cached on null, so the next request for the name tries to build it again.
    if (!p) return nullptr;
    programs_[name] = p;
    return p;
}

GLProgram* ProgramCache::addCustomProgram(const std::string& name, const std::string& fragmentSource) {
    // Going through getProgram() means a built-in name answers the built-in, building it if
    // necessary, and the given source is ignored.
    if (GLProgram* p = getProgram(name)) return p;
    GLProgram* p = GLProgram::createWithSources(name, kSpriteVS, fragmentSource);
    if (!p) return nullptr;
    // The broken program is still stored, so later requests neither compile it again nor repeat
    // the log line.
    if (!p->isLinked()) ZE_ERROR("ProgramCache: program \"%s\" is broken and will draw nothing", name.c_str());
    programs_[name] = p;
    return p;
}

GLProgram* ProgramCache::addProgram(const std::string& name, GLProgram* program) {
    // Unlike addCustomProgram(), this looks only at what is already cached, so a built-in name not
    // yet requested can be taken by the given program.
    if (GLProgram* p = findProgram(name)) return p;
    if (!program) return nullptr;
    programs_[name] = program;
    return program;
}

// Built-ins come back by themselves on the next getProgram(); custom programs must be added again.
void ProgramCache::reset() { programs_.clear(); }

} // namespace ze
