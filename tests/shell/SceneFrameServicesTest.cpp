// The scene base's services for the games' frame: the story picture of a
// number, the frame-event convention (a name with a colon plays its sound),
// a timeline of the scene document with its frame events, one-off timers and
// their cancelling, node lookups that name a missing node, the countdown's
// pictures, and a create function given no layer.
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXLayerJson.h"
#include "shell/PBase.h"
#include "tests/shell/ShellFixture.h"
#include "tests/shell/TestScene.h"

namespace {

using zt::TestScene;

class SceneFrameServicesTest : public zt::ShellTest {};

TEST(SceneFrameServices, StoryPicturesCarryTheNumberInThreeDigits) {
    EXPECT_EQ(PBase::storyPictureOf(1), "game/p032_story/p001.png");
    EXPECT_EQ(PBase::storyPictureOf(12), "game/p032_story/p012.png");
    EXPECT_EQ(PBase::storyPictureOf(16), "game/p032_story/p016.png");
}

TEST_F(SceneFrameServicesTest, ANameWithAColonPlaysItsSoundAndOnlyThat) {
    struct Case {
        const char* event;
        bool sound;
        const char* played;  // the sound line, or null
    };
    const Case cases[] = {
        {"Common:button", true, "Common:button"},
        {"Nope:none", true, nullptr},  // a key the table lacks: taken, nothing plays
        {"Aniend", false, nullptr},
        {"AniEnd", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        activity_.clear();
        EXPECT_EQ(PBase::playEventSound(c.event), c.sound);
        if (c.played)
            EXPECT_EQ(activity("sound"), std::vector<std::string>{c.played});
        else
            EXPECT_TRUE(activity("sound").empty());
    }
}

// The document's timeline runs once and hands each frame event to the
// caller by name; a name it lacks, or no document, gives null.
TEST_F(SceneFrameServicesTest, ASceneTimelineHandsItsFrameEventsOver) {
    TestScene* game = TestScene::run(GAME_P008, true, "game/json/p008_catchFish.json");
    ASSERT_NE(game, nullptr);
    std::vector<std::string> events;
    QXActionTimeline* timeline =
        game->playSceneTimeline("intro", true, [&events](const std::string& event) { events.push_back(event); });
    ASSERT_NE(timeline, nullptr);
    runFor(5);
    EXPECT_EQ(events, std::vector<std::string>{"Aniend"});

    ze::LogCapture log;
    EXPECT_EQ(game->playSceneTimeline("noSuchTimeline", false, nullptr), nullptr);
    EXPECT_TRUE(log.contains("noSuchTimeline"));
    TestScene* bare = TestScene::run(GAME_P008);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->playSceneTimeline("intro", false, nullptr), nullptr);
}

TEST_F(SceneFrameServicesTest, ATimerRunsOnceAfterItsTimeUnlessCancelled) {
    TestScene* game = TestScene::run(GAME_P004);
    ASSERT_NE(game, nullptr);
    int fired = 0, cancelled = 0;
    const int64_t startMs = sinceOrigin();
    int64_t firedMs = -1;
    game->runAfter(0.5f, [&] {
        ++fired;
        firedMs = sinceOrigin() - startMs;
    });
    ze::Node* timer = game->runAfter(0.5f, [&] { ++cancelled; });
    ASSERT_NE(timer, nullptr);
    timer->stopAllActions();
    runFor(2);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(firedMs, 500, 34);
    EXPECT_EQ(cancelled, 0);
}

// A missing node is named in the log; without a document nothing is looked up
// and nothing more is said (the document's own line told why).
TEST_F(SceneFrameServicesTest, LookupsNameAMissingNode) {
    TestScene* game = TestScene::run(GAME_P008, true, "game/json/p008_catchFish.json");
    ASSERT_NE(game, nullptr);
    ze::LogCapture log;
    EXPECT_NE(game->findSceneSkeleton("bearSP"), nullptr);
    EXPECT_NE(game->findSceneLayer("iceLayer"), nullptr);
    EXPECT_NE(game->findSceneSprite("bg"), nullptr);
    EXPECT_NE(game->findSceneLabel("numbers"), nullptr);
    EXPECT_NE(game->findSceneNode("teach_pos"), nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(game->findSceneSprite("bearSP"), nullptr);  // there, but of another kind
    EXPECT_EQ(game->findSceneLayer("noSuchLayer"), nullptr);
    EXPECT_TRUE(log.contains("without its node bearSP of game/json/p008_catchFish.json"));
    EXPECT_TRUE(log.contains("without its node noSuchLayer"));

    TestScene* bare = TestScene::run(GAME_P008);
    ASSERT_NE(bare, nullptr);
    ze::LogCapture quiet;
    EXPECT_EQ(bare->findSceneNode("bearSP"), nullptr);
    EXPECT_TRUE(quiet.lines().empty());
}

TEST_F(SceneFrameServicesTest, TheGamesCountdownUsesTheCommonPictures) {
    TestScene* game = TestScene::run(GAME_P010, true, "game/json/p010_jump.json");
    ASSERT_NE(game, nullptr);
    game->playGameCountDown();
    EXPECT_EQ(game->countDownImages[0], "game/common/view_3.png");
    EXPECT_EQ(game->countDownImages[1], "game/common/view_2.png");
    EXPECT_EQ(game->countDownImages[2], "game/common/view_1.png");
    EXPECT_EQ(game->countDownImages[3], "game/common/go.png");
    runFor(4.5);
    EXPECT_EQ(game->countDownCalls, 1);
}

TEST_F(SceneFrameServicesTest, ACreateFunctionGivenNoLayerMakesNoSceneAndSaysSo) {
    ze::LogCapture log;
    EXPECT_EQ(PBase::createGameScene(nullptr, nullptr, "P099"), nullptr);
    EXPECT_TRUE(log.contains("no layer was made for P099"));
}

} // namespace
