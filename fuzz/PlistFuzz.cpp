// Property lists: read, write the value back as text and read that again.
#include <cstdint>

#include "engine/data/Plist.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::quietLog();
    ze::Value value = ze::readPlistData(reinterpret_cast<const char*>(data), size, "fuzz");
    if (value.isNull()) return 0;
    std::string text = ze::writePlistText(value);
    ze::Value again = ze::readPlistData(text, "fuzz rewritten");
    (void)again;
    return 0;
}
