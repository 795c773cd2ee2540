// The preloader's worker-side scans: a scene document (either layout) listed
// for its images, skeletons and nested documents, and the same bytes read as
// an atlas for its page images. Names resolve in the scratch folder.
#include <cstdint>
#include <memory>

#include "framework/QXLayerJsonPreload.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::scratch();
    const std::string path = zf::writeScratch("fuzz-preload.json", data, size);
    auto info = std::make_unique<PreloadJsonResourceInfo>();
    info->owner = std::make_unique<PreloadInfo>();
    info->owner->documentPath = path;
    QXLayerJsonPreload::parseJson(info.get());
    auto atlas = std::make_unique<PreloadJsonResourceInfo>();
    atlas->owner = std::make_unique<PreloadInfo>();
    QXLayerJsonPreload::parseAtlasFile(path, atlas.get());
    return 0;
}
