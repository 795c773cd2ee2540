#pragma once
// A running engine with headless drawing on a manual clock. Resources are
// found first in a temporary folder (documents written by a test), then in the
// generated resource tree of the build (the generator's fixtures). Frames are
// stepped by the test.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "tests/support/TempDir.h"

namespace zt {

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The generated resource tree, or empty when this build has none.
    static std::string resourceRoot();
    // Whether the generator's fixtures are there.
    static bool haveFixtures();

    // Writes a file under the temporary resource folder; answers its name.
    std::string writeFile(const std::string& name, const std::string& bytes);
    ze::Scene* scene() { return scene_.get(); }
    void step(int frames = 1);

    zt::TempDir dir_;
    ze::ManualClock clock_;
    ze::RefPtr<ze::Scene> scene_;
};

} // namespace zt

// Skips the test when the generator's fixtures are missing from this build.
#define ZT_REQUIRE_FIXTURES()                                                     \
    do {                                                                          \
        if (!::zt::DocumentTest::haveFixtures())                                  \
            GTEST_SKIP() << "the generated fixtures are not in this build";       \
    } while (0)
