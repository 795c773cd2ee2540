#pragma once
// Shared pieces of the resource generator tests: the tree the build wrote, the
// description folder, JSON lookups by node name and dotted key paths.

#include <memory>
#include <string>

#include "engine/data/Json.h"

namespace zt {

// <build>/resources, tools/resgen/descriptions and the game's sound table file.
std::string resourcesDir();
std::string descriptionsDir();
std::string soundTableFile();
// resourcesDir() + "/" + rel.
std::string resource(const std::string& rel);
std::string readText(const std::string& path);

// Parses a file of the tree through the engine's JSON reader (null on failure).
std::unique_ptr<ze::JsonDocument> parseResource(const std::string& rel);

// The first node named `name` below `object` in reading order ("Children"
// for layout 2, "children" widgets for layout 1), or nothing.
ze::JsonValue findNode(ze::JsonValue object, const std::string& name);
ze::JsonValue findWidget(ze::JsonValue widget, const std::string& name);
// Member chain "a.b.c"; "#n" picks the n-th element of an array.
ze::JsonValue memberPath(ze::JsonValue v, const std::string& path);
// The value as compact text: numbers in the shortest form, strings quoted,
// true / false, "absent" for a handle that refers to nothing.
std::string describe(ze::JsonValue v);

} // namespace zt
