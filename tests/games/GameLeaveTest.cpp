// Leaving a game: its back button's leave popup, the bird rap's own popup that
// pauses the game, a game whose document is damaged still left by its back
// button, and every game opened through the loading sequence from the zoo
// map, its story waited for and closed, left, and the map reached again, as
// the activity record tells.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "framework/QXButton.h"
#include "engine/render/Label.h"
#include "framework/QXLayerJson.h"
#include "games/p001/P001_recorder.h"
#include "shell/Loading.h"
#include "shell/core/MessageHelper.h"
#include "tests/games/GameFrameFixture.h"
#include "tests/support/TempDir.h"
#include "ui-kit/KVModalDialog.h"
#include "ui-kit/KVToolbar.h"

namespace {

using zt::GameFrameTest;
using zt::TempDir;

class GameLeaveTest : public GameFrameTest {
protected:
    // Taps the back button, then the leave popup's answer once it has bounced in.
    void leaveBy(PBase* game, const char* answer) {
        tapNode(game->backButton);
        ASSERT_NE(game->backPopup, nullptr);
        step(30);
        tapNode(game->backPopup->getSubNode(answer));
    }
};

TEST_F(GameLeaveTest, AGamesBackButtonOpensTheLeavePopupAndCorrectGoesToTheMap) {
    PBase* game = runScene(GAME_P006);
    ASSERT_NE(game, nullptr);
    runFor(1);
    activity_.clear();
    tapNode(game->backButton);
    ASSERT_NE(game->backPopup, nullptr);
    ze::Label* text = game->backPopup->getSubLabel("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), MessageHelper::getMessageText("Admin:return"));
    step(30);
    tapNode(game->backPopup->getSubNode("correct"));
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"15 accepted"});
}

// The bird rap's own button: the popup pauses the game 0.31 s after it
// opened; "close" goes on where it stopped, "correct" tidies up and leaves.
TEST_F(GameLeaveTest, TheBirdRapsOwnPopupPausesTheGameUntilItCloses) {
    auto* rap = dynamic_cast<P001_recorder*>(runScene(GAME_P001_RECORDER));
    ASSERT_NE(rap, nullptr);
    ASSERT_NE(rap->ownBackButton, nullptr);
    runFor(1);
    // The back key does nothing here: no button carries its tag.
    backKey();
    step();
    EXPECT_EQ(rap->backPopup, nullptr);

    tapNode(rap->ownBackButton);
    EXPECT_FALSE(KVToolbar::isBackKeyEnabled());
    EXPECT_FALSE(rap->ownBackButton->isEnabled());
    step(12);  // 0.2 s
    EXPECT_FALSE(director()->isPaused());
    step(12);
    EXPECT_TRUE(director()->isPaused());
    QXLayerJson* popup = nullptr;
    for (ze::Node* child : rap->getChildren())
        if (auto* dialog = dynamic_cast<KVModalDialog*>(child))
            if (!dialog->getChildren().empty()) popup = dynamic_cast<QXLayerJson*>(dialog->getChildren().back());
    ASSERT_NE(popup, nullptr);
    tapNode(popup->getSubNode("close"));
    EXPECT_FALSE(director()->isPaused());
    EXPECT_TRUE(KVToolbar::isBackKeyEnabled());
    EXPECT_TRUE(rap->ownBackButton->isEnabled());
    EXPECT_EQ(rap->remainingSeconds, 20);

    // Closed before the pause came: the pause never comes.
    step(60);
    activity_.clear();
    tapNode(rap->ownBackButton);
    std::vector<KVModalDialog*> dialogs;
    popup = nullptr;
    for (ze::Node* child : rap->getChildren())
        if (auto* dialog = dynamic_cast<KVModalDialog*>(child))
            if (dialog->isShowing()) popup = dynamic_cast<QXLayerJson*>(dialog->getChildren().back());
    ASSERT_NE(popup, nullptr);
    tapNode(popup->getSubNode("correct"));
    step(30);
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(rap->remainingSeconds, 0);
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"15 accepted"});
}

// A damaged document: the game says so, runs without it and is left by its back button.
TEST_F(GameLeaveTest, AGameWhoseDocumentIsDamagedOpensAndCanBeLeft) {
    TempDir damaged;
    std::filesystem::create_directories(damaged.path() + "/game/json");
    std::ofstream(damaged.path() + "/game/json/p006_photograph.json") << "{\"Content\": [1, 2";
    ze::FileUtils::getInstance()->addSearchPath(damaged.path(), true);
    ze::LogCapture log;
    PBase* game = runScene(GAME_P006);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->sceneJson, nullptr);
    EXPECT_TRUE(log.contains("p006_photograph.json"));
    runFor(8);  // the story comes all the same, when the pan would have ended
    EXPECT_NE(game->storyJson, nullptr);
    backKey();  // closes the story, whose dialog goes 0.7 s after its "introOut"
    runFor(2.5);
    activity_.clear();
    leaveBy(game, "correct");
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"15 accepted"});
}

// Each game from the map through the loading sequence: its scene runs, its
// story comes and is closed, the leave popup's "correct" brings the map back.
class GameRoundTrip : public GameLeaveTest, public ::testing::WithParamInterface<zt::GameClass> {};

TEST_P(GameRoundTrip, OpenedFromTheMapShowsItsStoryAndLeavesBackToTheMap) {
    const zt::GameClass& game = GetParam();
    ASSERT_NE(runScene(GAME_MAIN_SCENE), nullptr);
    activity_.clear();
    Loading::gotoScene(game.number, nullptr, false);
    auto running = [](GameNumber number) {
        PBase* base = PBase::getRunningBase();
        return base && base->getGameNumber() == number && !Loading::s_isLoading;
    };
    ASSERT_GE(stepUntil([&] { return running(game.number); }, 10), 0);
    PBase* base = PBase::getRunningBase();
    if (game.number != GAME_P013) {
        ASSERT_GE(stepUntil([&] { return base->storyJson != nullptr; }, 12), 0);
        step(60);
        tapNode(base->storyJson->getSubNode("close"));
        runFor(2.5);  // the dialog goes 0.7 s after its "introOut"
    } else {
        runFor(4);
    }
    leaveBy(base, "correct");
    ASSERT_GE(stepUntil([&] { return running(GAME_MAIN_SCENE); }, 10), 0);
    EXPECT_EQ(activity("goto"), std::vector<std::string>({std::to_string(game.number) + " accepted", "15 accepted"}));
    std::vector<std::string> scenes = activity("scene");
    const std::vector<std::string> expected = {"Loading", game.name, "Loading", "MainScene"};
    scenes.erase(std::remove_if(scenes.begin(), scenes.end(),
                                [&](const std::string& s) {
                                    return std::find(expected.begin(), expected.end(), s) == expected.end();
                                }),
                 scenes.end());
    EXPECT_EQ(scenes, expected);
}

std::vector<zt::GameClass> mapGames() {
    std::vector<zt::GameClass> out;
    for (const zt::GameClass& c : zt::kGameClasses)
        if (c.number != GAME_P001_RECORDER) out.push_back(c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Games, GameRoundTrip, ::testing::ValuesIn(mapGames()),
                         [](const ::testing::TestParamInfo<zt::GameClass>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
