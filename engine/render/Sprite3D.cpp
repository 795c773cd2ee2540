/*
 * Loads a model into meshes and a texture, and draws them with direct GL calls when the renderer
 * reaches the node's custom command. draw only queues that command; drawMeshes later sets the
 * program, blend and vertex state and issues one draw call per visible mesh. The texture decides
 * the path: with one, texture coordinates are fed to the textured program, without one the
 * position and colour program is used. The box queries merge the same visible meshes on demand and
 * cache nothing.
 */
#include "engine/render/Sprite3D.h"

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace ze {

Sprite3D::Sprite3D() = default;
Sprite3D::~Sprite3D() = default;

Sprite3D* Sprite3D::create(const std::string& modelFile) {
    auto* sprite = new Sprite3D();
    if (!sprite->initWithFile(modelFile)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool Sprite3D::initWithFile(const std::string& modelFile) {
    if (!Node::init()) return false;
    // Model and texture are loaded into locals first, so a failure leaves the meshes and texture
    // of the sprite unchanged.
    ModelData data;
    if (!loadObjModel(modelFile, data)) return false;
    RefPtr<Texture2D> texture;
    if (!data.texturePath.empty()) {
        texture = TextureCache::getInstance()->addImage(data.texturePath);
        if (!texture) {
            ZE_ERROR("Sprite3D: the texture of \"%s\" does not load", modelFile.c_str());
            return false;
        }
    }
    meshes_ = std::move(data.meshes);
    // May pass null: a model that names no texture is drawn in plain colour.
    setTexture(texture.get());
    return true;
}

bool Sprite3D::setTexture(const std::string& file) {
    Texture2D* texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!texture) {
        ZE_ERROR("Sprite3D: texture \"%s\" does not load", file.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

void Sprite3D::setTexture(Texture2D* texture) {
    texture_ = texture;
    // Resets a blend function set earlier, so a custom one belongs after the texture.
    blend_ = texture ? texture->getDefaultBlendFunc() : BlendFunc::ALPHA_PREMULTIPLIED;
}

Mesh3D* Sprite3D::getMeshByIndex(size_t index) const { return index < meshes_.size() ? meshes_[index].get() : nullptr; }

Mesh3D* Sprite3D::getMeshByName(const std::string& name) const {
    for (const auto& m : meshes_)
        if (m->getName() == name) return m.get();
    return nullptr;
}

AABB Sprite3D::getAABB() const {
    AABB box;
    for (const auto& m : meshes_)
        if (m->isVisible()) box.merge(m->getAABB());
    return box;
}

Rect Sprite3D::getBoundingBox() const {
    const AABB box = getAABB().transformed(getNodeToParentTransform());
    // An empty box has no usable corners, so a zero rectangle is returned instead.
    if (box.isEmpty()) return Rect();
    return Rect(box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y);
}

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || meshes_.empty()) return;
    // The command runs after draw has returned, so it holds a reference that keeps the sprite
    // alive and its own copy of the transform. Mesh visibility, texture and colour are read only
    // when it runs.
    RefPtr<Sprite3D> self(this);
    const Mat4 t = transform;
    renderer->addCustomCommand(getGlobalZOrder(), [self, t] { self->drawMeshes(t); });
}

void Sprite3D::drawMeshes(const Mat4& transform) {
    Renderer* renderer = Renderer::getInstance();
    GLProgram* program =
        ProgramCache::getInstance()->getProgram(texture_ ? programs::kSpriteMVP : programs::kPositionColorMVP);
    if (!program) return;
    program->use();
    program->setUniform(program->getMVPLocation(), renderer->getCurrentTarget().projection * transform);
    if (texture_) glState().bindTexture(0, texture_->getName());
    glState().setBlendFunc(blend_);
    // With vertex array 0 and no array buffer bound, the attribute pointers below are addresses in
    // the meshes' own memory, so the vertices must stay put until glDrawArrays returns.
    glState().bindVertexArray(0);
    glState().bindArrayBuffer(0);
    glState().enableVertexAttribs(texture_ ? (1u << GLProgram::kAttribPosition) | (1u << GLProgram::kAttribTexCoord)
                                           : (1u << GLProgram::kAttribPosition));
    // One colour for the whole model: the displayed colour and opacity, premultiplied.
    const float a = getDisplayedOpacity() / 255.0f;
    const Color3B& c = getDisplayedColor();
    // The colour array is not enabled, so this constant serves every vertex. White at opacity 51
    // gives a = 0.2 and (0.2, 0.2, 0.2, 0.2).
    glVertexAttrib4f(GLProgram::kAttribColor, c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a);
    glEnable(GL_DEPTH_TEST);
    uint32_t vertices = 0, calls = 0;
    for (const auto& mesh : meshes_) {
        if (!mesh->isVisible() || mesh->getVertices().empty()) continue;
        const MeshVertex* v = mesh->getVertices().data();
        // The stride is the whole MeshVertex because positions and texture coordinates are
        // interleaved.
        glVertexAttribPointer(GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), &v->position);
        if (texture_)
            glVertexAttribPointer(GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), &v->texCoord);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh->getVertices().size()));
        vertices += static_cast<uint32_t>(mesh->getVertices().size());
        ++calls;
    }
    // Switched off again so that later draws are not depth tested by accident.
    glDisable(GL_DEPTH_TEST);
    renderer->addStats(calls, vertices);
}

} // namespace ze
