// Atlas text, read off the render thread as a worker would: pages only have
// their image headers read (page images come from the scratch folder).
#include <cstdint>
#include <string>

#include "engine/anim/Atlas.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = zf::scratch();
    std::string text(reinterpret_cast<const char*>(data), size);
    ze::RefPtr<ze::Atlas> atlas = ze::Atlas::createFromText(text, folder, "fuzz.atlas");
    if (!atlas) return 0;
    for (const ze::AtlasRegion& region : atlas->getRegions()) {
        const ze::AtlasRegion* found = atlas->findRegion(region.name);
        if (!found) __builtin_trap();
        (void)atlas->pageOf(region);
    }
    return 0;
}
