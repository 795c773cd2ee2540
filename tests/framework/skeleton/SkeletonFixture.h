#pragma once
// Shared pieces of the skeleton node tests: a headless drawing context, a small
// hand-written skeleton with its atlas and page image in a temporary folder,
// and a way to run work on threads that are not the render thread.
//
// The skeleton: bones "root" (origin), "body" at (0, 16) and "hand" at (10, 0)
// on the body; slots "body" (region "body", 16 x 16 on the body bone), "hat"
// (region "hat", 16 x 8 at y 12 on the body bone) and "glove" (on the hand, no
// setup attachment). Animations: "idle" (1 s, the hand turns 0 to 90 degrees),
// "walk" (0.5 s, the body moves 20 to the right; events "step" "left" at 0.25
// and "step" "right" at 0.5) and "jump" (0.25 s, the body goes 10 up).
// The page "hero.png" is 32 x 16: "body" green at (0, 0), "hat" blue at (16, 0).

#include <functional>
#include <string>

#include "engine/base/Math.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempDir.h"

namespace zt {

extern const char* const kHeroJson;
extern const char* const kHeroAtlas;

class SkeletonTest : public RenderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a w x h PNG of one colour into the folder; answers its path.
    std::string writePng(const std::string& name, int w, int h, const ze::Color4B& color);

    TempDir dir_;
    std::string json_, atlas_;
};

// Runs every function on a thread of its own, all started together, and waits.
void runTogether(const std::vector<std::function<void()>>& work);

} // namespace zt
