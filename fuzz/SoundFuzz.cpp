// Sounds through the engine's decoders (WAV and MP3, chosen by the content).
#include <cstdint>
#include <string>

#include "engine/audio/AudioDecoder.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::quietLog();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ze::PcmData pcm;
    if (!ze::decodeSound(bytes, "fuzz", pcm)) return 0;
    if (pcm.channels <= 0 || pcm.sampleRate <= 0) __builtin_trap();
    if (!pcm.samples.empty()) {
        volatile auto last = pcm.samples.back();
        (void)last;
    }
    return 0;
}
