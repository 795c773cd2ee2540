// Bitmap font files (".fnt" text): the font read with its page image (from the
// scratch folder), then a label laid out and drawn with it.
#include <cstdint>

#include "engine/render/Font.h"
#include "engine/render/Label.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::startEngine();
    const std::string path = zf::writeScratch("fuzz.fnt", data, size);
    if (ze::BitmapFont::get(path)) {
        ze::Label* label = ze::Label::createWithBMFont(path, "0123 456\n789 AZaz!?", ze::TextHAlignment::CENTER, 120);
        if (label) zf::showFrames(label, 1);
    }
    ze::BitmapFont::purgeAll();
    zf::endFrame();
    return 0;
}
