#pragma once
// A linked GL program with its standard attributes and uniforms.
//
// Attribute locations are bound before linking: a_position 0, a_color 1,
// a_texCoord 2. The standard vertex programs pass the colour and texture
// coordinate on as v_color and v_texCoord; the texture is u_texture on unit 0.
// Standard uniforms: u_projection (pass projection), u_MVPMatrix (projection
// times model-view, for programs that transform in the vertex stage),
// u_alphaThreshold. Render thread.

#include <string>
#include <unordered_map>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/GL.h"

namespace ze {

class GLProgram : public Ref {
public:
    enum Attribute : GLuint { kAttribPosition = 0, kAttribColor = 1, kAttribTexCoord = 2 };

    static constexpr const char* kAttribNamePosition = "a_position";
    static constexpr const char* kAttribNameColor = "a_color";
    static constexpr const char* kAttribNameTexCoord = "a_texCoord";
    static constexpr const char* kUniformProjection = "u_projection";
    static constexpr const char* kUniformMVP = "u_MVPMatrix";
    static constexpr const char* kUniformTexture = "u_texture";
    static constexpr const char* kUniformAlphaThreshold = "u_alphaThreshold";

    // Compiles and links; compile and link logs are written. A program that does
    // not compile or link is still answered (it draws nothing); see isLinked().
    // Null only without a GL context.
    static GLProgram* createWithSources(const std::string& name, const std::string& vertexSource,
                                        const std::string& fragmentSource);

    const std::string& getName() const { return name_; }
    GLuint getProgram() const { return program_; }
    bool isLinked() const { return linked_; }

    // -1 when absent. Looked up once per name.
    GLint getUniformLocation(const std::string& name);
    GLint getProjectionLocation() const { return uProjection_; }
    GLint getMVPLocation() const { return uMVP_; }
    GLint getAlphaThresholdLocation() const { return uAlphaThreshold_; }

    // Makes the program current (through the state cache) and sets the
    // projection when it changed since this program last received it.
    void use();
    void setProjection(const Mat4& projection, unsigned projectionSerial);

    void setUniform(GLint location, int v);
    void setUniform(GLint location, float v);
    void setUniform(GLint location, const Vec2& v);
    void setUniform(GLint location, const Vec3& v);
    void setUniform(GLint location, const Vec4& v);
    void setUniform(GLint location, const Mat4& m);

protected:
    GLProgram() = default;
    ~GLProgram() override;
    bool deletesOnRenderThread() const override { return true; }

private:
    bool build(const std::string& name, const std::string& vs, const std::string& fs);

    std::string name_;
    GLuint program_ = 0;
    bool linked_ = false;
    unsigned generation_ = 0;
    GLint uProjection_ = -1, uMVP_ = -1, uTexture_ = -1, uAlphaThreshold_ = -1;
    unsigned projectionSerial_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

} // namespace ze
