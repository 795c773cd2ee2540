#pragma once
// A program with uniform values by name, applied when the renderer draws with
// it. Values given to a node's program state at queue time are the ones drawn:
// queued commands keep a snapshot, so changing a value afterwards affects later
// commands only. Texture uniforms take units from 1 up (unit 0 is the drawn
// texture). Render thread.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Texture2D.h"

namespace ze {

class UniformSet {
public:
    enum class Type { Int, Float, Vec2, Vec3, Vec4, Mat4, Texture };
    struct Entry {
        std::string name;
        GLint location = -1;
        Type type = Type::Float;
        int i = 0;
        float f[16] = {};
        RefPtr<Texture2D> texture;
        unsigned unit = 0;
    };

    bool empty() const { return entries_.empty(); }
    bool equals(const UniformSet& other) const;
    // Sets every value on the current program (the program must be in use).
    void apply(GLProgram* program) const;
    const std::vector<Entry>& entries() const { return entries_; }
    Entry& entry(GLProgram* program, const std::string& name, Type type);

private:
    std::vector<Entry> entries_;
};

class ProgramState : public Ref {
public:
    static ProgramState* create(GLProgram* program);
    bool init(GLProgram* program);

    GLProgram* getProgram() const { return program_.get(); }

    void setUniformInt(const std::string& name, int v);
    void setUniformFloat(const std::string& name, float v);
    void setUniformVec2(const std::string& name, const Vec2& v);
    void setUniformVec3(const std::string& name, const Vec3& v);
    void setUniformVec4(const std::string& name, const Vec4& v);
    void setUniformMat4(const std::string& name, const Mat4& m);
    void setUniformTexture(const std::string& name, Texture2D* texture);

    // The values as they are now (shared with queued commands).
    const std::shared_ptr<const UniformSet>& getUniforms() const { return frozen_; }

private:
    UniformSet::Entry& edit(const std::string& name, UniformSet::Type type);
    RefPtr<GLProgram> program_;
    std::shared_ptr<UniformSet> uniforms_;
    std::shared_ptr<const UniformSet> frozen_;
};

} // namespace ze
