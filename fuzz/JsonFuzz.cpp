// The JSON reader: parse, then walk every value through the handles.
#include <cstdint>
#include <string>

#include "engine/data/Json.h"
#include "fuzz/FuzzSupport.h"

namespace {

size_t walk(const ze::JsonValue& v, int depth) {
    size_t n = 1;
    // Limits the recursion, and with it the stack: a value at depth 201 is counted but not
    // entered.
    if (depth > 200) return n;
    if (v.isObject() || v.isArray()) {
        for (int i = 0; i < v.size(); ++i) {
            if (const char* name = v.nameAt(i)) n += v.member(name).valid();
            n += walk(v.at(i), depth + 1);
        }
    }
    // Containers are read as text and numbers too, so the accessors also meet values of the wrong
    // kind.
    const char* text = v.asString("");
    n += std::string(text).size() + static_cast<size_t>(v.asInt() & 1) + static_cast<size_t>(v.asFloat() > 0);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::quietLog();
    ze::JsonError error;
    auto doc = ze::JsonDocument::parse(reinterpret_cast<const char*>(data), size, &error, "fuzz");
    if (!doc) return 0;
    // The volatile total keeps the walk from being optimised away.
    volatile size_t n = walk(doc->root(), 0);
    (void)n;
    return 0;
}
