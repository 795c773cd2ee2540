#pragma once
// A running engine with headless drawing on a manual clock, a temporary
// resource root, touch injection in world coordinates and pixel read-back.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "tests/support/TempDir.h"
#include "tests/support/ImageCheck.h"

namespace ze {
class Node;
class Texture2D;
}

namespace zt {

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a w x h PNG of one colour under the resource root.
    void writePng(const std::string& name, int w, int h, const ze::Color4B& color);
    // Writes a PNG of the given pixels (RGBA rows, top row first).
    void writePng(const std::string& name, int w, int h, const std::vector<ze::Color4B>& pixels);
    std::string resourcePath(const std::string& name) const { return dir_.file("res/" + name); }

    ze::Scene* scene() { return scene_.get(); }
    void step(int frames = 1);

    void down(int id, float x, float y);
    void move(int id, float x, float y);
    void up(int id, float x, float y);

    zt::TempDir dir_;
    ze::ManualClock clock_;
    ze::RefPtr<ze::Scene> scene_;
};

// A texture of the given texels (RGBA rows, top row first), uploaded as they
// are and flagged premultiplied, with nearest filtering.
ze::Texture2D* texelTexture(int w, int h, const std::vector<ze::Color4B>& texels);
// Visits the node with an identity parent into a fresh w x h target cleared to
// the colour; the pixels top row first (y = 0 the top row).
ze::RefPtr<ze::Image> drawInto(ze::Node* node, int w, int h, const ze::Color4F& clear = ze::Color4F(0, 0, 0, 0));

} // namespace zt
