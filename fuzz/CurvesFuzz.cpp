// Curve plists (Bezier paths): the paths, their actions and points along them.
#include <cstdint>

#include "engine/scene/Action.h"
#include "framework/QXUtils.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::startEngine();
    const std::string path = zf::writeScratch("fuzz-curves.plist", data, size);
    (void)QXUtils::preReadBezierPlist(path);
    for (bool closed : {false, true}) (void)QXUtils::readBezierActionPlist(path, 0.5f, closed);
    (void)QXUtils::readBezierPonitsFromPlist(path, 8, 16);
    zf::endFrame();
    return 0;
}
