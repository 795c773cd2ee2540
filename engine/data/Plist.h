#pragma once
// XML property lists into values and back. Any thread.
//
// Element types: dict -> ValueMap, array -> ValueVector, string -> string,
// integer -> int (a double when it does not fit an int), real -> double,
// true / false -> bool, data (base64) -> a string holding the decoded bytes,
// date -> its text. The root is the dict or array inside <plist>.
// Binary property lists and malformed documents (bad XML, an unknown element, a
// key without a value, bad numbers or base64, a root that is not a dict or an
// array) answer a none value and write one log line.

#include <cstddef>
#include <string>

#include "engine/data/Value.h"

namespace ze {

// Reads the file through FileUtils (search paths apply).
Value readPlistFile(const std::string& filename);
// Reads a document held in memory; `source` names it in the log line.
Value readPlistData(const char* data, size_t size, const char* source = nullptr);
inline Value readPlistData(const std::string& bytes, const char* source = nullptr) {
    return readPlistData(bytes.data(), bytes.size(), source);
}

// The XML plist text of a value (normally a map or a vector). Strings that XML
// text cannot carry (control characters, invalid UTF-8) are written as data, which
// reads back as the same string; a none value is written as an empty string; a map
// key that XML cannot carry is left out with a log line.
std::string writePlistText(const Value& root);

} // namespace ze
