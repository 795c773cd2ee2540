#pragma once
// 3D meshes and the small model format they are read from.
//
// The model format is Wavefront OBJ text: "v x y z" positions, "vt u v"
// texture coordinates (v up from the image's bottom row), "f" faces of three or
// more corners ("i", "i/t", "i/t/n" or "i//n", 1-based, negative counting back
// from the latest), "o" and "g" each starting a new mesh, and "mtllib" naming a
// material file whose first "map_Kd" is the model's one texture (relative to
// the model's folder). Normals, smoothing groups and other material values are
// read past. There is no skeletal-animation data in this format.

#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/Geometry3D.h"
#include "engine/render/RenderTypes.h"

namespace ze {

struct MeshVertex {
    Vec3 position;
    Tex2F texCoord;  // GL texture coordinate (t = 0 is the image's top row)
};

// Triangles, three vertices each, with a visibility flag and a bounding box.
class Mesh3D : public Ref {
public:
    static Mesh3D* create(const std::string& name, std::vector<MeshVertex> vertices);

    const std::string& getName() const { return name_; }
    const std::vector<MeshVertex>& getVertices() const { return vertices_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    const AABB& getAABB() const { return aabb_; }

    Mesh3D() = default;

private:
    std::string name_;
    std::vector<MeshVertex> vertices_;
    bool visible_ = true;
    AABB aabb_;
};

struct ModelData {
    std::vector<RefPtr<Mesh3D>> meshes;
    // The material's texture, as a path next to the model; empty when none.
    std::string texturePath;
};

// Reads a model file (through the search paths). False with a log line when the
// file or its material file is missing or a line does not parse.
bool loadObjModel(const std::string& file, ModelData& out);
// Parses model text; folder is where a material file is looked for ("" = the
// search paths).
bool parseObjModel(const std::string& text, const std::string& folder, const std::string& where, ModelData& out);

} // namespace ze
