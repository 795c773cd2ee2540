#pragma once
// Editing a TrueType font file: one character's outline replaced by a heart.

#include <string>

namespace zoo::resgen {

// `font` holds a TrueType ("glyf") font. On success `out` is the same font
// with the glyph of `cp` drawn as a heart of the glyph's own advance width
// (loca rewritten in the long form, the glyph's left side bearing, the
// table checksums and the file checksum updated, a signature table dropped).
bool replaceGlyphWithHeart(const std::string& font, char32_t cp, std::string& out, std::string& error);

} // namespace zoo::resgen
