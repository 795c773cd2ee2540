// The title scene: its toolbar and the music button's place by screen kind,
// the entrance (more-games button, music, no banner, the intro and its two
// voices, the start button hidden and disabled), the intro's first completion
// (idle loop, the start button popping in and tappable 0.3 s later, the animal
// voices at one interval of 3 to 7 s drawn per visit, a voice still playing
// left alone), an intro that never completes, the start sequence to the map
// once, the information and music buttons, leaving, and a document that does
// not load. The parents' button, which DEBUG_APP decides, is tested with the
// debug game menu (tests/shell/DebugMenuTest.cpp).
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Random.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSkeletonAnimation.h"
#include "scenes/Welcome.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/TempDir.h"
#include "ui-kit/KVModalDialog.h"
#include "ui-kit/KVTags.h"
#include "ui-kit/KVToolbar.h"

namespace {

// A small frame keeps the many drawn frames of the voice tests cheap.
class WelcomeTest : public zt::ShellTest {
protected:
    WelcomeTest() : zt::ShellTest(341, 192) {}

    // The title through its registered create function, running and entered
    // (at the test's time origin or later).
    Welcome* runTitle() {
        at(0);
        auto* title = dynamic_cast<Welcome*>(runScene(GAME_WELCOME));
        EXPECT_NE(title, nullptr);
        return title;
    }
    static QXSkeletonAnimation* intro(Welcome* title) { return title->sceneJson->getSubSkeleton("SP_In"); }
    static QXButton* start(Welcome* title) { return title->sceneJson->getSubButton("start"); }
    // Steps frames for `seconds`, noting each sound played with the
    // milliseconds since the test's origin.
    std::vector<std::pair<std::string, int64_t>> soundsFor(double seconds) {
        std::vector<std::pair<std::string, int64_t>> out;
        size_t seen = activity("sound").size();
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            step();
            const std::vector<std::string> sounds = activity("sound");
            for (; seen < sounds.size(); ++seen) out.emplace_back(sounds[seen], sinceOrigin());
        }
        return out;
    }
    static bool isVoice(const std::string& key) {
        return key == "Homepage:giraffe" || key == "Homepage:bear" || key == "Homepage:elephant" ||
               key == "Homepage:squirrel";
    }
    // The times of the animal voices among the sounds.
    static std::vector<int64_t> voiceTimes(const std::vector<std::pair<std::string, int64_t>>& sounds) {
        std::vector<int64_t> out;
        for (const auto& s : sounds)
            if (isVoice(s.first)) out.push_back(s.second);
        return out;
    }
    static KVModalDialog* dialogOf(PBase* base) {
        for (ze::Node* child : base->getChildren())
            if (auto* dialog = dynamic_cast<KVModalDialog*>(child)) return dialog;
        return nullptr;
    }
};

constexpr int64_t kFrameMs = 17;

TEST_F(WelcomeTest, TheToolbarHoldsItsThreeButtonsInTheCorners) {
    Welcome* title = runTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->toolbar, nullptr);
    EXPECT_EQ(title->toolbar->getParent(), title);
    EXPECT_EQ(title->toolbar->getLocalZOrder(), Welcome::kZToolbar);
    const float ox = title->visibleOrigin.x, oy = title->visibleOrigin.y;
    const float maxX = ox + title->visibleSize.width, maxY = oy + title->visibleSize.height;
    struct Case {
        int tag;
        const char* picture;
        ze::Vec2 position, anchor;
    } cases[] = {
        {Welcome::kTagParents, "button/forParents.png", {ox + 20, maxY - 20}, {0, 1}},
        {Welcome::kTagInfo, "button/uiButton014.png", {ox + 20, oy + 20}, {0, 0}},
        // The music button shows the switch's state: music on.
        {TAG_MUSIC, "button/uiButton015.png", {maxX - 115, oy + 25}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QXButton* button = title->toolbar->getButtonByTag(c.tag);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getSpriteFileName(), c.picture);
        EXPECT_EQ(button->getPosition(), c.position);
        EXPECT_EQ(button->getAnchorPoint(), c.anchor);
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_TRUE(title->effectKey.empty());
}

TEST_F(WelcomeTest, OnAPhoneTheMusicButtonSitsFurtherIn) {
    platform_.setAnswer(QXUtils::ACTION_GET_DEVICE_TYPE, "iPhone7,2");
    Welcome* title = runTitle();
    ASSERT_NE(title, nullptr);
    QXButton* music = title->toolbar->getButtonByTag(TAG_MUSIC);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->getPosition(), ze::Vec2(title->visibleOrigin.x + title->visibleSize.width - 160,
                                             title->visibleOrigin.y + 20));
}

// The entrance: the platform's more-games button, the music, no banner; the
// intro plays with "Homepage:title" and 1 s later "Homepage:animal"; the start
// button is hidden and disabled, so a tap on it does nothing.
TEST_F(WelcomeTest, TheEntranceStartsTheIntroWithTheStartButtonHidden) {
    Welcome* title = runTitle();
    ASSERT_NE(title, nullptr);
    const int64_t enteredMs = sinceOrigin();
    // 74 x 74 design units in the frame's pixels.
    const std::string side = std::to_string(QXUtils::design2RuntimeW(74));
    EXPECT_EQ(platformCalls(19), std::vector<std::string>{"void 19 \"-1,-1," + side + "," + side +
                                                          ",1,TPGOOGLE000001,market://search?q=pub:Vantor\""});
    EXPECT_EQ(activity("music"), std::vector<std::string>{"BGM:p041_main"});
    QXButton* button = start(title);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->isInvisibleTouchAble());

    const auto sounds = soundsFor(0.3);
    EXPECT_EQ(intro(title)->getPlayingAnimationName(), "aniIn");
    EXPECT_FALSE(intro(title)->isAnimationLoop());
    tapNode(button);
    const auto later = soundsFor(1.0);
    std::vector<std::pair<std::string, int64_t>> all = sounds;
    all.insert(all.end(), later.begin(), later.end());
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].first, "Homepage:title");
    EXPECT_LE(all[0].second - enteredMs, 2 * kFrameMs);
    const auto animal = std::find_if(all.begin(), all.end(), [](const auto& s) { return s.first == "Homepage:animal"; });
    ASSERT_NE(animal, all.end());
    EXPECT_NEAR(animal->second - all[0].second, 1000, kFrameMs);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& s) { return s.first == "Common:button"; }), 0);
    EXPECT_TRUE(activity("goto").empty());
    EXPECT_TRUE(platformCalls(12).empty());
}

// The intro's first completion: the idle loop, the start button popping in
// (tappable 0.3 s later, breathing) and a voice at once, then again at one
// interval of 3 to 7 s; the idle's own loops change nothing.
TEST_F(WelcomeTest, TheIntrosFirstCompletionBringsTheStartButtonAndTheVoices) {
    Welcome* title = runTitle();
    ASSERT_NE(title, nullptr);
    QXSkeletonAnimation* sign = intro(title);
    QXButton* button = start(title);
    const int64_t completedMs = stepUntil([&] { return sign->getTag() == 1; }, 2);
    ASSERT_GE(completedMs, 0);
    EXPECT_EQ(sign->getPlayingAnimationName(), "aniIdle");
    EXPECT_TRUE(sign->isAnimationLoop());
    step();
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    const int64_t enabledMs = stepUntil([&] { return button->isEnabled(); }, 1);
    EXPECT_NEAR(enabledMs - completedMs, 300, kFrameMs);
    EXPECT_EQ(button->getNormalAniType(), QXButton::NormalAniType::Breath);
    // The first voice came with the completion.
    EXPECT_TRUE(isVoice(title->effectKey));
    ASSERT_FALSE(activity("sound").empty());
    EXPECT_EQ(activity("sound").back(), title->effectKey);

    const auto sounds = soundsFor(16);
    std::vector<int64_t> voices = voiceTimes(sounds);
    voices.insert(voices.begin(), completedMs);
    ASSERT_GE(voices.size(), 3u);
    const int64_t interval = voices[1] - voices[0];
    EXPECT_GE(interval, 3000 - kFrameMs);
    EXPECT_LE(interval, 7000 + kFrameMs);
    for (size_t i = 2; i < voices.size(); ++i) EXPECT_NEAR(voices[i] - voices[i - 1], interval, kFrameMs) << i;
    EXPECT_EQ(sign->getPlayingAnimationName(), "aniIdle");
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const auto& s) { return s.first == "Homepage:title"; }),
              0);
}

// The interval is drawn once per visit: visits at other times hear other intervals.
TEST_F(WelcomeTest, EachVisitDrawsItsOwnVoiceInterval) {
    std::set<int64_t> intervals;
    for (int visit = 0; visit < 5; ++visit) {
        SCOPED_TRACE(visit);
        at(sinceOrigin() + 1000 * visit);
        Welcome* title = runTitle();
        ASSERT_NE(title, nullptr);
        // The entrance completes after 0.5 s, the second voice comes 3 to 7 s later.
        const std::vector<int64_t> voices = voiceTimes(soundsFor(8));
        ASSERT_GE(voices.size(), 2u);
        const int64_t seconds = (voices[1] - voices[0] + 500) / 1000;
        EXPECT_GE(seconds, 3);
        EXPECT_LE(seconds, 7);
        intervals.insert(seconds);
    }
    EXPECT_GE(intervals.size(), 2u);
}

// A voice still playing when its turn comes is neither restarted nor replaced.
TEST_F(WelcomeTest, AVoiceStillPlayingIsLeftAlone) {
    Welcome* title = runTitle();
    ASSERT_NE(title, nullptr);
    ze::Random::instance().seed(7);
    title->playZooEffect();
    const std::string first = title->effectKey;
    ASSERT_TRUE(isVoice(first));
    ASSERT_TRUE(Common::sound.isPlaying(first));
    // The same draw again finds that voice playing.
    ze::Random::instance().seed(7);
    activity_.clear();
    title->playZooEffect();
    EXPECT_EQ(title->effectKey, first);
    EXPECT_TRUE(activity("sound").empty());
    // Once it has ended, the same voice plays again.
    ASSERT_GE(stepUntil([&] { return !Common::sound.isPlaying(first); }, 4), 0);
    ze::Random::instance().seed(7);
    activity_.clear();
    title->playZooEffect();
    EXPECT_EQ(activity("sound"), std::vector<std::string>{first});
}

TEST_F(WelcomeTest, AnIntroThatNeverCompletesLeavesTheStartButtonHidden) {
    Welcome* title = runTitle();
    ASSERT_NE(title, nullptr);
    step(3);
    intro(title)->stopAllAnimation();
    const auto sounds = soundsFor(4);
    EXPECT_FALSE(start(title)->isVisible());
    EXPECT_FALSE(start(title)->isEnabled());
    EXPECT_TRUE(voiceTimes(sounds).empty());
    EXPECT_TRUE(title->effectKey.empty());
}

// "start": "Common:button", the document and the button disabled, "starOut",
// and 0.4 s later the button hidden and the map asked for; a second tap finds
// everything disabled. The very first play offers no interstitial.
TEST_F(WelcomeTest, StartLeadsToTheMapOnce) {
    Welcome* title = runTitle();
    ASSERT_NE(title, nullptr);
    QXButton* button = start(title);
    ASSERT_GE(stepUntil([&] { return button->isEnabled(); }, 2), 0);
    activity_.clear();
    const int64_t tapMs = sinceOrigin();
    tapNode(button);
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:button"});
    EXPECT_FALSE(title->sceneJson->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(ze::UserDefault::getInstance()->getBoolForKey("isFirstPlay", true));
    EXPECT_TRUE(platformCalls(31).empty());
    tapNode(button);
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:button"});
    const int64_t gotoMs = stepUntil([&] { return !activity("goto").empty(); }, 1);
    EXPECT_NEAR(gotoMs - tapMs, 400, 2 * kFrameMs);
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"15 accepted"});
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(Loading::s_isLoading);
}

// Information: the info dialog; music: both switches off with the off
// picture, then on again.
TEST_F(WelcomeTest, TheInformationAndMusicButtons) {
    Welcome* title = runTitle();
    ASSERT_NE(title, nullptr);
    step(30);
    activity_.clear();
    tapNode(title->toolbar->getButtonByTag(Welcome::kTagInfo));
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Common:popup"});
    KVModalDialog* info = dialogOf(title);
    ASSERT_NE(info, nullptr);
    info->close(-1);
    step(60);

    QXButton* music = title->toolbar->getButtonByTag(TAG_MUSIC);
    activity_.clear();
    tapNode(music);
    EXPECT_EQ(activity("store"), std::vector<std::string>({"isBGMusicMute=1", "isEffectMute=1"}));
    EXPECT_EQ(music->getSpriteFileName(), "button/uiButton016.png");
    step(60);
    activity_.clear();
    tapNode(music);
    EXPECT_EQ(activity("store"), std::vector<std::string>({"isBGMusicMute=0", "isEffectMute=0"}));
    EXPECT_EQ(music->getSpriteFileName(), "button/uiButton015.png");
}

TEST_F(WelcomeTest, LeavingHidesTheBannerAndTheMoreGamesButton) {
    Welcome* title = runTitle();
    ASSERT_NE(title, nullptr);
    step(10);
    activity_.clear();
    director()->replaceScene(ze::Scene::create());
    step();
    EXPECT_EQ(activity("platform"), std::vector<std::string>({"void 13 \"\"", "void 20 \"\""}));
}

// A title document that does not parse: logged, and the title runs with its
// toolbar and back key, without the intro and the start button.
TEST_F(WelcomeTest, ADocumentThatDoesNotLoadLeavesTheToolbar) {
    zt::TempDir fixture;
    fixture.write("game/json/p042_home.json", "{ \"not a document\": ");
    ze::FileUtils::getInstance()->setSearchPaths({fixture.path(), ZOO_GAME_RESOURCES});
    Welcome* title = runTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->sceneJson, nullptr);
    ASSERT_NE(title->toolbar, nullptr);
    EXPECT_NE(title->toolbar->getButtonByTag(Welcome::kTagParents), nullptr);
    const auto sounds = soundsFor(5);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0].first, "Homepage:title");
    EXPECT_TRUE(voiceTimes(sounds).empty());
    backKey();
    EXPECT_EQ(platformCalls(16), std::vector<std::string>{"void 16 \"\""});
}

} // namespace
