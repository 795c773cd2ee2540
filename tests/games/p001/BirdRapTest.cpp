// The bird choice and the bird rap on the virtual clock: the choice and its
// hand-over to the rap scene, the recording's tick, next button and platform
// actions, leaving during the recording, the playback's answers after the
// scene has gone, the DJ stage's disc, speaker and birds, and the end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

#include "engine/render/Label.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "games/p001/P001.h"
#include "games/p001/P001_recorder.h"
#include "helpers/YHUtil.h"
#include "shell/core/Common.h"
#include "shell/core/ConParam.h"
#include "shell/core/GameManager.h"
#include "tests/games/GameFrameFixture.h"
#include "tests/support/TempDir.h"
#include "ui-kit/KVModalDialog.h"
#include "ui-kit/KVToolbar.h"

namespace {

class BirdRapTest : public zt::GameFrameTest {
protected:
    // The rap scene running with the bird chosen.
    P001_recorder* rapWithBird(int bird) {
        GameManager::getInstance()->setBirdTag(bird);
        return dynamic_cast<P001_recorder*>(runScene(GAME_P001_RECORDER));
    }

    // Steps until the recording phase has begun (the wave runs); its time, or -1.
    int64_t untilRecordingPhase(P001_recorder* rap) {
        return stepUntil([rap] { return rap->waveSkeleton && rap->waveSkeleton->getAnimationName() == "aniRun"; },
                         12);
    }

    // The recording ended by its next button, then steps until the DJ stage is on.
    bool untilDJStage(P001_recorder* rap) {
        if (untilRecordingPhase(rap) < 0) return false;
        runFor(5.5);
        if (!rap->recordingNextButton) return false;
        tapNode(rap->recordingNextButton);
        return stepUntil([rap] { return !rap->beatKey.empty(); }, 15) >= 0;
    }

    // The leave popup's document shown by the rap scene's own back button.
    QXLayerJson* openPopup(P001_recorder* rap) {
        tapNode(rap->ownBackButton);
        for (ze::Node* child : rap->getChildren())
            if (auto* dialog = dynamic_cast<KVModalDialog*>(child))
                if (dialog->isShowing() && !dialog->getChildren().empty())
                    return dynamic_cast<QXLayerJson*>(dialog->getChildren().back());
        return nullptr;
    }

    // The numbers of the voice actions (45 to 48) in the order they were sent.
    std::vector<int> voiceActions() const {
        std::vector<int> out;
        for (const std::string& line : activity("platform"))
            for (int action = 45; action <= 48; ++action)
                if (line.find(" " + std::to_string(action) + " ") != std::string::npos &&
                    line.compare(0, 6, "answer") != 0)
                    out.push_back(action);
        return out;
    }

    // The generated document of that file with each named node renamed away,
    // found before the generated tree.
    void documentWithout(const char* file, const std::vector<std::string>& names) {
        std::ifstream in(std::string(ZOO_GAME_RESOURCES) + "/" + file);
        std::stringstream text;
        text << in.rdbuf();
        std::string json = text.str();
        for (const std::string& name : names) {
            const std::string quoted = "\"Name\": \"" + name + "\"";
            const size_t at = json.find(quoted);
            ASSERT_NE(at, std::string::npos) << name;
            json.replace(at, quoted.size(), "\"Name\": \"" + name + "_gone\"");
        }
        const std::string path = damaged_.path() + "/" + file;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << json;
        ze::FileUtils::getInstance()->addSearchPath(damaged_.path(), true);
    }

    zt::TempDir damaged_;

    ze::Vec2 worldCentre(ze::Node* node) {
        const ze::Size size = node->getContentSize();
        return node->convertToWorldSpace(ze::Vec2(size.width / 2, size.height / 2));
    }
};

// --- The bird choice ------------------------------------------------------------------------------------

// Each head in turn: taps before the story has closed do nothing; the first
// of two quick taps is the choice, stored at once; the other heads leave 2 s
// later (back-in for 1 and 2, so they first dip below their place; linear for
// 3); 4.9 s after the tap the rap scene runs with that bird, without the
// loading scene.
TEST_F(BirdRapTest, EachHeadChosenInTurnReachesTheRapSceneDirectly) {
    for (int choice = 1; choice <= 3; ++choice) {
        SCOPED_TRACE(choice);
        GameManager::getInstance()->setBirdTag(0);
        auto* game = dynamic_cast<P001*>(runScene(GAME_P001));
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->heads.size(), 3u);
        runFor(1.5);
        tapNode(game->heads[choice - 1]);
        EXPECT_EQ(GameManager::getInstance()->getBirdTag(), 0);

        ASSERT_GE(stepUntil([game] { return game->storyJson != nullptr; }, 5), 0);
        backKey();  // the story closes
        ASSERT_GE(stepUntil([game] { return game->heads[0]->isEnabled(); }, 3), 0);
        runFor(3);  // the story's dialog goes
        activity_.clear();
        QXSprite* other = game->heads[choice % 3];
        const float startY = other->getPositionY();
        const int64_t tapAt = sinceOrigin();
        tapNode(game->heads[choice - 1]);
        tapNode(other);
        EXPECT_EQ(GameManager::getInstance()->getBirdTag(), choice);
        EXPECT_FALSE(game->heads[0]->isEnabled());
        EXPECT_TRUE(hasActivity("sound", "Bird:start0" + std::to_string(choice)));
        EXPECT_EQ(countActivity("sound", "Common:button"), 1);

        // A quarter of a second into the 0.5 s flight.
        stepUntil([&] { return sinceOrigin() - tapAt >= 2250; }, 3);
        if (choice == 3)
            EXPECT_GT(other->getPositionY(), startY + 100);
        else
            EXPECT_LT(other->getPositionY(), startY);
        EXPECT_EQ(countActivity("sound", "Common:sfx_05"), 2);

        const int64_t shownMs =
            untilMs([this] { return dynamic_cast<P001_recorder*>(PBase::getRunningBase()) != nullptr; }, tapAt, 6);
        EXPECT_NEAR(shownMs, 4900, 70);  // the tap's two frames and the scene change's
        auto* rap = dynamic_cast<P001_recorder*>(PBase::getRunningBase());
        ASSERT_NE(rap, nullptr);
        EXPECT_EQ(P001_recorder::chosenBird(), choice);
        EXPECT_TRUE(activity("goto").empty());
        EXPECT_EQ(activity("scene"), std::vector<std::string>{"P001_recorder"});
        EXPECT_TRUE(hasActivity("sound", "Common:sfx_07"));
    }
}

// Without the big screen and the second head the choice still hands over;
// each missing node is logged by name.
TEST_F(BirdRapTest, TheChoiceGoesOnWithoutTheNodesItLacks) {
    documentWithout(P001::kSceneFile, {"bigScreenSP", "head_002"});
    ze::LogCapture log;
    auto* game = dynamic_cast<P001*>(runScene(GAME_P001));
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(log.contains("bigScreenSP"));
    EXPECT_TRUE(log.contains("head_002"));
    ASSERT_EQ(game->heads.size(), 2u);
    game->storyCallback();
    tapNode(game->heads[1]);
    EXPECT_EQ(GameManager::getInstance()->getBirdTag(), 3);
    EXPECT_GE(stepUntil([] { return dynamic_cast<P001_recorder*>(PBase::getRunningBase()) != nullptr; }, 6), 0);
}

// --- The recording ----------------------------------------------------------------------------------------

// The phase: action 45 with the bird's factor 0.5 s in; "19" after the first
// second, the next button after 5 s; a second "MCInAniend" changes nothing;
// after 20 ticks "00", action 46 and the reset in the same tick, and the
// microphone leaves 1 s later.
TEST_F(BirdRapTest, TheRecordingRunsTwentySecondsWithItsFactorAndStops) {
    const float factors[] = {1.15f, 0.8f, 1.3f};
    const char* sent[] = {"1.000000,1.000000,1.150000,0,2.000000", "1.000000,1.000000,0.800000,0,2.000000",
                          "1.000000,1.000000,1.300000,0,2.000000"};
    for (int bird = 1; bird <= 3; ++bird) EXPECT_FLOAT_EQ(P001_recorder::pitchFactorOf(bird), factors[bird - 1]);

    P001_recorder* rap = rapWithBird(2);
    ASSERT_NE(rap, nullptr);
    const int64_t phase = untilRecordingPhase(rap);
    ASSERT_GE(phase, 0);
    EXPECT_EQ(rap->secondsLabel->getTag(), 1);
    EXPECT_EQ(rap->secondsLabel->getString(), "20");
    EXPECT_EQ(untilMs([this] { return !platformCalls(45).empty(); }, phase, 1), 500);
    EXPECT_EQ(platformCalls(45), std::vector<std::string>{std::string("callback 45 tag 0 \"") + sent[1] + "\""});
    EXPECT_EQ(rap->statusLabel->getString(), "recording...");
    EXPECT_NEAR(untilMs([rap] { return rap->secondsLabel->getString() == "19"; }, phase, 2), 1000, 20);

    // The microphone's own sound has no row and stays silent.
    EXPECT_FALSE(hasActivity("sound", "P001:sfx_007"));
    const int changes = countActivity("sound", "Effect:change01");
    rap->onFrameEvent("MCInAniend");
    EXPECT_EQ(countActivity("sound", "Effect:change01"), changes);

    EXPECT_NEAR(untilMs([rap] { return rap->recordingNextButton != nullptr; }, phase, 5), 5000, 20);
    EXPECT_TRUE(rap->recordingNextButton->isEnabled());

    const int64_t end = untilMs([rap] { return rap->secondsLabel->getString() == "00"; }, phase, 21);
    EXPECT_NEAR(end, 20000, 20);
    EXPECT_EQ(platformCalls(46).size(), 1u);
    EXPECT_EQ(rap->secondsLabel->getTag(), 0);
    EXPECT_EQ(rap->remainingSeconds, 20);
    EXPECT_FALSE(rap->recordingStarted);
    EXPECT_FALSE(rap->recordingNextButton->isEnabled());
    runFor(0.5);
    EXPECT_EQ(rap->secondsLabel->getString(), "00");  // the tick stopped with the reset
    EXPECT_GE(stepUntil([this] { return hasActivity("sound", "Effect:correct01"); }, 1), 0);
}

// The next button ends the recording at once; then the DJ phase: the
// playback (47) after the stop (46), "playing..." on "started", the base's
// next button and the playback again on "stoped"; next ends the game once
// as game 1, plainly, with the stop of playback "0".
TEST_F(BirdRapTest, TheNextButtonsEndTheRecordingAndThenTheGame) {
    P001_recorder* rap = rapWithBird(3);
    ASSERT_NE(rap, nullptr);
    ASSERT_TRUE(untilDJStage(rap));
    EXPECT_EQ(rap->beatKey, "P001:bgm03");
    EXPECT_TRUE(hasActivity("sound", "P001:bgm03"));
    EXPECT_EQ(rap->perch, rap->birds[0]->getParent());
    EXPECT_EQ(rap->perch, rap->birds[1]->getParent());
    EXPECT_NE(rap->perch, rap->birds[2]->getParent());
    EXPECT_EQ((std::vector<int>{45, 46, 47}), voiceActions());
    EXPECT_EQ(rap->nextButton, nullptr);

    ASSERT_GE(stepUntil([rap] { return rap->statusLabel->getString() == "playing..."; }, 1), 0);
    ASSERT_GE(stepUntil([rap] { return rap->nextButton != nullptr; }, 10), 0);
    EXPECT_EQ((std::vector<int>{45, 46, 47, 48, 47}), voiceActions());
    EXPECT_EQ(platformCalls(48), std::vector<std::string>{"void 48 \"1\""});

    runFor(0.5);
    activity_.clear();
    tapNode(rap->nextButton);
    EXPECT_EQ(platformCalls(48), std::vector<std::string>{"void 48 \"0\""});
    EXPECT_TRUE(rap->finished);
    EXPECT_FALSE(rap->ownBackButton->isEnabled());
    EXPECT_TRUE(hasActivity("sound", "Common:sfx_12"));
    ASSERT_GE(stepUntil([this] { return !activity("complete").empty(); }, 5), 0);
    EXPECT_EQ(activity("complete"), std::vector<std::string>{"1 won 1"});
    EXPECT_TRUE(hasActivity("sound", "P031:end01_3"));
    EXPECT_FALSE(rap->ownBackButton->isVisible());
    // A late answer to the stop restarts nothing.
    zoo::platform::DesktopPlatform::injectNow(0, QXUtils::ACTION_TALKING_START_PLAY_LAST, "stoped");
    EXPECT_TRUE(platformCalls(47).empty());
    runFor(4);
    EXPECT_EQ(activity("complete").size(), 1u);
}

// --- Leaving ------------------------------------------------------------------------------------------------

// Leaving with "correct" during the recording stops the recording (46) and
// the playback ("0") and goes to the map.
TEST_F(BirdRapTest, LeavingDuringTheRecordingStopsIt) {
    P001_recorder* rap = rapWithBird(1);
    ASSERT_NE(rap, nullptr);
    ASSERT_GE(untilRecordingPhase(rap), 0);
    runFor(2);
    ASSERT_TRUE(rap->recordingStarted);
    activity_.clear();
    QXLayerJson* popup = openPopup(rap);
    ASSERT_NE(popup, nullptr);
    runFor(1);
    EXPECT_TRUE(director()->isPaused());
    tapNode(popup->getSubNode("correct"));
    EXPECT_EQ(platformCalls(46), std::vector<std::string>{"void 46 \"\""});
    EXPECT_EQ(platformCalls(48), std::vector<std::string>{"void 48 \"0\""});
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"15 accepted"});
    EXPECT_EQ(rap->remainingSeconds, 0);
}

// The popup closed before its pause came leaves the game running; one that
// stays open pauses the tick, and "close" goes on where it stopped.
TEST_F(BirdRapTest, ThePopupPausesTheRecordingOnlyWhileItIsOpen) {
    P001_recorder* rap = rapWithBird(2);
    ASSERT_NE(rap, nullptr);
    ASSERT_GE(untilRecordingPhase(rap), 0);
    runFor(1.2);
    QXLayerJson* popup = openPopup(rap);
    ASSERT_NE(popup, nullptr);
    step(18);  // 0.3 s
    tapNode(popup->getSubNode("close"));
    runFor(1);
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(rap->secondsLabel->getString(), "18");

    popup = openPopup(rap);
    ASSERT_NE(popup, nullptr);
    runFor(0.5);
    ASSERT_TRUE(director()->isPaused());
    const std::string shown = rap->secondsLabel->getString();
    runFor(3);
    EXPECT_EQ(rap->secondsLabel->getString(), shown);
    tapNode(popup->getSubNode("close"));
    EXPECT_FALSE(director()->isPaused());
    EXPECT_TRUE(rap->ownBackButton->isEnabled());
    runFor(1.05);
    EXPECT_EQ(std::stoi(rap->secondsLabel->getString()), std::stoi(shown) - 1);
}

// Answers of the playback that arrive once the scene is gone reach nothing.
TEST_F(BirdRapTest, PlaybackAnswersAfterTheSceneHasGoneReachNothing) {
    P001_recorder* rap = rapWithBird(1);
    ASSERT_NE(rap, nullptr);
    ASSERT_TRUE(untilDJStage(rap));
    QXLayerJson* popup = openPopup(rap);
    ASSERT_NE(popup, nullptr);
    tapNode(popup->getSubNode("correct"));
    ASSERT_GE(stepUntil([this] { return PBase::getRunningBase() == nullptr || hasActivity("scene", "Loading"); }, 3),
              0);
    runFor(0.5);
    EXPECT_FALSE(QXUtils::hasActionCallback());
    activity_.clear();
    zoo::platform::DesktopPlatform::injectNow(0, QXUtils::ACTION_TALKING_START_PLAY_LAST, "started");
    zoo::platform::DesktopPlatform::injectNow(0, QXUtils::ACTION_TALKING_START_PLAY_LAST, "stoped");
    step();
    EXPECT_TRUE(platformCalls(47).empty());
    EXPECT_TRUE(platformCalls(48).empty());
}

// --- The DJ stage ---------------------------------------------------------------------------------------------

// The disc follows the finger from its rotation at the last release (0 at
// the first grab), spins between touches, and scratches at most once per
// 2.5 s of dragging.
TEST_F(BirdRapTest, TheDiscFollowsTheFingerFromItsLastRelease) {
    P001_recorder* rap = rapWithBird(2);
    ASSERT_NE(rap, nullptr);
    ASSERT_TRUE(untilDJStage(rap));
    QXSprite* disc = rap->disc;
    ASSERT_NE(disc, nullptr);
    const ze::Vec2 centre = worldCentre(disc);
    const ze::Vec2 right = centre + ze::Vec2(60, 0);
    const ze::Vec2 top = centre + ze::Vec2(0, 60);
    const ze::Vec2 local = disc->getPosition();
    const float sweep = YHUtil::getDegreesOfTwoPoint(local, local + ze::Vec2(0, 60)) -
                        YHUtil::getDegreesOfTwoPoint(local, local + ze::Vec2(60, 0));
    ASSERT_NE(std::fmod(sweep, 360.0f), 0.0f);

    runFor(1);
    EXPECT_NE(disc->getRotation(), 0.0f);  // it spins
    activity_.clear();
    zt::injectTouch(ze::TouchPhase::Began, 0, right.x, right.y);
    step();
    zt::injectTouch(ze::TouchPhase::Moved, 0, top.x, top.y);
    step();
    EXPECT_FLOAT_EQ(disc->getRotation(), sweep);
    // Six seconds of small moves: the scratch at 0, 2.5 and 5 s.
    for (int i = 0; i < 360; ++i) {
        const ze::Vec2 at = top + ze::Vec2(i % 2 ? 1.0f : -1.0f, 0);
        zt::injectTouch(ze::TouchPhase::Moved, 0, at.x, at.y);
        step();
    }
    zt::injectTouch(ze::TouchPhase::Moved, 0, top.x, top.y);
    step();
    EXPECT_EQ(countActivity("sound", "P001:sfx_01"), 3);
    zt::injectTouch(ze::TouchPhase::Ended, 0, top.x, top.y);
    step();
    EXPECT_FLOAT_EQ(rap->discReleaseRotation, sweep);

    runFor(1);
    EXPECT_NE(disc->getRotation(), sweep);  // spinning again
    zt::injectTouch(ze::TouchPhase::Began, 0, right.x, right.y);
    step();
    zt::injectTouch(ze::TouchPhase::Moved, 0, top.x, top.y);
    step();
    EXPECT_FLOAT_EQ(disc->getRotation(), 2 * sweep);
    zt::injectTouch(ze::TouchPhase::Ended, 0, top.x, top.y);
    step();
}

// The speaker pauses and resumes the beat (tag 0, 1, 0); an other bird raps
// on a tap, the chosen one never.
TEST_F(BirdRapTest, TheSpeakerSwitchesTheBeatAndTheOtherBirdsRapOnATap) {
    P001_recorder* rap = rapWithBird(1);
    ASSERT_NE(rap, nullptr);
    ASSERT_TRUE(untilDJStage(rap));
    const ConParam* beat = Common::sound.findConParam("P001:bgm01");
    ASSERT_NE(beat, nullptr);
    EXPECT_EQ(rap->speaker->getTag(), 0);
    tapNode(rap->speaker);
    EXPECT_EQ(rap->speaker->getTag(), 1);
    EXPECT_TRUE(beat->paused);
    EXPECT_EQ(rap->speaker->getAnimationName(), "aniIdle");
    tapNode(rap->speaker);
    EXPECT_EQ(rap->speaker->getTag(), 0);
    EXPECT_FALSE(beat->paused);
    EXPECT_EQ(rap->speaker->getAnimationName(), "aniRun");

    runFor(1.5);  // the other birds have landed
    activity_.clear();
    EXPECT_FALSE(static_cast<bool>(rap->birds[0]->getOnClick()));
    tapNode(rap->birds[0]);
    tapNode(rap->birds[2]);
    EXPECT_FALSE(hasActivity("sound", "P001:rap_bird01"));
    EXPECT_TRUE(hasActivity("sound", "P001:rap_bird03"));
    EXPECT_EQ(rap->birds[2]->getAnimationName().compare(0, 6, "aniRap"), 0);
}

// Without its timer box's seconds label, the disc, the speaker, the
// microphone layer and the perch, the rap logs each name and still plays
// through to its end.
TEST_F(BirdRapTest, TheRapGoesOnWithoutTheNodesItLacks) {
    documentWithout(P001_recorder::kSceneFile, {"second", "cd", "soundSP", "MCLayer", "stick"});
    ze::LogCapture log;
    P001_recorder* rap = rapWithBird(2);
    ASSERT_NE(rap, nullptr);
    for (const char* name : {"second", "cd", "soundSP", "MCLayer", "stick"}) EXPECT_TRUE(log.contains(name)) << name;
    const int64_t phase = untilRecordingPhase(rap);
    ASSERT_GE(phase, 0);
    EXPECT_EQ(untilMs([this] { return !platformCalls(45).empty(); }, phase, 1), 500);
    runFor(5.5);
    ASSERT_NE(rap->recordingNextButton, nullptr);
    tapNode(rap->recordingNextButton);
    ASSERT_GE(stepUntil([this] { return !platformCalls(47).empty(); }, 15), 0);
    ASSERT_GE(stepUntil([rap] { return rap->nextButton != nullptr; }, 10), 0);
    runFor(0.5);
    tapNode(rap->nextButton);
    ASSERT_GE(stepUntil([this] { return !activity("complete").empty(); }, 5), 0);
    EXPECT_EQ(activity("complete"), std::vector<std::string>{"1 won 1"});
}

} // namespace
