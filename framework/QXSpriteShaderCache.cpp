// The framework's program cache and the grey program.
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "framework/QXSpriteShader.h"

const char* const qxshader_sprite_gray_frag = R"(#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

std::unordered_map<std::string, ze::RefPtr<ze::GLProgram>>* QXSpriteShader::s_glProgramCache = nullptr;

namespace {

// The engine's program cache outlives one GL context only until the engine
// shuts down; an entry of ours that it no longer holds is from an older context.
bool stillCurrent(const std::string& name, ze::GLProgram* program) {
    return ze::ProgramCache::getInstance()->findProgram(name) == program;
}

} // namespace

ze::GLProgram* QXSpriteShader::addShader(const std::string& name, const std::string& fragmentSource) {
    if (!s_glProgramCache) s_glProgramCache = new std::unordered_map<std::string, ze::RefPtr<ze::GLProgram>>();
    auto it = s_glProgramCache->find(name);
    if (it != s_glProgramCache->end() && stillCurrent(name, it->second.get())) return it->second.get();
    ze::GLProgram* program = ze::ProgramCache::getInstance()->addCustomProgram(name, fragmentSource);
    if (!program) return nullptr;
    (*s_glProgramCache)[name] = program;
    return program;
}

ze::GLProgram* QXSpriteShader::getShader(const std::string& name) {
    if (!s_glProgramCache) return nullptr;
    auto it = s_glProgramCache->find(name);
    if (it == s_glProgramCache->end() || !stillCurrent(name, it->second.get())) return nullptr;
    return it->second.get();
}

ze::GLProgram* QXSpriteShaderGray::getShader() { return QXSpriteShader::addShader("gray", qxshader_sprite_gray_frag); }
