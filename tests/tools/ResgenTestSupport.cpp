/*
 * Locates and reads the generated files and answers questions about their JSON for the resource
 * generator tests. Paths are built from folders fixed at compile time, and a file's text goes
 * through the engine's parser. From the parsed root, tests reach a value by node name or by key
 * path and can turn it into short text for comparison. Both name lookups share one recursive
 * search and differ only in the keys they pass.
 */
#include "tests/tools/ResgenTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/resgen/Text.h"

namespace zt {

std::string resourcesDir() { return ZOO_RESOURCES_DIR; }
std::string descriptionsDir() { return ZOO_RESGEN_DESCRIPTIONS; }
std::string soundTableFile() { return ZOO_SOUND_TABLE; }
std::string resource(const std::string& rel) { return resourcesDir() + "/" + rel; }

// Binary mode keeps line endings as they are in the file. A file that cannot be opened gives an
// empty string, not an error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::unique_ptr<ze::JsonDocument> parseResource(const std::string& rel) {
    return ze::JsonDocument::parse(readText(resource(rel)), nullptr, rel.c_str());
}

namespace {

// Depth first: a child is compared, then everything below it, and only then its next sibling, so
// the earliest match in document order wins. The starting node itself is never compared.
ze::JsonValue find(ze::JsonValue node, const std::string& name, const char* children, bool layout1) {
    ze::JsonValue list = node.member(children);
    for (int i = 0; i < list.size(); ++i) {
        ze::JsonValue c = list.at(i);
        // Layout 1 keeps the name inside the widget's "options" object, layout 2 directly on the
        // node.
        const char* n = layout1 ? c.member("options").getString("name", "") : c.getString("Name", "");
        if (n && name == n) return c;
        ze::JsonValue deeper = find(c, name, children, layout1);
        if (deeper) return deeper;
    }
    return ze::JsonValue();
}

} // namespace

ze::JsonValue findNode(ze::JsonValue object, const std::string& name) { return find(object, name, "Children", false); }

ze::JsonValue findWidget(ze::JsonValue widget, const std::string& name) {
    return find(widget, name, "children", true);
}

ze::JsonValue memberPath(ze::JsonValue v, const std::string& path) {
    for (const std::string& part : zoo::resgen::split(path, '.')) {
        // For example "a.#2.b" takes member a, its element at index 2 (counted from zero), then
        // member b.
        if (!part.empty() && part[0] == '#')
            v = v.at(std::atoi(part.c_str() + 1));
        else
            v = v.member(part);
    }
    return v;
}

std::string describe(ze::JsonValue v) {
    // Tested before the type, so a missing member reads "absent" while a JSON null reads "null".
    if (!v) return "absent";
    switch (v.type()) {
    case ze::JsonType::Null:
        return "null";
    case ze::JsonType::True:
        return "true";
    case ze::JsonType::False:
        return "false";
    case ze::JsonType::Number:
        return zoo::resgen::formatNumber(v.asDouble());
    case ze::JsonType::String:
        return std::string("\"") + v.asString("") + "\"";
    case ze::JsonType::Array:
        return "array of " + std::to_string(v.size());
    case ze::JsonType::Object:
        return "object";
    }
    return "?";
}

} // namespace zt
