#pragma once
// Shared pieces of the rendering tests: a headless context per test, solid and
// patterned textures, pixel access and golden-image comparison.
//
// Golden images live in tests/engine/render/golden/. Run the tests with
// ZOO_UPDATE_GOLDEN=1 to write them again from what is drawn now.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "tests/support/ImageCheck.h"

namespace ze {
class Node;
class Texture2D;
}

namespace zt {

// Starts drawing on a small headless frame: the design space is the frame
// (64 x 64 unless given), one unit a pixel. Shuts everything down afterwards.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void startRendering(int width, int height);

    int frameWidth_ = 64, frameHeight_ = 64;
    ze::AutoreleasePool* pool_ = nullptr;
};

// Draws nodes (each visited with an identity parent) into a fresh w x h target
// cleared to the colour, and reads it back top row first.
ze::Image* drawNodes(std::initializer_list<ze::Node*> nodes, int w = 64, int h = 64,
                     const ze::Color4F& clear = ze::Color4F(0, 0, 0, 1));

// An image w x h of one colour.
ze::Image* solidImage(int w, int h, const ze::Color4B& c);
// A texture of one colour (premultiplied as it is given).
ze::Texture2D* solidTexture(int w, int h, const ze::Color4B& c);
// A 2 x 2 colour pattern scaled up: top-left red, top-right green,
// bottom-left blue, bottom-right white (as an image shows it, top row first).
ze::Image* quadrantImage(int w, int h);

// Compares with golden/<name>.png: every channel within tolerance, allowing at
// most maxBadPixels pixels off. Rewrites the golden under ZOO_UPDATE_GOLDEN=1.
::testing::AssertionResult matchesGolden(const ze::Image* image, const std::string& name, int tolerance = 3,
                                         int maxBadPixels = 0);

// The folder of the test fixtures that are files.
std::string fixturePath(const std::string& name);

} // namespace zt
