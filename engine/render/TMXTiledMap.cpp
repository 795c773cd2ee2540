/*
 * Loads a tile map in one pass and turns its tiles into ready quads, so drawing only hands stored
 * arrays to the renderer. Tilesets are read before layers, because each tile number is resolved
 * against the full tileset list. A layer keeps its raw tile numbers for lookups and its quads
 * grouped by texture; the quads start without a real colour, and updateColor fills it in once they
 * exist. Any unreadable tileset or layer makes the whole load fail, and create then releases the
 * partly built map.
 */
#include "engine/render/TMXTiledMap.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/data/Base64.h"
#include "engine/data/FileUtils.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace ze {
namespace {

constexpr uint32_t kFlipH = 0x80000000u, kFlipV = 0x40000000u, kFlipD = 0x20000000u;
// The top three bits of a stored number are flip flags and the low 29 are the gid: 0x80000005 is
// gid 5 flipped horizontally.
constexpr uint32_t kGidMask = ~(kFlipH | kFlipV | kFlipD);

// The join is purely textual: "maps" and "../img/a.png" give "maps/../img/a.png".
std::string joinPath(const std::string& dir, const std::string& file) {
    if (file.empty() || FileUtils::isAbsolutePath(file) || dir.empty()) return file;
    return dir + "/" + file;
}

// dir is the directory of the file that holds this element, since the image path is relative to
// it. firstGid is passed in because for an external tileset it stands in the map, not in the
// tileset file.
bool parseTileset(const tinyxml2::XMLElement* e, const std::string& dir, uint32_t firstGid, TMXTileset& out,
                  const std::string& source) {
    out.firstGid = firstGid;
    const char* name = e->Attribute("name");
    out.name = name ? name : "";
    out.tileSize = Size(e->FloatAttribute("tilewidth"), e->FloatAttribute("tileheight"));
    out.spacing = e->IntAttribute("spacing");
    out.margin = e->IntAttribute("margin");
    const tinyxml2::XMLElement* image = e->FirstChildElement("image");
    const char* src = image ? image->Attribute("source") : nullptr;
    if (!src || out.tileSize.width <= 0 || out.tileSize.height <= 0) {
        ZE_ERROR("TMXTiledMap: \"%s\": a tileset without an image or a tile size", source.c_str());
        return false;
    }
    out.texture = TextureCache::getInstance()->addImage(joinPath(dir, src));
    if (!out.texture) {
        ZE_ERROR("TMXTiledMap: \"%s\": tileset image \"%s\" cannot be loaded", source.c_str(), src);
        return false;
    }
    return true;
}

// Succeeds only when exactly count numbers were read. Both the quad loop and getTileGIDAt index
// gids_ by row * width + column and depend on this. The flip bits are left in the numbers.
bool parseData(const tinyxml2::XMLElement* data, size_t count, std::vector<uint32_t>& gids) {
    const char* encoding = data->Attribute("encoding");
    const char* compression = data->Attribute("compression");
    gids.clear();
    if (!encoding) {
        // A tile element without a gid attribute yields 0, an empty cell, and so still counts
        // towards the total.
        for (const tinyxml2::XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile"))
            gids.push_back(t->UnsignedAttribute("gid"));
    } else if (std::strcmp(encoding, "csv") == 0) {
        const char* p = data->GetText();
        // Runs of commas and white space act as one separator, so line breaks and a trailing comma
        // do no harm. An element without text gives a null pointer, no numbers, and then fails the
        // count check.
        while (p && *p) {
            while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ',') ++p;
            if (!*p) break;
            char* end = nullptr;
            unsigned long v = std::strtoul(p, &end, 10);
            // When strtoul consumes nothing, p would never advance, so stopping here also prevents
            // an endless loop.
            if (end == p) return false;
            gids.push_back(static_cast<uint32_t>(v));
            p = end;
        }
    } else if (std::strcmp(encoding, "base64") == 0) {
        std::string packed, bytes;
        if (!decodeBase64(data->GetText() ? data->GetText() : "", packed)) return false;
        // Both compressions go through the same inflate call; any other compression name is
        // refused rather than read as raw bytes.
        if (compression && (std::strcmp(compression, "zlib") == 0 || std::strcmp(compression, "gzip") == 0)) {
            if (!inflateData(packed, bytes)) return false;
        } else if (compression) {
            return false;
        } else {
            bytes = packed;
        }
        if (bytes.size() % 4 != 0) return false;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i);
            // Numbers are stored low byte first and put together by hand, so the host's byte order
            // does not matter: 05 00 00 80 gives 0x80000005. The top byte is widened to unsigned
            // before the shift because 0x80 << 24 does not fit a signed int.
            gids.push_back(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
        }
    } else {
        return false;
    }
    return gids.size() == count;
}

} // namespace

// --- Layer -------------------------------------------------------------------------

namespace {
// The largest layer read: 65,536 tiles a side, 4,194,304 tiles in all.
constexpr float kMaxLayerSide = 65536.0f;
// This limit is needed besides the side limit, as two sides of 65,536 would make over four billion
// tiles. A layer of full width may have at most 64 rows.
constexpr double kMaxLayerTiles = 4194304.0;
} // namespace

TMXLayer::TMXLayer() = default;
TMXLayer::~TMXLayer() = default;

// Fractions are cut off, so (2.9, 0) reads column 2. The range check covers a layer that was never
// loaded too: its size is 0 x 0 and every coordinate returns 0.
uint32_t TMXLayer::getTileGIDAt(const Vec2& tile) const {
    int col = static_cast<int>(tile.x), row = static_cast<int>(tile.y);
    int w = static_cast<int>(size_.width), h = static_cast<int>(size_.height);
    if (col < 0 || row < 0 || col >= w || row >= h) return 0;
    return gids_[static_cast<size_t>(row) * w + col] & kGidMask;
}

void TMXLayer::updateColor() {
    // The node's opacity and the layer's own one from the file multiply as bytes: 128 and 128 give
    // 128 * 128 / 255 = 64.
    uint8_t opacity = static_cast<uint8_t>(getDisplayedOpacity() * layerOpacity_ / 255);
    // The colour is premultiplied to match the blend function that draw passes.
    Color4B c = premultipliedColor(getDisplayedColor(), opacity);
    for (auto& set : quads_)
        for (auto& q : set.second) q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = c;
}

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    GLProgram* program = ProgramCache::getInstance()->getProgram(programs::kSprite);
    // One call per texture, in the order in which the textures first appeared in the layer. Tiles
    // of different textures are therefore not submitted in row order.
    for (const auto& set : quads_)
        if (!set.second.empty())
            renderer->addQuads(getGlobalZOrder(), set.first.get(), program, nullptr, BlendFunc::ALPHA_PREMULTIPLIED,
                               set.second.data(), set.second.size(), &transform);
}

// --- Map ---------------------------------------------------------------------------

TMXTiledMap::TMXTiledMap() = default;
TMXTiledMap::~TMXTiledMap() = default;

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    auto* m = new TMXTiledMap();
    if (m->initWithFile(tmxFile)) {
        m->autorelease();
        return m;
    }
    // Releasing drops the only reference, which also frees the tilesets and layers read before the
    // failure.
    m->release();
    return nullptr;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    // With duplicate names the first layer in file order wins. The result is owned by the map as
    // its child.
    for (TMXLayer* l : layers_)
        if (l->getLayerName() == name) return l;
    return nullptr;
}

// Expects a fresh object: tilesets and layers are appended, and members are filled as parsing
// proceeds, so after a false result the map is only fit to be released.
bool TMXTiledMap::initWithFile(const std::string& tmxFile) {
    if (!Node::init()) return false;
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(tmxFile);
    std::string text;
    if (full.empty() || !fu->readFile(full, text)) {
        ZE_ERROR("TMXTiledMap: \"%s\" cannot be read", tmxFile.c_str());
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        ZE_ERROR("TMXTiledMap: \"%s\" is not well-formed XML", tmxFile.c_str());
        return false;
    }
    const tinyxml2::XMLElement* map = doc.FirstChildElement("map");
    if (!map) {
        ZE_ERROR("TMXTiledMap: \"%s\" has no map element", tmxFile.c_str());
        return false;
    }
    const char* orientation = map->Attribute("orientation");
    // A missing orientation attribute is taken as orthogonal.
    if (orientation && std::strcmp(orientation, "orthogonal") != 0) {
        ZE_ERROR("TMXTiledMap: \"%s\": only orthogonal maps are drawn (found \"%s\")", tmxFile.c_str(), orientation);
        return false;
    }
    mapSize_ = Size(map->FloatAttribute("width"), map->FloatAttribute("height"));
    tileSize_ = Size(map->FloatAttribute("tilewidth"), map->FloatAttribute("tileheight"));
    if (mapSize_.width <= 0 || mapSize_.height <= 0 || tileSize_.width <= 0 || tileSize_.height <= 0) {
        ZE_ERROR("TMXTiledMap: \"%s\": bad map or tile size", tmxFile.c_str());
        return false;
    }
    // Taken from the resolved path, so that relative tileset and image names are looked up next to
    // the map that was really opened.
    const std::string dir = FileUtils::directoryOf(full);
    for (const tinyxml2::XMLElement* ts = map->FirstChildElement("tileset"); ts;
         ts = ts->NextSiblingElement("tileset")) {
        TMXTileset set;
        uint32_t firstGid = ts->UnsignedAttribute("firstgid", 1);
        if (const char* source = ts->Attribute("source")) {
            std::string tsxPath = joinPath(dir, source), tsxText;
            tinyxml2::XMLDocument tsx;
            // The order matters: parsing needs the text that was read, and the element lookup
            // needs a parsed document.
            if (!fu->readFile(fu->fullPathForFilename(tsxPath), tsxText) ||
                tsx.Parse(tsxText.data(), tsxText.size()) != tinyxml2::XML_SUCCESS ||
                !tsx.FirstChildElement("tileset")) {
                ZE_ERROR("TMXTiledMap: \"%s\": tileset file \"%s\" cannot be read", tmxFile.c_str(), source);
                return false;
            }
            // Image paths in an external tileset start from that file's directory, not from the
            // map's.
            if (!parseTileset(tsx.FirstChildElement("tileset"), FileUtils::directoryOf(tsxPath), firstGid, set,
                              tmxFile))
                return false;
        } else if (!parseTileset(ts, dir, firstGid, set, tmxFile)) {
            return false;
        }
        tilesets_.push_back(set);
    }
    int z = 0;
    bool loggedDiagonal = false;
    for (const tinyxml2::XMLElement* le = map->FirstChildElement("layer"); le; le = le->NextSiblingElement("layer")) {
        auto* layer = new TMXLayer();
        layer->init();
        // Handed to the autorelease pool at once, so the early returns below need no cleanup;
        // addChild later takes the reference that keeps the layer.
        layer->autorelease();
        const char* name = le->Attribute("name");
        layer->name_ = name ? name : "";
        layer->size_ = Size(le->FloatAttribute("width", mapSize_.width), le->FloatAttribute("height", mapSize_.height));
        layer->layerOpacity_ = floatToByte(le->FloatAttribute("opacity", 1.0f));
        layer->setVisible(le->IntAttribute("visible", 1) != 0);
        // Sizes outside the int range (or NaN) would not convert; a layer of more
        // tiles than kMaxLayerTiles is refused before its data is read.
        const float lw = layer->size_.width, lh = layer->size_.height;
        // Written as a negated "all hold" test because every comparison with NaN is false, so NaN
        // ends up refused.
        if (!(lw >= 1 && lh >= 1 && lw <= kMaxLayerSide && lh <= kMaxLayerSide &&
              static_cast<double>(lw) * lh <= kMaxLayerTiles)) {
            ZE_ERROR("TMXTiledMap: \"%s\": layer \"%s\" has a bad size", tmxFile.c_str(), layer->name_.c_str());
            return false;
        }
        const int w = static_cast<int>(lw), h = static_cast<int>(lh);
        const tinyxml2::XMLElement* data = le->FirstChildElement("data");
        if (!data || !parseData(data, static_cast<size_t>(w) * h, layer->gids_)) {
            ZE_ERROR("TMXTiledMap: \"%s\": layer \"%s\" has unreadable tile data", tmxFile.c_str(),
                     layer->name_.c_str());
            return false;
        }
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                uint32_t raw = layer->gids_[static_cast<size_t>(row) * w + col];
                uint32_t gid = raw & kGidMask;
                if (gid == 0) continue;
                // The owner is the tileset with the largest first gid not above the tile's,
                // whatever their order in the file. With first gids 1 and 101, gid 105 belongs to
                // the second and becomes its tile 4. The pointer stays valid since tilesets_ no
                // longer grows.
                const TMXTileset* set = nullptr;
                for (const TMXTileset& t : tilesets_)
                    if (t.firstGid <= gid && (!set || t.firstGid > set->firstGid)) set = &t;
                if (!set) continue;
                if ((raw & kFlipD) && !loggedDiagonal) {
                    loggedDiagonal = true;
                    ZE_LOG("TMXTiledMap: \"%s\": diagonal tile flips are drawn unflipped", tmxFile.c_str());
                }
                float texW = static_cast<float>(set->texture->getPixelsWide());
                float texH = static_cast<float>(set->texture->getPixelsHigh());
                float tw = set->tileSize.width, th = set->tileSize.height;
                // A row of n tiles is 2 * margin + n * tw + (n - 1) * spacing wide, solved here
                // for n. Width 272 with 32 pixel tiles, spacing 2 and margin 1 gives (272 - 2 + 2)
                // / 34 = 8.
                int columns = static_cast<int>((texW - 2 * set->margin + set->spacing) / (tw + set->spacing));
                // Also guards the division and remainder by columns below.
                if (columns <= 0) continue;
                uint32_t id = gid - set->firstGid;
                // With those 8 columns, tile 10 is column 2 of row 1 and starts at pixel (1 + 2 *
                // 34, 1 + 34) = (69, 35).
                float tx = static_cast<float>(set->margin) + static_cast<float>(id % columns) * (tw + set->spacing);
                float ty = static_cast<float>(set->margin) + static_cast<float>(id / columns) * (th + set->spacing);
                float u0 = tx / texW, u1 = (tx + tw) / texW, v0 = ty / texH, v1 = (ty + th) / texH;
                // Flips swap texture coordinates only; the corners stay where they are.
                if (raw & kFlipH) std::swap(u0, u1);
                if (raw & kFlipV) std::swap(v0, v1);
                float x = static_cast<float>(col) * tileSize_.width;
                // File rows run down from the top while y runs up. With 10 rows of height 16, row
                // 0 lands at y = 144 and row 9 at 0.
                float y = static_cast<float>(h - 1 - row) * tileSize_.height;
                V3F_C4B_T2F_Quad q;
                // The quad takes the tileset's tile size, so a tile larger than the map's cell
                // extends right and up from the cell's lower left corner. The lower corners use
                // v1, because v grows downwards through the picture.
                q.bl = {Vec3(x, y, 0), Color4B(), Tex2F(u0, v1)};
                q.br = {Vec3(x + tw, y, 0), Color4B(), Tex2F(u1, v1)};
                q.tl = {Vec3(x, y + th, 0), Color4B(), Tex2F(u0, v0)};
                q.tr = {Vec3(x + tw, y + th, 0), Color4B(), Tex2F(u1, v0)};
                auto it = layer->quads_.begin();
                for (; it != layer->quads_.end(); ++it)
                    if (it->first.get() == set->texture.get()) break;
                if (it == layer->quads_.end()) {
                    layer->quads_.emplace_back(set->texture, std::vector<V3F_C4B_T2F_Quad>());
                    // emplace_back may move the array, so the iterator has to be taken again.
                    it = layer->quads_.end() - 1;
                }
                it->second.push_back(q);
            }
        }
        layer->setContentSize(Size(layer->size_.width * tileSize_.width, layer->size_.height * tileSize_.height));
        // Must come after the quads are complete, as they were built with placeholder colours.
        layer->updateColor();
        // The rising z order puts later layers of the file over earlier ones.
        addChild(layer, z++);
        layers_.push_back(layer);
    }
    setContentSize(Size(mapSize_.width * tileSize_.width, mapSize_.height * tileSize_.height));
    return true;
}

} // namespace ze
