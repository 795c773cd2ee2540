/*
 * Builds GL programs from shader sources, caches their uniform locations and uploads values.
 * createWithSources() compiles, links and looks up the standard uniforms in one go; after that the
 * program is made current with use() before any value is set, because the glUniform calls act on
 * whichever program is current. Program switches go through the shared GLStateCache, which has to
 * be told when a program is deleted. A failed program stays usable as an object whose calls have
 * no effect.
 */
#include "engine/render/GLProgram.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"

namespace ze {
namespace {

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing zero, so 1 means an empty log.
    if (length <= 1) return std::string();
    std::vector<char> buf(static_cast<size_t>(length) + 1, '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, buf.data());
    else
        glGetShaderInfoLog(object, length, nullptr, buf.data());
    return std::string(buf.data());
}

// Returns the shader even when it does not compile; the link then fails and build() records that,
// so there is one place that decides whether the program is usable.
GLuint compile(GLenum kind, const std::string& source, const std::string& name) {
    GLuint shader = glCreateShader(kind);
    const char* src = source.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    std::string log = infoLog(shader, false);
    const char* what = kind == GL_VERTEX_SHADER ? "vertex" : "fragment";
    if (!ok)
        ZE_ERROR("GLProgram %s: %s shader does not compile: %s", name.c_str(), what, log.c_str());
    else if (!log.empty())
        ZE_LOG("GLProgram %s: %s shader log: %s", name.c_str(), what, log.c_str());
    return shader;
}

} // namespace

GLProgram* GLProgram::createWithSources(const std::string& name, const std::string& vs, const std::string& fs) {
    if (!gl::contextAlive()) {
        ZE_ERROR("GLProgram %s: no GL context", name.c_str());
        return nullptr;
    }
    auto* p = new GLProgram();
    p->build(name, vs, fs);
    p->autorelease();
    return p;
}

bool GLProgram::build(const std::string& name, const std::string& vs, const std::string& fs) {
    name_ = name;
    // Remembers which context the name belongs to, for the destructor.
    generation_ = gl::contextGeneration();
    GLuint v = compile(GL_VERTEX_SHADER, vs, name);
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, name);
    program_ = glCreateProgram();
    glAttachShader(program_, v);
    glAttachShader(program_, f);
    // Bindings take effect at link time only, so these calls must stay ahead of glLinkProgram.
    glBindAttribLocation(program_, kAttribPosition, kAttribNamePosition);
    glBindAttribLocation(program_, kAttribColor, kAttribNameColor);
    glBindAttribLocation(program_, kAttribTexCoord, kAttribNameTexCoord);
    glLinkProgram(program_);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    std::string log = infoLog(program_, true);
    if (!ok)
        ZE_ERROR("GLProgram %s: does not link: %s", name.c_str(), log.c_str());
    else if (!log.empty())
        ZE_LOG("GLProgram %s: link log: %s", name.c_str(), log.c_str());
    // The linked program no longer needs its shaders. Once detached, they are freed by the delete
    // calls at once instead of living as long as the program.
    glDetachShader(program_, v);
    glDetachShader(program_, f);
    glDeleteShader(v);
    glDeleteShader(f);
    // Must be set before the lookups, as getUniformLocation() answers -1 for an unlinked program.
    linked_ = ok != 0;
    if (linked_) {
        uProjection_ = getUniformLocation(kUniformProjection);
        uMVP_ = getUniformLocation(kUniformMVP);
        uTexture_ = getUniformLocation(kUniformTexture);
        uAlphaThreshold_ = getUniformLocation(kUniformAlphaThreshold);
        if (uTexture_ >= 0) {
            // The sampler is set once, since uniform values stay with the program; it has to be
            // current for that.
            glState().useProgram(program_);
            glUniform1i(uTexture_, 0);
        }
    }
    gl::checkError("GLProgram::build");
    return linked_;
}

GLProgram::~GLProgram() {
    // After a context loss the name is void, and in a new context the same number may belong to
    // another program, so it is deleted only in the context that made it.
    if (program_ && gl::contextAlive() && generation_ == gl::contextGeneration()) {
        glState().forgetProgram(program_);
        glDeleteProgram(program_);
    }
}

// Absent names are cached as -1 too, so they cost one GL query. The setters skip negative
// locations, so the result can be passed on unchecked.
GLint GLProgram::getUniformLocation(const std::string& name) {
    if (!linked_) return -1;
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(program_, name.c_str());
    locations_.emplace(name, loc);
    return loc;
}

void GLProgram::use() { glState().useProgram(linked_ ? program_ : 0); }

// The serial stands for the matrix: an equal serial means no upload, whatever the matrix holds, so
// it must change with the contents. The stored serial starts at 0, so a first call needs another
// value to upload. The program must already be current.
void GLProgram::setProjection(const Mat4& projection, unsigned serial) {
    if (!linked_ || uProjection_ < 0 || serial == projectionSerial_) return;
    projectionSerial_ = serial;
    glUniformMatrix4fv(uProjection_, 1, GL_FALSE, projection.m);
}

void GLProgram::setUniform(GLint location, int v) {
    if (location >= 0) glUniform1i(location, v);
}
void GLProgram::setUniform(GLint location, float v) {
    if (location >= 0) glUniform1f(location, v);
}
void GLProgram::setUniform(GLint location, const Vec2& v) {
    if (location >= 0) glUniform2f(location, v.x, v.y);
}
void GLProgram::setUniform(GLint location, const Vec3& v) {
    if (location >= 0) glUniform3f(location, v.x, v.y, v.z);
}
void GLProgram::setUniform(GLint location, const Vec4& v) {
    if (location >= 0) glUniform4f(location, v.x, v.y, v.z, v.w);
}
void GLProgram::setUniform(GLint location, const Mat4& m) {
    if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, m.m);
}

} // namespace ze
