// DEBUG_APP both ways: this file is built into two programs, one with the
// constant set and one without (ZOO_TEST_DEBUG_APP names which), whatever the
// build's option. Without it, the title's parents' button opens the
// platform's parents' dialog and the map's more-games button the platform's
// more-games dialog; with it both open the debug game menu: its layout, a
// game chosen runs the loading sequence to that game, "Back" and the back key
// close it and leave the scene as it was, and a number without a scene does
// nothing.
#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItemLabel.h"
#include "engine/scene/Scene.h"
#include "framework/QXButton.h"
#include "shell/DebugApp.h"
#include "shell/TestGameMenu.h"
#include "tests/shell/ShellFixture.h"
#include "ui-kit/KVModalDialog.h"
#include "ui-kit/KVPopupMenu.h"
#include "ui-kit/KVToolbar.h"

namespace {

constexpr int kTagParents = 131;

class DebugMenuTest : public zt::ShellTest {
protected:
    // The title's button of the tag (its toolbar's).
    QXButton* titleButton(PBase* title, int tag) {
        for (ze::Node* child : title->getChildren())
            if (auto* toolbar = dynamic_cast<KVToolbar*>(child))
                if (QXButton* button = toolbar->getButtonByTag(tag)) return button;
        return nullptr;
    }
    // The dialog holding the debug menu among the running scene's children, or null.
    KVModalDialog* menuDialog() {
        for (ze::Node* child : director()->getRunningScene()->getChildren())
            if (auto* dialog = dynamic_cast<KVModalDialog*>(child))
                if (dynamic_cast<TestGameMenu*>(dialog->getContentNode())) return dialog;
        return nullptr;
    }
    TestGameMenu* menu() {
        KVModalDialog* dialog = menuDialog();
        return dialog ? static_cast<TestGameMenu*>(dialog->getContentNode()) : nullptr;
    }
};

#if ZOO_TEST_DEBUG_APP

TEST_F(DebugMenuTest, ThisProgramIsADebugBuild) { EXPECT_TRUE(DEBUG_APP); }

TEST_F(DebugMenuTest, TheTitlesParentsButtonOpensTheMenu) {
    PBase* title = runScene(GAME_WELCOME);
    ASSERT_NE(title, nullptr);
    step(5);
    activity_.clear();
    tapNode(titleButton(title, kTagParents));
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:button"});
    EXPECT_TRUE(platformCalls(63).empty());
    KVModalDialog* dialog = menuDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), director()->getRunningScene());
    EXPECT_EQ(dialog->getAnimationType(), DIALOG_ANI_FADE_SCALE);
}

TEST_F(DebugMenuTest, TheMapsMoreGamesButtonOpensTheMenu) {
    PBase* map = runScene(GAME_MAIN_SCENE);
    ASSERT_NE(map, nullptr);
    step(5);
    activity_.clear();  // the map's own entry sounds
    map->onPopupMenuClick(map->popupMenu->getButtonByTag(PBase::kTagMoreGames), nullptr);
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:popup"});
    EXPECT_TRUE(platformCalls(25).empty());
    EXPECT_NE(menuDialog(), nullptr);
}

// "Test Menu" at size 28 over four columns 250 apart and rows 60 apart of the
// games' names, "Back" 100 below the last row, all in one menu at (0, 0).
TEST_F(DebugMenuTest, TheMenuListsTheThirteenGames) {
    TestGameMenu::show();
    step(60);
    TestGameMenu* layer = menu();
    ASSERT_NE(layer, nullptr);
    ze::Menu* textMenu = nullptr;
    for (ze::Node* child : layer->getChildren()) textMenu = textMenu ? textMenu : dynamic_cast<ze::Menu*>(child);
    ASSERT_NE(textMenu, nullptr);
    EXPECT_EQ(textMenu->getPosition(), ze::Vec2(0, 0));
    EXPECT_EQ(textMenu->getChildrenCount(), 15u);
    // Window 1363 x 768: a = 306.5, c = 504.
    auto item = [&](const std::string& name) { return dynamic_cast<ze::MenuItemLabel*>(textMenu->getChildByName(name)); };
    ze::MenuItemLabel* title = item("Test Menu");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPosition(), ze::Vec2(681.5f, 604));
    EXPECT_FLOAT_EQ(title->getLabel()->getFontSize(), 28);
    for (int i = 1; i <= 13; ++i) {
        SCOPED_TRACE(i);
        ze::MenuItemLabel* game = item(Common::getGameName(i));
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getLabel()->getString(), Common::getGameName(i));
        EXPECT_EQ(game->getPosition(),
                  ze::Vec2(306.5f + static_cast<float>((i - 1) % 4) * 250, 504 - static_cast<float>((i - 1) / 4) * 60));
    }
    ASSERT_NE(item("Back"), nullptr);
    EXPECT_EQ(item("Back")->getPosition(), ze::Vec2(681.5f, 224));
}

// "P005" runs the loading sequence to game 5; the menu stays under the iris
// with the old scene.
TEST_F(DebugMenuTest, ChoosingAGameLoadsIt) {
    PBase* title = runScene(GAME_WELCOME);
    ASSERT_NE(title, nullptr);
    TestGameMenu::show();
    step(60);
    activity_.clear();
    tapNode(menu()->getChildren()[0]->getChildByName("P005"));
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"5 accepted"});
    EXPECT_TRUE(Loading::s_isLoading);
    ASSERT_GE(stepUntil([] { return !Loading::s_isLoading; }, 6), 0);
    PBase* game = PBase::getRunningBase();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameNumber(), GAME_P005);
}

// "Back" closes the menu (removed 0.7 s later) and the title goes on; a tap
// beside the items while it shows reaches nothing behind it; the back key
// closes it too.
TEST_F(DebugMenuTest, BackAndTheBackKeyCloseTheMenuAndLeaveTheSceneAsItWas) {
    PBase* title = runScene(GAME_WELCOME);
    ASSERT_NE(title, nullptr);
    step(60);
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey);
        TestGameMenu::show();
        step(60);
        ASSERT_NE(menu(), nullptr);
        activity_.clear();
        // Where the title's start button lies.
        tap(681.5f, 170);
        EXPECT_TRUE(activity("sound").empty());
        if (byKey) {
            at(sinceOrigin() + 1000);
            backKey();
        } else {
            tapNode(menu()->getChildren()[0]->getChildByName("Back"));
        }
        step(60);
        EXPECT_EQ(menuDialog(), nullptr);
        EXPECT_TRUE(activity("goto").empty());
        EXPECT_EQ(PBase::getRunningBase(), title);
        EXPECT_FALSE(Loading::s_isLoading);
    }
}

TEST_F(DebugMenuTest, ANumberWithoutASceneDoesNothing) {
    TestGameMenu::show();
    step(60);
    activity_.clear();
    menu()->onMenuItemClick(nullptr, static_cast<GameNumber>(17));
    EXPECT_TRUE(activity("goto").empty());
    EXPECT_FALSE(Loading::s_isLoading);
}

#else

TEST_F(DebugMenuTest, ThisProgramIsTheShippedBuild) { EXPECT_FALSE(DEBUG_APP); }

TEST_F(DebugMenuTest, TheTitlesParentsButtonOpensTheParentsDialog) {
    PBase* title = runScene(GAME_WELCOME);
    ASSERT_NE(title, nullptr);
    step(5);
    activity_.clear();
    tapNode(titleButton(title, kTagParents));
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:button"});
    EXPECT_EQ(platformCalls(63), std::vector<std::string>{"void 63 \"TPGOOGLE000001|" +
                                                          std::string(Common::kParentsPage) + "\""});
    step(60);
    EXPECT_EQ(menuDialog(), nullptr);
}

TEST_F(DebugMenuTest, TheMapsMoreGamesButtonOpensTheMoreGamesDialog) {
    PBase* map = runScene(GAME_MAIN_SCENE);
    ASSERT_NE(map, nullptr);
    activity_.clear();  // the map's own entry sounds
    map->onPopupMenuClick(map->popupMenu->getButtonByTag(PBase::kTagMoreGames), nullptr);
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:popup"});
    ASSERT_EQ(platformCalls(25).size(), 1u);
    EXPECT_NE(platformCalls(25)[0].find("TPGOOGLE000001"), std::string::npos);
    step(60);
    EXPECT_EQ(menuDialog(), nullptr);
}

#endif

} // namespace
