#pragma once
// Fonts for labels: TrueType faces through FreeType (their glyphs go to the
// shared glyph pages of GlyphAtlas) and bitmap fonts in the text ".fnt" format.
// Render thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace ze {

class Texture2D;

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string utf8ToCodepoints(const std::string& text);

// One TrueType face at one pixel size.
class TrueTypeFont {
public:
    struct Glyph {
        bool exists = false;
        float advance = 0;          // pixels
        int left = 0, top = 0;      // bitmap origin relative to the pen on the baseline (top upwards)
        int width = 0, height = 0;  // bitmap size
        std::vector<uint8_t> coverage;   // width * height, top row first
    };

    // Null with a log line when the file is missing or not a font, or (with a
    // GL context) when the size is beyond the largest texture side.
    static std::shared_ptr<TrueTypeFont> get(const std::string& fullPath, int pixelSize);
    // Drops every cached face (engine shutdown).
    static void purgeAll();

    ~TrueTypeFont();
    const std::string& getPath() const { return path_; }
    int getPixelSize() const { return size_; }
    float getLineHeight() const { return lineHeight_; }
    float getAscender() const { return ascender_; }
    bool hasGlyph(char32_t cp) const;
    float advance(char32_t cp) const;
    float kerning(char32_t left, char32_t right) const;
    // The glyph rendered filled, or dilated by an outline of radius pixels.
    Glyph render(char32_t cp, int outline) const;

private:
    TrueTypeFont() = default;
    // The face's glyph index of a code point (0: none), asked of FreeType once
    // per code point: labels ask it several times for each character of each
    // layout.
    unsigned glyphIndex(char32_t cp) const;
    void* face_ = nullptr;
    std::string path_;
    int size_ = 0;
    float lineHeight_ = 0, ascender_ = 0;
    bool hasKerning_ = false;
    static constexpr int kLatinCodepoints = 256;
    mutable int32_t latinIndices_[kLatinCodepoints];   // -1 until asked
    mutable std::unordered_map<char32_t, unsigned> indices_;   // the other code points
    mutable std::unordered_map<char32_t, float> advances_;
    // By the pair of glyph indices, left one in the high half.
    mutable std::unordered_map<uint64_t, float> kernings_;
};

// A parsed ".fnt" file with its page textures.
class BitmapFont {
public:
    struct Char {
        int x = 0, y = 0, width = 0, height = 0;
        int xoffset = 0, yoffset = 0, xadvance = 0;
        int page = 0;
    };

    // Parsed once per file. Null with a log line when the file is missing,
    // malformed, or names a page image that cannot be loaded.
    static std::shared_ptr<BitmapFont> get(const std::string& fntFile);
    static void purgeAll();

    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    const Char* find(char32_t cp) const;
    int kerning(char32_t left, char32_t right) const;
    Texture2D* page(int id) const;
    const std::string& getPath() const { return path_; }

private:
    bool parse(const std::string& text, const std::string& fullPath);
    std::string path_;
    float lineHeight_ = 0, base_ = 0;
    std::unordered_map<char32_t, Char> chars_;
    std::map<std::pair<char32_t, char32_t>, int> kernings_;
    std::map<int, RefPtr<Texture2D>> pages_;
};

} // namespace ze
