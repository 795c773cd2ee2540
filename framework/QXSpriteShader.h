#pragma once
// The framework's fragment programs: one process-wide cache of compiled
// programs by name, shared by every node of a kind, and the "gray" program with
// which QXBase's grey mode draws disabled-looking nodes.
//
// These classes carry only the static side for now; the shader sprites that
// draw with cached programs belong to the same family. Render thread only
// (programs need the GL context).

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace ze {
class GLProgram;
}

// c = vertex colour x texture colour; the result is (g, g, g, c.a) with
// g = 0.299 c.r + 0.587 c.g + 0.114 c.b.
extern const char* const qxshader_sprite_gray_frag;

class QXSpriteShader {
public:
    QXSpriteShader() = delete;

    // The cached program of that name, else a new one: the engine's sprite
    // vertex program (positions already transformed) with the fragment source.
    // It is cached under its name whatever the compile and link outcome, so a
    // later call with the same name answers the first program. Null only
    // without a GL context.
    static ze::GLProgram* addShader(const std::string& name, const std::string& fragmentSource);
    // The cached program of that name, without building one; null when absent.
    static ze::GLProgram* getShader(const std::string& name);

    // Name -> program; each program is held for the whole run. Entries made
    // under an earlier engine start (whose GL context is gone) are built again.
    static std::unordered_map<std::string, ze::RefPtr<ze::GLProgram>>* s_glProgramCache;
};

class QXSpriteShaderGray {
public:
    QXSpriteShaderGray() = delete;

    // The shared "gray" program.
    static ze::GLProgram* getShader();
};
