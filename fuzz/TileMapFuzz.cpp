// Tile maps (".tmx"): the map read with its tile-set image (from the scratch
// folder), queried and drawn.
#include <cstdint>

#include "engine/render/TMXTiledMap.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::startEngine();
    const std::string path = zf::writeScratch("fuzz.tmx", data, size);
    ze::TMXTiledMap* map = ze::TMXTiledMap::create(path);
    if (map) {
        for (ze::Node* child : map->getChildren()) {
            auto* layer = dynamic_cast<ze::TMXLayer*>(child);
            if (!layer) continue;
            const ze::Size& s = layer->getLayerSize();
            for (float x : {-1.0f, 0.0f, s.width - 1, s.width})
                for (float y : {-1.0f, 0.0f, s.height - 1, s.height}) (void)layer->getTileGIDAt(ze::Vec2(x, y));
        }
        zf::showFrames(map, 1);
    }
    zf::endFrame();
    return 0;
}
