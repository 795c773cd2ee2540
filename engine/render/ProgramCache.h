#pragma once
// The built-in programs and the process-wide cache of programs by name.
// Render thread.

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/render/GLProgram.h"

namespace ze {

// Names of the built-in programs.
namespace programs {
// Sprite: positions already in pass space (projection only), colour times texture.
constexpr const char* kSprite = "ze.sprite";
// Sprite transformed in the vertex stage by u_MVPMatrix.
constexpr const char* kSpriteMVP = "ze.sprite_mvp";
// Vertex colour only, positions in pass space (colour layers, draw nodes).
constexpr const char* kPositionColor = "ze.position_color";
// Vertex colour only, transformed by u_MVPMatrix (3D lines).
constexpr const char* kPositionColorMVP = "ze.position_color_mvp";
// Sprite that discards fragments whose texture alpha is <= u_alphaThreshold.
constexpr const char* kSpriteAlphaTest = "ze.sprite_alpha_test";
// Grey: c = colour * texture; (g, g, g, c.a) with g = 0.299 r + 0.587 g + 0.114 b.
constexpr const char* kGrey = "ze.grey";
// Text: coverage in the texture's alpha (the glyph pages of labels), coloured
// by the vertex colour (premultiplied).
constexpr const char* kLabel = "ze.label";
// Outlined text drawn as one picture (while it fades or its outline or shadow
// is translucent): fill coverage in red, outline coverage in green;
// u_textColor over u_outlineColor, times the vertex colour.
constexpr const char* kLabelOutline = "ze.label_outline";
} // namespace programs

class ProgramCache {
public:
    static ProgramCache* getInstance();

    // A built-in or cached program by name; built-in programs are built on first
    // request. Null for an unknown name.
    GLProgram* getProgram(const std::string& name);
    // The cached program of that name without building anything, or null.
    GLProgram* findProgram(const std::string& name) const;
    // A custom program: the standard sprite vertex program (positions in pass
    // space) with the given fragment source. Cached under its name whatever the
    // compile and link outcome; a later request of the name answers the first
    // program unchanged.
    GLProgram* addCustomProgram(const std::string& name, const std::string& fragmentSource);
    // Caches a program under a name unless the name is taken; answers the cached one.
    GLProgram* addProgram(const std::string& name, GLProgram* program);

    // Drops every program (the GL context goes away).
    void reset();

    static const char* spriteVertexSource();
    static const char* spriteFragmentSource();

private:
    ProgramCache() = default;
    GLProgram* buildBuiltin(const std::string& name);
    std::unordered_map<std::string, RefPtr<GLProgram>> programs_;
};

} // namespace ze
