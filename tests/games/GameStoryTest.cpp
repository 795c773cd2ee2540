// The games' openings on the virtual clock: each story comes no sooner than
// the fixed delays of its opening allow, with the text of its message and its
// own picture, and its end starts what the class starts (the countdown of
// the giraffe, the bear and the elephant); the bird rap and the band show no
// story.
#include <string>

#include "engine/render/Label.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSprite.h"
#include "games/p008/P008.h"
#include "shell/core/Common.h"
#include "shell/core/MessageHelper.h"
#include "tests/games/GameFrameFixture.h"

namespace {

using zt::GameFrameTest;

class GameStoryTest : public GameFrameTest {
protected:
    // The label's text with its line breaks taken back to spaces.
    static std::string unwrapped(std::string text) {
        for (char& c : text)
            if (c == '\n') c = ' ';
        return text;
    }
};

TEST_F(GameStoryTest, EachStoryComesAfterItsOpeningWithItsTextAndPicture) {
    struct Case {
        GameNumber number;
        const char* key;
        int earliestMs;   // the fixed delays of the opening, from the entrance
        int countdownMs;  // the countdown's first picture after the story's end; -1 none
        bool opensDocument;  // the story's end lets the document be touched
    };
    const Case cases[] = {
        {GAME_P001, "Admin:intro01", 500, -1, true},   {GAME_P002, "Admin:intro02", 2500, -1, false},
        {GAME_P003, "Admin:intro03", 1100, -1, true},  {GAME_P004, "Admin:intro04", 0, -1, false},
        {GAME_P005, "Admin:intro05", 3500, -1, true},  {GAME_P006, "Admin:intro06", 7000, -1, false},
        {GAME_P007, "Admin:intro07", 2000, 500, false}, {GAME_P008, "Admin:intro08", 1000, 1500, false},
        {GAME_P009, "Admin:intro09", 4500, -1, true},  {GAME_P010, "Admin:intro10", 2800, 500, false},
        {GAME_P011, "Admin:intro11", 3000, -1, false}, {GAME_P012, "Admin:intro12", 1200, -1, true},
    };
    // The bear's lesson belongs to the run's first play; here the countdown follows.
    P008::s_teachPending = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        activity_.clear();
        PBase* game = runScene(c.number);
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->getGameNumber(), c.number);
        const int64_t enteredMs = sinceOrigin();
        const int64_t storyMs = untilMs([&] { return game->storyJson != nullptr; }, enteredMs, 15);
        ASSERT_GE(storyMs, c.earliestMs);
        ze::Label* text = game->storyJson->getSubLabel("text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(unwrapped(text->getString()), MessageHelper::getMessageText(c.key));
        EXPECT_FALSE(text->getString().empty());
        QXSpriteImageView* picture = game->storyJson->getSubImageView("up");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getSpriteFileName(), PBase::storyPictureOf(c.number));
        // Closed by its button a moment later: the countdown follows when the class has one.
        step(60);
        activity_.clear();
        tapNode(game->storyJson->getSubNode("close"));
        const int64_t closedMs = sinceOrigin();
        if (c.opensDocument) {
            EXPECT_TRUE(game->sceneJson->isEnabled());
        }
        const int64_t countdownMs =
            untilMs([&] { return hasActivity("sound", "Common:countdown_3"); }, closedMs, c.countdownMs < 0 ? 3 : 2);
        if (c.countdownMs < 0) {
            EXPECT_EQ(countdownMs, -1);
        } else {
            EXPECT_NEAR(countdownMs, c.countdownMs, 50);
        }
    }
    P008::s_teachPending = true;
}

// The bear's first play of the run gives the lesson, not the countdown, and
// only once.
TEST_F(GameStoryTest, TheBearsFirstPlayOfTheRunTakesTheLesson) {
    P008::s_teachPending = true;
    PBase* game = runScene(GAME_P008);
    ASSERT_NE(game, nullptr);
    ASSERT_GE(untilMs([&] { return game->storyJson != nullptr; }, sinceOrigin(), 10), 0);
    step(60);
    activity_.clear();
    tapNode(game->storyJson->getSubNode("close"));
    runFor(3);
    EXPECT_FALSE(hasActivity("sound", "Common:countdown_3"));
    EXPECT_FALSE(P008::s_teachPending);
    P008::s_teachPending = true;
}

TEST_F(GameStoryTest, TheBirdRapAndTheBandShowNoStory) {
    for (GameNumber number : {GAME_P001_RECORDER, GAME_P013}) {
        SCOPED_TRACE(number);
        PBase* game = runScene(number);
        ASSERT_NE(game, nullptr);
        runFor(15);
        EXPECT_EQ(game->storyJson, nullptr);
    }
}

// The ambience of the show, the fishing, the trampoline and the repair plays
// from the entrance and stops when the scene leaves.
TEST_F(GameStoryTest, AmbienceSoundsPlayWhileTheirSceneIsOn) {
    struct Case {
        GameNumber number;
        const char* key;
    };
    for (const Case& c : {Case{GAME_P005, "Common:sfx_16"}, Case{GAME_P008, "Common:sfx_16"},
                          Case{GAME_P010, "Common:sfx_18"}, Case{GAME_P011, "Common:sfx_18"}}) {
        SCOPED_TRACE(c.key);
        activity_.clear();
        ASSERT_NE(runScene(c.number), nullptr);
        EXPECT_TRUE(hasActivity("sound", c.key));
        EXPECT_TRUE(Common::sound.isPlaying(c.key));
        director()->replaceScene(ze::Scene::create());
        step();
        EXPECT_FALSE(Common::sound.isPlaying(c.key));
    }
}

} // namespace
