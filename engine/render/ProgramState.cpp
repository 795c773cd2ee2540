/*
 * Keeps named uniform values for one GL program and writes them to GL when drawing. The setters go
 * through edit(), which finds or adds an entry by name and hands back a reference to fill in. A
 * ProgramState holds its UniformSet through two pointers, one writable and one const, and readers
 * are given the const one. Whoever copies that pointer keeps its values, because the next edit
 * moves the state to a fresh copy.
 */
#include "engine/render/ProgramState.h"

#include <cstring>

#include "engine/render/GLStateCache.h"

namespace ze {

// Compares entries position by position, so the same values added in a different order count as
// different. Textures match by pointer and unit, not by content.
bool UniformSet::equals(const UniformSet& o) const {
    if (entries_.size() != o.entries_.size()) return false;
    for (size_t k = 0; k < entries_.size(); ++k) {
        const Entry& a = entries_[k];
        const Entry& b = o.entries_[k];
        if (a.location != b.location || a.type != b.type) return false;
        switch (a.type) {
        case Type::Int:
            if (a.i != b.i) return false;
            break;
        case Type::Texture:
            if (a.texture.get() != b.texture.get() || a.unit != b.unit) return false;
            break;
        default:
            // Covers sixteen floats whatever the type uses. An entry that went from Vec4 to Float
            // still holds its old f[1] to f[3], so sets that draw alike can compare unequal; 0.0
            // and -0.0 differ too.
            if (std::memcmp(a.f, b.f, sizeof(a.f)) != 0) return false;
        }
    }
    return true;
}

// The location is looked up once, when the name is first added. The reference is good until the
// next entry is added, so callers write through it at once.
UniformSet::Entry& UniformSet::entry(GLProgram* program, const std::string& name, Type type) {
    for (Entry& e : entries_)
        if (e.name == name) {
            e.type = type;
            return e;
        }
    Entry e;
    e.name = name;
    e.location = program ? program->getUniformLocation(name) : -1;
    e.type = type;
    entries_.push_back(std::move(e));
    return entries_.back();
}

void UniformSet::apply(GLProgram* program) const {
    for (const Entry& e : entries_) {
        // GL answers -1 for a name that is no active uniform; skipping it also leaves the texture
        // unit alone.
        if (e.location < 0) continue;
        switch (e.type) {
        case Type::Int: glUniform1i(e.location, e.i); break;
        case Type::Float: glUniform1f(e.location, e.f[0]); break;
        case Type::Vec2: glUniform2f(e.location, e.f[0], e.f[1]); break;
        case Type::Vec3: glUniform3f(e.location, e.f[0], e.f[1], e.f[2]); break;
        case Type::Vec4: glUniform4f(e.location, e.f[0], e.f[1], e.f[2], e.f[3]); break;
        case Type::Mat4: glUniformMatrix4fv(e.location, 1, GL_FALSE, e.f); break;
        case Type::Texture:
            glState().bindTexture(e.unit, e.texture ? e.texture->getName() : 0);
            glUniform1i(e.location, static_cast<GLint>(e.unit));
            break;
        }
    }
}

ProgramState* ProgramState::create(GLProgram* program) { return createObject<ProgramState>(program); }

bool ProgramState::init(GLProgram* program) {
    if (!program) return false;
    program_ = program;
    uniforms_ = std::make_shared<UniformSet>();
    frozen_ = uniforms_;
    return true;
}

UniformSet::Entry& ProgramState::edit(const std::string& name, UniformSet::Type type) {
    // Copy on write: queued commands keep the values they were queued with.
    if (uniforms_.use_count() > 2) {
        // uniforms_ and frozen_ make two owners, so a third means someone else shares the set.
        // Both pointers must move to the copy, which brings the count back to 2 and lets later
        // edits write in place.
        uniforms_ = std::make_shared<UniformSet>(*uniforms_);
        frozen_ = uniforms_;
    }
    return uniforms_->entry(program_.get(), name, type);
}

void ProgramState::setUniformInt(const std::string& name, int v) { edit(name, UniformSet::Type::Int).i = v; }

void ProgramState::setUniformFloat(const std::string& name, float v) {
    edit(name, UniformSet::Type::Float).f[0] = v;
}

void ProgramState::setUniformVec2(const std::string& name, const Vec2& v) {
    auto& e = edit(name, UniformSet::Type::Vec2);
    e.f[0] = v.x;
    e.f[1] = v.y;
}

void ProgramState::setUniformVec3(const std::string& name, const Vec3& v) {
    auto& e = edit(name, UniformSet::Type::Vec3);
    e.f[0] = v.x;
    e.f[1] = v.y;
    e.f[2] = v.z;
}

void ProgramState::setUniformVec4(const std::string& name, const Vec4& v) {
    auto& e = edit(name, UniformSet::Type::Vec4);
    e.f[0] = v.x;
    e.f[1] = v.y;
    e.f[2] = v.z;
    e.f[3] = v.w;
}

void ProgramState::setUniformMat4(const std::string& name, const Mat4& m) {
    std::memcpy(edit(name, UniformSet::Type::Mat4).f, m.m, sizeof(m.m));
}

void ProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    auto& e = edit(name, UniformSet::Type::Texture);
    e.texture = texture;
    // Unit 0 marks an entry without a unit yet; replacing the texture under the same name keeps
    // its unit. With textures on units 1 and 2, a new one gets 3.
    if (e.unit == 0) {
        unsigned used = 0;
        for (const auto& other : uniforms_->entries())
            if (other.type == UniformSet::Type::Texture && other.unit > used) used = other.unit;
        e.unit = used + 1;
    }
}

} // namespace ze
