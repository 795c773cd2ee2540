#pragma once
// Pixel reads and colour comparisons for tests that check what was drawn.

#include <gtest/gtest.h>

#include "engine/base/Math.h"

namespace ze {
class Image;
}

namespace zt {

// RGBA bytes of a pixel, (x, y) with y = 0 the image's first row.
ze::Color4B pixelAt(const ze::Image* image, int x, int y);

// Each channel within tolerance.
::testing::AssertionResult colorNear(const ze::Color4B& actual, const ze::Color4B& expected, int tolerance = 2);

} // namespace zt
