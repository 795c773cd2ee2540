// The scene registry as the game links it: all sixteen numbers registered by
// the linked scenes, each record answering its own number,
// create function and loader; numbers without a record; and what a create
// function builds.
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "framework/QXLayerJson.h"
#include "shell/core/PLoader.h"
#include "tests/shell/ShellFixture.h"

namespace {

TEST(Registry, AllSixteenNumbersAreRegisteredWithTheirOwnRecords) {
    ASSERT_NE(PLoader::s_loaderMap, nullptr);
    EXPECT_EQ(PLoader::s_loaderMap->size(), 16u);
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        PLoader* record = PLoader::getLoader(n);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getGameNumber(), n);
        EXPECT_NE(record->getCreateSceneSelector(), nullptr);
        EXPECT_NE(record->getAsyncLoadSceneSelector(), nullptr);
    }
    for (int n : {0, 17, -1}) EXPECT_EQ(PLoader::getLoader(n), nullptr) << n;
}

class RegistryScenes : public zt::ShellTest {};

// Every create function builds a scene whose only child is a new scene base of
// the number's class with the data pointer kept; games get their back button.
TEST_F(RegistryScenes, EachCreateFunctionBuildsItsSceneWithTheData) {
    const char* classes[] = {"P001", "P002", "P003", "P004", "P005", "P006", "P007", "P008",
                             "P009", "P010", "P011", "P012", "P013", "Welcome", "MainScene", "P001_recorder"};
    int data = 0;
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        ze::RefPtr<ze::Scene> scene(PLoader::getLoader(n)->getCreateSceneSelector()(&data));
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        auto* base = dynamic_cast<PBase*>(scene->getChildren()[0]);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->getGameNumber(), n);
        EXPECT_EQ(base->sceneData, &data);
        const bool game = n != GAME_WELCOME && n != GAME_MAIN_SCENE;
        EXPECT_EQ(base->backButton != nullptr, game);
        EXPECT_EQ(base->popupMenu != nullptr, n != GAME_WELCOME);
        step();
        EXPECT_TRUE(activity("scene").empty());
        // The class name is the scene's own (the activity record's scene line).
        director()->replaceScene(scene.get());
        step();
        ASSERT_FALSE(activity("scene").empty());
        EXPECT_EQ(activity("scene").back(), classes[n - 1]);
        activity_.clear();
    }
}

} // namespace
