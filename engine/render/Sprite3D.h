#pragma once
// A 3D model node: the meshes of a model file with one texture, drawn with the
// depth test in a custom command at the node's global z. The node's transform
// and the current pass's projection place it, so under the default camera it
// lines up with the 2D scene. Boxes are per mesh and merged over the visible
// meshes. The model format carries no skeletal animations.

#include <string>
#include <vector>

#include "engine/render/Geometry3D.h"
#include "engine/render/Mesh3D.h"
#include "engine/scene/Node.h"

namespace ze {

class Texture2D;

class Sprite3D : public Node {
public:
    // Null with a log line when the model (or its texture) does not load.
    static Sprite3D* create(const std::string& modelFile);
    virtual bool initWithFile(const std::string& modelFile);

    // Replaces the model's texture; false (nothing changed) when the file does not load.
    bool setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }

    size_t getMeshCount() const { return meshes_.size(); }
    Mesh3D* getMeshByIndex(size_t index) const;
    // The first mesh of that name, or null.
    Mesh3D* getMeshByName(const std::string& name) const;
    // The merged boxes of the visible meshes in the node's space (empty when none is visible).
    AABB getAABB() const;
    // The box's x and y extent through the node-to-parent transform.
    Rect getBoundingBox() const override;

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Sprite3D();
    ~Sprite3D() override;

private:
    void drawMeshes(const Mat4& transform);

    std::vector<RefPtr<Mesh3D>> meshes_;
    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace ze
