#pragma once
// Drawing placeholder pictures: filled shapes in straight-alpha RGBA with a
// name written on them through FreeType. Transparent pixels keep the shape's
// colour (alpha 0), so no pixel of a picture is black, not even outside its
// shape.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/resgen/Model.h"

namespace zoo::resgen {

class Canvas {
public:
    Canvas(int width, int height, Rgb background);

    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<uint8_t>& pixels() { return px_; }

    // The shape filling the rectangle (x, y, w, h), anti-aliased at its edge.
    void fillShape(Shape shape, const Rgb& colour, int x, int y, int w, int h, int inset = 0);
    // Source-over of one colour with the given coverage 0..1.
    void blend(int x, int y, const Rgb& c, float alpha);
    // A single line of text, as large as fits (at most maxSize pixels), centred in the rectangle.
    void drawLabel(const std::string& text, const Rgb& colour, int x, int y, int w, int h, int maxSize = 40);
    // The glyph's coverage at (x, y) = top-left of its bitmap.
    void drawCoverage(const std::vector<uint8_t>& coverage, int gw, int gh, int x, int y, const Rgb& colour);

    bool savePng(const std::string& path) const;

private:
    int width_, height_;
    std::vector<uint8_t> px_;
};

// The font files used for names and bitmap-font pages: DejaVu from the system
// font folder unless a path is absolute.
std::string systemFontPath(const std::string& name);
const std::string& labelFontPath();

// Distinct colours in a sequence: neighbours in the sequence differ in hue.
// The generator takes a picture's index from its path.
Rgb sequenceColour(size_t index);
// A colour index that depends only on the resource's path, so adding or
// reordering other resources never changes a picture (nor the golden images
// drawn from it).
size_t pathColourIndex(const std::string& path);
// Dark text on light colours, light text on dark ones (never black).
Rgb textColourOn(const Rgb& fill);

// Paints an image entry; false with a message when the file cannot be written.
bool paintImage(const ImageSpec& spec, const Rgb& fill, const std::string& outPath, std::string& error);

} // namespace zoo::resgen
