// The scene base: the title's back key and bare frame, the map's menu without
// its back item and the menu's buttons, a game's back button with the leave
// popup, the next button, the music by number, the entrance's release and
// result reset, the games-played count and its interstitial on the map, and a
// scene whose documents are missing.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "shell/core/GameManager.h"
#include "shell/core/MessageHelper.h"
#include "tests/shell/ShellFixture.h"
#include "tests/shell/TestScene.h"
#include "ui-kit/KVModalDialog.h"
#include "ui-kit/KVPopupMenu.h"
#include "ui-kit/KVTags.h"

namespace {

using zt::TestScene;

class SceneBaseTest : public zt::ShellTest {
protected:
    // The first modal dialog among the scene base's children, or null.
    static KVModalDialog* dialogOf(PBase* base) {
        for (ze::Node* child : base->getChildren())
            if (auto* dialog = dynamic_cast<KVModalDialog*>(child)) return dialog;
        return nullptr;
    }
};

TEST_F(SceneBaseTest, TheTitleHasABackKeyAndNoMenuSnapshotOrBanner) {
    PBase* title = runScene(GAME_WELCOME);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->popupMenu, nullptr);
    EXPECT_EQ(title->snapshotLayer, nullptr);
    EXPECT_EQ(title->adBackdrop, nullptr);
    EXPECT_EQ(title->backButton, nullptr);
    ASSERT_NE(title->toolLayer, nullptr);
    EXPECT_EQ(title->toolLayer->getLocalZOrder(), PBase::kZToolLayer);
    ASSERT_NE(title->commonJson, nullptr);
    EXPECT_EQ(title->commonJson->getLocalZOrder(), PBase::kZCommonJson);
    EXPECT_FALSE(title->commonJson->isVisible());
    EXPECT_FALSE(title->commonJson->isEnabled());
    step(10);
    EXPECT_TRUE(platformCalls(12).empty());
    backKey();
    EXPECT_EQ(platformCalls(16), std::vector<std::string>{"void 16 \"\""});
}

TEST_F(SceneBaseTest, TheMapsMenuOffersHomeInsteadOfBackAndItsButtonsAct) {
    PBase* map = TestScene::run(GAME_MAIN_SCENE, false);
    ASSERT_NE(map, nullptr);
    KVPopupMenu* menu = map->popupMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), map->toolLayer);
    QXButton* main = menu->getButtonByTag(TAG_MENU_MAIN);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getPosition(),
              ze::Vec2(map->visibleOrigin.x + 10, map->visibleOrigin.y + map->visibleSize.height - 10));
    EXPECT_EQ(main->getAnchorPoint(), ze::Vec2(0, 1));
    step(40);  // the removal of the back item takes effect
    EXPECT_EQ(menu->getButtonByTag(TAG_BACK), nullptr);
    for (int tag : {TAG_HOME, TAG_MUSIC, PBase::kTagCamera, PBase::kTagInfo, PBase::kTagMoreGames})
        EXPECT_NE(menu->getButtonByTag(tag), nullptr) << tag;

    // The main button opens the menu with "Common:button"; home leads to the title.
    tapNode(main);
    EXPECT_TRUE(menu->isOpened());
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:button"});
    step(20);
    activity_.clear();
    tapNode(menu->getButtonByTag(TAG_HOME));
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:button"});
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"14 accepted"});
}

// The more-games button, which DEBUG_APP decides, is tested with the debug
// game menu (DebugMenuTest.cpp).
TEST_F(SceneBaseTest, TheMenusInfoButton) {
    PBase* map = TestScene::run(GAME_MAIN_SCENE, false);
    ASSERT_NE(map, nullptr);
    map->onPopupMenuClick(map->popupMenu->getButtonByTag(PBase::kTagInfo), nullptr);
    // "Common:popup" by the menu and again by the dialog.
    EXPECT_EQ(activity("sound"), std::vector<std::string>({"Common:popup", "Common:popup"}));
    EXPECT_NE(dialogOf(map), nullptr);
}

TEST_F(SceneBaseTest, AGamesBackButtonOpensTheLeavePopupCloseGoesOnCorrectLeaves) {
    TestScene* game = TestScene::run(GAME_P005);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->backButton, nullptr);
    EXPECT_EQ(game->backButton->getPosition(),
              ze::Vec2(game->visibleOrigin.x + 15, game->visibleOrigin.y + game->visibleSize.height - 2));
    EXPECT_EQ(game->backButton->getAnchorPoint(), ze::Vec2(0, 1));
    EXPECT_FALSE(game->popupMenu->isVisible());
    EXPECT_FLOAT_EQ(game->popupMenu->getPositionX(), game->popupMenu->getSavedPosition().x - 1500);

    for (const char* answer : {"close", "correct"}) {
        SCOPED_TRACE(answer);
        activity_.clear();
        at(sinceOrigin() + 1000);
        step();
        tapNode(game->backButton);
        EXPECT_EQ(activity("sound"), std::vector<std::string>({"Common:button", "Common:popup"}));
        ASSERT_NE(game->backPopup, nullptr);
        EXPECT_FALSE(KVToolbar::isBackKeyEnabled());
        EXPECT_FALSE(game->backButton->isEnabled());
        ze::Label* text = game->backPopup->getSubLabel("text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), MessageHelper::getMessageText("Admin:return"));
        step(30);  // the bounce in
        tapNode(game->backPopup->getSubNode(answer));
        EXPECT_EQ(game->backPopup, nullptr);
    }
    EXPECT_EQ(game->backCalls, 2);
    // "close" gave the back button and key back, "correct" went to the map.
    EXPECT_FALSE(game->backButton->isEnabled());
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"15 accepted"});
    EXPECT_EQ(countActivity("sound", "Common:close"), 2);  // by the popup and by its dialog
}

TEST_F(SceneBaseTest, CloseGivesTheBackButtonAndKeyBack) {
    TestScene* game = TestScene::run(GAME_P005);
    ASSERT_NE(game, nullptr);
    tapNode(game->backButton);
    ASSERT_NE(game->backPopup, nullptr);
    // A second click while the popup shows only disables the button.
    game->backClick(game->backButton, nullptr);
    EXPECT_EQ(game->backCalls, 1);
    step(30);
    tapNode(game->backPopup->getSubNode("close"));
    EXPECT_TRUE(KVToolbar::isBackKeyEnabled());
    EXPECT_TRUE(game->backButton->isEnabled());
    EXPECT_TRUE(activity("goto").empty());
    // The back key reaches the same handler through the toolbar.
    at(sinceOrigin() + 1000);
    step();
    backKey();
    EXPECT_NE(game->backPopup, nullptr);
    EXPECT_EQ(game->backCalls, 2);
}

TEST_F(SceneBaseTest, TheNextButtonComesInAndCallsTheHook) {
    TestScene* game = TestScene::run(GAME_P002);
    ASSERT_NE(game, nullptr);
    game->addNext();
    QXButton* next = game->nextButton;
    ASSERT_NE(next, nullptr);
    game->addNext();
    EXPECT_EQ(game->nextButton, next);
    const ze::Size size = next->getContentSize();
    EXPECT_EQ(next->getPosition(), ze::Vec2(game->visibleOrigin.x + game->visibleSize.width - (size.width - 35),
                                            game->visibleOrigin.y + game->visibleSize.height - (size.height / 2 + 2)));
    EXPECT_FALSE(next->isEnabled());
    step(20);
    EXPECT_TRUE(next->isEnabled());
    tapNode(next);
    EXPECT_EQ(game->nextCalls, 1);
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:button"});
    game->disableNext();
    EXPECT_FALSE(next->isEnabled());
    step(10);
    EXPECT_EQ(next->getOpacity(), 0);
    tapNode(next);
    EXPECT_EQ(game->nextCalls, 1);
}

TEST_F(SceneBaseTest, EachSceneNumberPlaysItsMusic) {
    const char* music[] = {"BGM:p001_recorder",  "BGM:p002_makeUp",    "BGM:p003_hairCut",   "BGM:p004_teethClean",
                           "BGM:p005_dolphinShow", "BGM:p006_photograph", "BGM:p007_springGame", "BGM:p008_catchFish",
                           "BGM:p009_canon",     "BGM:p010_jump",      "BGM:p011_repair",    "BGM:p012_landClean",
                           nullptr,              "BGM:p041_main",      "BGM:p041_main",      nullptr};
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        QXUtils::stopBackgroundMusic();
        activity_.clear();
        ASSERT_NE(TestScene::run(static_cast<GameNumber>(n), n <= 13 || n == 16), nullptr);
        const std::vector<std::string> played = activity("music");
        if (music[n - 1])
            EXPECT_EQ(played, std::vector<std::string>{music[n - 1]});
        else
            EXPECT_TRUE(played.empty());
    }
}

TEST_F(SceneBaseTest, TheEntranceClearsTheLastResultAndReleasesUnusedResources) {
    GameManager* progress = GameManager::getInstance();
    progress->isGameWon = true;
    progress->wonHearts = 3;
    ze::LogCapture log;
    ASSERT_NE(TestScene::run(GAME_P006), nullptr);
    EXPECT_FALSE(progress->isGameWon);
    EXPECT_EQ(progress->wonHearts, 0);
    EXPECT_FALSE(log.contains("PBase: release unused resource."));
    step(5);
    EXPECT_FALSE(log.contains("PBase: release unused resource."));
    step(3);
    EXPECT_TRUE(log.contains("operator(): ------------- PBase: release unused resource.------------- "));
}

// Games count as left when they leave (the title, the map, the band and the
// bird rap do not); the map's entrance after the third asks for an interstitial
// at location 3 and starts counting again.
TEST_F(SceneBaseTest, EveryThirdGameLeftBringsAnInterstitialOnTheMap) {
    GameManager* progress = GameManager::getInstance();
    for (GameNumber n : {GAME_P005, GAME_P013, GAME_P006, GAME_P001_RECORDER, GAME_WELCOME})
        ASSERT_NE(TestScene::run(n, n != GAME_WELCOME), nullptr);
    ASSERT_NE(TestScene::run(GAME_MAIN_SCENE, false), nullptr);
    EXPECT_EQ(progress->gamesPlayed, 2);
    EXPECT_TRUE(platformCalls(31).empty());
    ASSERT_NE(TestScene::run(GAME_P007), nullptr);
    ASSERT_NE(TestScene::run(GAME_MAIN_SCENE, false), nullptr);
    EXPECT_EQ(platformCalls(31), std::vector<std::string>{"void 31 \"3\""});
    EXPECT_EQ(progress->gamesPlayed, 0);
}

// Documents that do not load (missing, malformed) are logged and left out;
// the scene runs.
TEST_F(SceneBaseTest, ASceneDocumentThatDoesNotLoadIsLoggedAndTheSceneRuns) {
    const std::string malformed = data_.file("p008_broken.json");
    std::FILE* f = std::fopen(malformed.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("{\"Content\": {\"Content\": [", f);
    std::fclose(f);
    for (const std::string& path : {std::string("game/json/p008_noSuchDocument.json"), malformed}) {
        SCOPED_TRACE(path);
        ze::LogCapture log;
        TestScene* game = TestScene::run(GAME_P008, true, path);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->sceneJson, nullptr);
        EXPECT_TRUE(log.contains("the scene goes on without its document " + path));
        game->enableSceneJson(false);
        game->playCountDown("game/common/view_3.png", "game/common/view_2.png", "game/common/view_1.png",
                            "game/common/go.png");
        runFor(4.2);
        EXPECT_EQ(game->countDownCalls, 1);
        EXPECT_NE(game->backButton, nullptr);
    }
}

} // namespace
