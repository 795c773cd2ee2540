// The scene base's dialogs: the story with its voice, closed by time at
// 11.5 s, by its button or by the back key, its hook run exactly once; the
// countdown's pictures, sounds and hook; the info dialog's buttons.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSprite.h"
#include "shell/core/MessageHelper.h"
#include "tests/shell/ShellFixture.h"
#include "tests/shell/TestScene.h"
#include "ui-kit/KVModalDialog.h"

namespace {

using zt::TestScene;

// Tolerance for times reached through chained actions, where each link may be noticed up to a
// frame late: three frames of 17 ms, so 51 ms either way.
constexpr int64_t kFrameMs = 17;
constexpr int64_t kChainMs = 3 * kFrameMs;

class SceneDialogsTest : public zt::ShellTest {
protected:
    // The fixture's own setup has to come first. The time is then put at 0 and one frame is
    // stepped, so each test starts from the same point.
    void SetUp() override {
        zt::ShellTest::SetUp();
        at(0);
        step();
    }

    // Steps frames until the condition holds and gives the milliseconds since startMs, not since
    // the previous wait, so successive results in one test share one origin. The default limit of
    // 14 s leaves room for the story's 11.5 s.
    int64_t untilMs(const std::function<bool()>& condition, int64_t startMs, double seconds = 14) {
        return stepUntilSince(condition, startMs, seconds);
    }
    // Looks at direct children only. The tests also use a null result as the sign that a closed
    // dialog has been removed.
    static KVModalDialog* dialogOf(PBase* base) {
        for (ze::Node* child : base->getChildren())
            if (auto* dialog = dynamic_cast<KVModalDialog*>(child)) return dialog;
        return nullptr;
    }
    // The last argument sets how long the story stays, with 1.5 s coming on top: 10 closes at 11.5
    // s, and the 1 used for the missing picture closes at 2.5 s.
    void showStory(TestScene* game) {
        game->showStory(MessageHelper::getMessageText("Admin:intro04"), "game/p032_story/p004.png",
                        "game/p032_story/back.png", 10);
    }
};

TEST_F(SceneDialogsTest, TheStoryClosesByItselfAfterElevenAndAHalfSeconds) {
    TestScene* game = TestScene::run(GAME_P004);
    ASSERT_NE(game, nullptr);
    activity_.clear();
    // Taken before the story is shown, so the times below (300, 500 and 11500 ms) all count from
    // the call itself.
    const int64_t startMs = sinceOrigin();
    showStory(game);
    QXLayerJson* story = game->storyJson;
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:popup"});
    // Game 4's story sits 60 below the centre.
    EXPECT_EQ(story->getPosition(), ze::Vec2(game->winSize.width / 2, game->winSize.height / 2 - 60));
    EXPECT_EQ(story->getTag(), 1);
    ASSERT_NE(story->getSubLabel("text"), nullptr);
    EXPECT_EQ(story->getSubLabel("text")->getString(), MessageHelper::getMessageText("Admin:intro04"));
    ASSERT_NE(story->getSubNode("close"), nullptr);
    EXPECT_EQ(story->getSubNode("close")->getTag(), 3103);
    // A second story while one is up changes nothing.
    showStory(game);
    // The same pointer shows that the running story was kept rather than replaced by an equal one.
    EXPECT_EQ(game->storyJson, story);

    // "introIn" 0.3 s after the dialog, the voice 0.2 s later.
    EXPECT_NEAR(untilMs([&] { return story->getActionByTag(QX_TAG_JSON_TIMELINE) != nullptr; }, startMs), 300,
                kChainMs);
    EXPECT_TRUE(story->isVisible());
    EXPECT_NEAR(untilMs([&] { return hasActivity("sound", "P032:story04"); }, startMs), 500, kChainMs);
    EXPECT_EQ(game->storySoundKey, "P032:story04");
    // Drops the popup sound and the voice, so the list compared after the close holds the closing
    // sounds alone.
    activity_.clear();
    const int64_t closeMs = untilMs([&] { return game->storyCalls > 0; }, startMs);
    EXPECT_NEAR(closeMs, 11500, kChainMs);
    // The tolerance alone would accept 11449 ms; with this bound the close may come late, up to
    // 11551 ms, but not early.
    EXPECT_GE(closeMs, 11500);
    EXPECT_EQ(activity("sound"), std::vector<std::string>({"Common:button", "Common:close", "P032:story04_end"}));
    // The tag goes from 1 to 0 on closing. It has to be read before the wait below, which ends
    // with the dialog gone.
    EXPECT_EQ(story->getTag(), 0);
    // "introOut" sends "AniEndOut": the story hides and its dialog closes and goes.
    untilMs([&] { return dialogOf(game) == nullptr; }, startMs, 3);
    EXPECT_EQ(dialogOf(game), nullptr);
    EXPECT_EQ(game->storyCalls, 1);
}

TEST_F(SceneDialogsTest, TheButtonOrTheBackKeyCloseTheStoryOnceAndForGood) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "close button");
        TestScene* game = TestScene::run(GAME_P002);
        ASSERT_NE(game, nullptr);
        at(sinceOrigin() + 1000);
        step();
        const int64_t startMs = sinceOrigin();
        game->showStory("A story", "game/p032_story/p002.png", "game/p032_story/back.png", 10);
        // Two seconds in, the voice has already started, so clearing the record afterwards leaves
        // just what the close itself plays.
        untilMs([&] { return sinceOrigin() - startMs >= 2000; }, startMs);
        activity_.clear();
        if (byKey)
            backKey();
        else
            tapNode(game->storyJson->getSubNode("close"));
        EXPECT_EQ(game->storyCalls, 1);
        EXPECT_EQ(activity("sound"), std::vector<std::string>({"Common:button", "P032:story02_end"}));
        // Runs past 11.5 s, when the close by time would have come: a timer still alive after the
        // early close would raise the count to 2.
        untilMs([&] { return sinceOrigin() - startMs >= 13000; }, startMs);
        EXPECT_EQ(game->storyCalls, 1);
        EXPECT_EQ(dialogOf(game), nullptr);
        // The record was last cleared before the close, so this covers the whole wait. Closing by
        // time does play this sound.
        EXPECT_FALSE(hasActivity("sound", "Common:close"));
    }
}

// Once the first story's dialog has gone, a later story opens (the crocodile's
// tip banner may ask for one after the first).
TEST_F(SceneDialogsTest, AStoryAfterTheFirstHasGoneOpensAgain) {
    TestScene* game = TestScene::run(GAME_P004);
    ASSERT_NE(game, nullptr);
    showStory(game);
    ASSERT_NE(game->storyJson, nullptr);
    runFor(1);
    backKey();
    runFor(3);
    // Must hold before going on, since a story asked for while one is up changes nothing and the
    // second would never open.
    ASSERT_EQ(dialogOf(game), nullptr);
    EXPECT_EQ(game->storyCalls, 1);
    showStory(game);
    EXPECT_NE(dialogOf(game), nullptr);
    runFor(1);
    backKey();
    EXPECT_EQ(game->storyCalls, 2);
}

// A picture that does not load is logged; the story runs and ends as usual.
TEST_F(SceneDialogsTest, AStoryWhosePictureIsMissingRunsAndEnds) {
    TestScene* game = TestScene::run(GAME_P007);
    ASSERT_NE(game, nullptr);
    // Capturing starts before the story is shown, because the failed load is logged during that
    // call.
    ze::LogCapture log;
    game->showStory("A story", "game/p032_story/p099.png", "game/p032_story/back.png", 1);
    ASSERT_NE(game->storyJson, nullptr);
    EXPECT_TRUE(log.contains("p099.png"));
    runFor(5);  // closed by time at 2.5 s, then "introOut" and the dialog's removal
    EXPECT_EQ(game->storyCalls, 1);
    EXPECT_EQ(dialogOf(game), nullptr);
}

TEST_F(SceneDialogsTest, TheCountdownShowsThreeTwoOneGoThenCallsTheHook) {
    // A scene document is given here so that its disabling during the countdown and its enabling
    // afterwards can be seen.
    TestScene* game = TestScene::run(GAME_P010, true, "game/json/p046_popquite.json");
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->sceneJson, nullptr);
    activity_.clear();
    const int64_t startMs = sinceOrigin();
    game->playCountDown("game/common/view_3.png", "game/common/view_2.png", "game/common/view_1.png",
                        "game/common/go.png");
    EXPECT_FALSE(game->sceneJson->isEnabled());
    const char* sounds[] = {"Common:countdown_3", "Common:countdown_2", "Common:countdown_1", "Common:countdown_go"};
    const char* pictures[] = {"game/common/view_3.png", "game/common/view_2.png", "game/common/view_1.png",
                              "game/common/go.png"};
    // Matches the file and the countdown's z-order together, so the same picture used elsewhere in
    // the scene does not count.
    auto pictureShown = [&](const char* file) {
        for (ze::Node* child : game->getChildren())
            if (auto* sprite = dynamic_cast<QXSprite*>(child))
                if (sprite->getSpriteFileName() == file && sprite->getLocalZOrder() == PBase::kZCountDown) return true;
        return false;
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(sounds[i]);
        // Step i is due at i seconds: "3" at once, "2" at 1000 ms, "1" at 2000 ms and "go" at 3000
        // ms. The hook follows at 4000 ms, once "go" has had its own second.
        EXPECT_NEAR(untilMs([&] { return hasActivity("sound", sounds[i]); }, startMs), 1000 * i, kChainMs);
        EXPECT_TRUE(pictureShown(pictures[i]));
        EXPECT_EQ(game->countDownCalls, 0);
    }
    EXPECT_NEAR(untilMs([&] { return game->countDownCalls > 0; }, startMs), 4000, kChainMs);
    EXPECT_TRUE(game->sceneJson->isEnabled());
    EXPECT_EQ(game->countDown, -1);
    // About another second of frames, enough to show that the hook does not run again and no
    // picture stays behind.
    step(60);
    EXPECT_EQ(game->countDownCalls, 1);
    for (const char* file : pictures) EXPECT_FALSE(pictureShown(file)) << file;
}

TEST_F(SceneDialogsTest, TheInfoDialogsButtons) {
    PBase* map = runScene(GAME_MAIN_SCENE);
    ASSERT_NE(map, nullptr);
    // An action of -1 marks a button that sends nothing to the platform; its argument is null and
    // is not read.
    struct Case {
        const char* button;
        const char* sound;
        int action;
        const char* argument;  // a part of the argument sent
    };
    const Case cases[] = {
        {"likeUs", "Common:button", 1, "https://social.example/vantor"},
        {"contactUs", "Common:button", 2, "feedback@tumblepark.example|Feedback about Tumble Park!(Android) V1.0"},
        {"rateUs", "Common:button", 23, "market://details?id=com.vantor.tumblepark"},
        {"close", "Common:close", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        map->showInfoDialog();
        KVModalDialog* dialog = dialogOf(map);
        ASSERT_NE(dialog, nullptr);
        step(30);
        auto* document = dynamic_cast<QXLayerJson*>(dialog->getContentNode());
        ASSERT_NE(document, nullptr);
        if (std::string(c.button) == "close") {
            EXPECT_EQ(document->getSubNode("close")->getTag(), 3103);
        }
        activity_.clear();
        tapNode(document->getSubNode(c.button));
        EXPECT_EQ(activity("sound"), std::vector<std::string>{c.sound});
        // The three link buttons leave the dialog open, so the test closes it itself. "close"
        // starts the closing on its own and disables the document at once.
        if (c.action > 0) {
            ASSERT_EQ(platformCalls(c.action).size(), 1u);
            EXPECT_NE(platformCalls(c.action)[0].find(c.argument), std::string::npos) << platformCalls(c.action)[0];
            dialog->close(-1);
        } else {
            EXPECT_FALSE(document->isEnabled());  // closing
        }
        step(60);
        // Each case needs the previous dialog gone, as dialogOf returns the first one it finds and
        // could otherwise pick the old one.
        EXPECT_EQ(dialogOf(map), nullptr);
    }
}

} // namespace
