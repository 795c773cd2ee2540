// Base64 text to bytes, as plists' data, particle textures and tile-map layers
// carry it.
#pragma once

#include <string>

namespace ze {

// Decodes base64 text, skipping blanks (space, tab, line breaks). False on
// any other stray character, a digit after the padding, or a truncated group;
// out then holds what was decoded before it.
bool decodeBase64(const char* text, std::string& out);
inline bool decodeBase64(const std::string& text, std::string& out) { return decodeBase64(text.c_str(), out); }

} // namespace ze
