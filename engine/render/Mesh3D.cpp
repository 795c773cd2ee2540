/*
 * Reads Wavefront OBJ text into meshes of plain triangle lists, plus the path of one texture.
 * Positions and texture coordinates gather in lists for the whole text, face corners look them up
 * by index, and the resulting triangles collect until the next object or group line closes the
 * mesh. Errors are logged and leave the output empty, so a caller gets a whole model or none.
 */
#include "engine/render/Mesh3D.h"

#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace ze {

Mesh3D* Mesh3D::create(const std::string& name, std::vector<MeshVertex> vertices) {
    auto* mesh = new Mesh3D();
    mesh->name_ = name;
    mesh->vertices_ = std::move(vertices);
    // The bounds are built here from the vertices the mesh is given; a mesh without vertices adds
    // no point to them.
    for (const MeshVertex& v : mesh->vertices_) mesh->aabb_.addPoint(v.position);
    mesh->autorelease();
    return mesh;
}

namespace {

// Reads up to count numbers and succeeds if the line ends after at least the required ones; slots
// not reached keep the caller's values. A word that is not wholly a number fails, even in an
// optional place.
bool parseFloats(std::istringstream& in, float* out, int count, int required) {
    for (int i = 0; i < count; ++i) {
        std::string word;
        if (!(in >> word)) return i >= required;
        char* end = nullptr;
        out[i] = std::strtof(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0') return false;
    }
    return true;
}

// "i", "i/t", "i/t/n", "i//n" -> position and texture index (0-based, -1 for none).
bool parseCorner(const std::string& word, size_t positions, size_t texCoords, long& p, long& t) {
    // Indices count from 1, and negative ones count back from the latest entry. With 4 entries so
    // far, "1" gives 0 and "-1" gives 3, while "0", "5" and "-5" are refused. An empty string
    // gives -1, meaning none.
    auto index = [](const std::string& s, size_t count, long& out) {
        if (s.empty()) {
            out = -1;
            return true;
        }
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 10);
        if (end == s.c_str() || *end != '\0' || v == 0) return false;
        out = v > 0 ? v - 1 : static_cast<long>(count) + v;
        return out >= 0 && static_cast<size_t>(out) < count;
    };
    const size_t slash = word.find('/');
    const std::string ps = word.substr(0, slash);
    std::string ts;
    if (slash != std::string::npos) {
        const size_t second = word.find('/', slash + 1);
        // The texture part ends at the second slash if there is one, so "3//7" leaves it empty.
        // The normal index after that slash is neither used nor checked.
        ts = word.substr(slash + 1, second == std::string::npos ? std::string::npos : second - slash - 1);
    }
    if (ps.empty() || !index(ps, positions, p)) return false;
    return index(ts, texCoords, t);
}

// Keeps the trailing slash so that a file name can be appended directly: "a/b.obj" gives "a/", and
// a bare name gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The first map_Kd of a material file, relative to the model's folder.
bool readMaterialTexture(const std::string& folder, const std::string& name, const std::string& where,
                         std::string& texture) {
    const std::string path = folder + name;
    std::string text;
    if (!FileUtils::getInstance()->readFile(path, text)) {
        ZE_ERROR("Model3D: %s: material file \"%s\" is missing", where.c_str(), path.c_str());
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string key, file;
        if ((in >> key) && key == "map_Kd" && (in >> file)) {
            texture = folder + file;
            return true;
        }
    }
    // A material file without a texture is not an error; the texture path is left as it was.
    return true;
}

} // namespace

bool parseObjModel(const std::string& text, const std::string& folder, const std::string& where, ModelData& out) {
    out = ModelData();
    std::vector<Vec3> positions;
    std::vector<Tex2F> texCoords;
    std::string meshName = "default";
    std::vector<MeshVertex> current;
    // Closes the mesh being gathered. A group without faces produces none, and the clear gives the
    // moved-from vector a known state for the next group.
    auto finishMesh = [&] {
        if (!current.empty()) out.meshes.emplace_back(Mesh3D::create(meshName, std::move(current)));
        current.clear();
    };
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    auto bad = [&](const char* what) {
        ZE_ERROR("Model3D: %s:%d: %s", where.c_str(), lineNumber, what);
        // Meshes finished before the bad line are dropped too.
        out = ModelData();
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::string key;
        if (!(in >> key) || key[0] == '#') continue;
        if (key == "v") {
            float v[3];
            if (!parseFloats(in, v, 3, 3)) return bad("a position needs three numbers");
            positions.emplace_back(v[0], v[1], v[2]);
        } else if (key == "vt") {
            float v[2] = {0, 0};
            if (!parseFloats(in, v, 2, 1)) return bad("a texture coordinate needs one or two numbers");
            // The vertical coordinate is flipped, 0.25 becoming 0.75. When the line gives only the
            // first number, the second counts as 0 and is stored as 1.
            texCoords.emplace_back(v[0], 1.0f - v[1]);
        } else if (key == "f") {
            std::vector<MeshVertex> corners;
            std::string word;
            while (in >> word) {
                long p, t;
                // The counts are those read so far, so a face can refer only to entries that stand
                // above it.
                if (!parseCorner(word, positions.size(), texCoords.size(), p, t))
                    return bad("a face corner names no position or texture coordinate");
                MeshVertex v;
                v.position = positions[static_cast<size_t>(p)];
                if (t >= 0) v.texCoord = texCoords[static_cast<size_t>(t)];
                corners.push_back(v);
            }
            if (corners.size() < 3) return bad("a face needs three corners");
            // Splits the face into a fan around its first corner: corners 0 1 2 3 become the
            // triangles 0 1 2 and 0 2 3. Vertices are repeated, not shared, so a mesh's vertex
            // count is a multiple of three.
            for (size_t i = 1; i + 1 < corners.size(); ++i) {
                current.push_back(corners[0]);
                current.push_back(corners[i]);
                current.push_back(corners[i + 1]);
            }
        } else if (key == "o" || key == "g") {
            // Faces up to here belong to the previous name, so that mesh is closed before the name
            // changes. The position and texture lists stay, since indices run on across groups.
            finishMesh();
            std::string name;
            meshName = (in >> name) ? name : "default";
        } else if (key == "mtllib") {
            std::string name;
            if (!(in >> name)) return bad("mtllib names no file");
            // The first texture found wins, and later material files are then not even opened. A
            // missing file has already been logged by the reader, so this path clears the output
            // without calling bad().
            if (out.texturePath.empty() && !readMaterialTexture(folder, name, where, out.texturePath)) {
                out = ModelData();
                return false;
            }
        }
        // vn, s, usemtl and the rest are read past.
    }
    // No group line follows the last faces, so their mesh is closed here.
    finishMesh();
    return true;
}

bool loadObjModel(const std::string& file, ModelData& out) {
    out = ModelData();
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    std::string text;
    if (path.empty() || !FileUtils::getInstance()->readFile(path, text)) {
        ZE_ERROR("Model3D: model file \"%s\" is missing", file.c_str());
        return false;
    }
    // The folder comes from the resolved path, so material files are looked for beside the model;
    // log lines use the name the caller gave.
    return parseObjModel(text, folderOf(path), file, out);
}

} // namespace ze
