#pragma once
// Orthogonal tile maps from ".tmx" files: tilesets with one image each (first
// gid, tile size, spacing, margin; inline or in a ".tsx" file), tile layers
// with CSV, XML or base64 data (optionally zlib or gzip compressed), drawn as
// quads. Content size = map size x tile size; layers by name.

#include <string>
#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace ze {

class Texture2D;

struct TMXTileset {
    std::string name;
    uint32_t firstGid = 1;
    Size tileSize;
    int spacing = 0, margin = 0;
    RefPtr<Texture2D> texture;
};

class TMXLayer : public Node {
public:
    const std::string& getLayerName() const { return name_; }
    // Layer size in tiles.
    const Size& getLayerSize() const { return size_; }
    // The gid at a tile coordinate (column, row from the top), flip bits cleared;
    // 0 outside or empty.
    uint32_t getTileGIDAt(const Vec2& tile) const;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    TMXLayer();
    ~TMXLayer() override;

protected:
    void updateColor() override;

private:
    friend class TMXTiledMap;
    std::string name_;
    Size size_;
    std::vector<uint32_t> gids_;
    // Quads by tileset texture.
    std::vector<std::pair<RefPtr<Texture2D>, std::vector<V3F_C4B_T2F_Quad>>> quads_;
    uint8_t layerOpacity_ = 255;
};

class TMXTiledMap : public Node {
public:
    // Null with a log line when the file does not read or is not an
    // orthogonal map this reader understands.
    static TMXTiledMap* create(const std::string& tmxFile);
    virtual bool initWithFile(const std::string& tmxFile);

    TMXLayer* getLayer(const std::string& name) const;
    // In tiles and in points.
    const Size& getMapSize() const { return mapSize_; }
    const Size& getTileSize() const { return tileSize_; }
    const std::vector<TMXTileset>& getTilesets() const { return tilesets_; }

    TMXTiledMap();
    ~TMXTiledMap() override;

private:
    Size mapSize_, tileSize_;
    std::vector<TMXTileset> tilesets_;
    std::vector<TMXLayer*> layers_;  // children
};

} // namespace ze
