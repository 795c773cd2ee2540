// Particle plists: the dictionary read, the system made (texture file from the
// scratch folder or embedded image data), then updated and drawn for a few
// steps and one drawn frame.
#include <cstdint>

#include "engine/data/Plist.h"
#include "engine/render/ParticleSystem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::startEngine();
    ze::Value value = ze::readPlistData(reinterpret_cast<const char*>(data), size, "fuzz.plist");
    if (value.getType() != ze::Value::Type::Map) return 0;
    ze::ParticleSystem* system = ze::ParticleSystem::createWithDictionary(value.asValueMap(), zf::scratch());
    if (system) {
        system->setPosition(128, 72);
        // Emission and motion over a few steps, then one frame drawn.
        for (int k = 0; k < 5; ++k) system->update(1.0f / 30.0f);
        zf::showFrames(system, 1);
    }
    zf::endFrame();
    return 0;
}
