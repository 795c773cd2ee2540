// The scene registry's own rules, in a program that registers no scene: an
// empty registry answers null, the first record of a number wins and later
// ones cannot be found; and the scene names by number.
#include <gtest/gtest.h>

#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

ze::Scene* firstScene(void*) { return nullptr; }
ze::Scene* secondScene(void*) { return nullptr; }
void loader() {}

// Runs before the records below are made (gtest runs tests in order).
TEST(SceneRegistry, ALookupBeforeAnyRegistrationIsNull) {
    EXPECT_EQ(PLoader::s_loaderMap, nullptr);
    EXPECT_EQ(PLoader::getLoader(GAME_P001), nullptr);
}

TEST(SceneRegistry, TheFirstRecordOfANumberWins) {
    static PLoader first(GAME_P005, &firstScene, &loader);
    static PLoader second(GAME_P005, &secondScene, nullptr);
    static PLoader other(GAME_WELCOME, &secondScene, nullptr);
    ASSERT_NE(PLoader::s_loaderMap, nullptr);
    EXPECT_EQ(PLoader::s_loaderMap->size(), 2u);
    PLoader* found = PLoader::getLoader(GAME_P005);
    ASSERT_EQ(found, &first);
    EXPECT_EQ(found->getGameNumber(), GAME_P005);
    EXPECT_EQ(found->getCreateSceneSelector(), &firstScene);
    EXPECT_EQ(found->getAsyncLoadSceneSelector(), &loader);
    // The later record keeps its values but cannot be found.
    EXPECT_EQ(second.getCreateSceneSelector(), &secondScene);
    EXPECT_EQ(PLoader::getLoader(14), &other);
    EXPECT_EQ(other.getAsyncLoadSceneSelector(), nullptr);
    EXPECT_EQ(PLoader::getLoader(6), nullptr);
}

TEST(SceneRegistry, SceneNamesByNumber) {
    EXPECT_EQ(Common::getGameName(1), "P001");
    EXPECT_EQ(Common::getGameName(13), "P013");
    EXPECT_EQ(Common::getGameName(16), "P016");
    EXPECT_EQ(Common::getGameNumber("P013"), 13);
    EXPECT_EQ(Common::getGameNumber("P005"), 5);
    EXPECT_EQ(Common::getGameNumber("P"), 0);
    EXPECT_EQ(Common::getGameNumber(""), 0);
}

} // namespace
