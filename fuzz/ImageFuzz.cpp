// Pictures through the engine's loader (PNG and JPEG by their signatures),
// decoded with and without premultiplying.
#include <cstdint>

#include "engine/render/Image.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::quietLog();
    for (bool premultiply : {false, true}) {
        ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
        if (!image->initWithImageData(data, size, premultiply)) return 0;
        // Touch the last pixel: the buffer must hold width x height pixels.
        const size_t pixels = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
        if (image->getDataLen() != pixels * 4) __builtin_trap();
        if (pixels) {
            volatile uint8_t last = image->getData()[pixels * 4 - 1];
            (void)last;
        }
    }
    return 0;
}
