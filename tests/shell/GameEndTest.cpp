// The game end: the win effect's sounds and five bursts, the three result
// popups with 1, 2 and 3 stars (and the plain two-heart popup) on the
// documents' frame events, buttons that answer only once they have come in,
// OK to the map after the delay, the fail path with its sounds, restart by a
// direct fade, and a second end that changes nothing.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSprite.h"
#include "helpers/ParticleEffectEx.h"
#include "shell/core/GameManager.h"
#include "shell/core/MessageHelper.h"
#include "tests/shell/ShellFixture.h"
#include "tests/shell/TestScene.h"
#include "ui-kit/KVModalDialogEx.h"

namespace {

using zt::TestScene;

// Brings game scenes to their end with completGame and checks what follows while the tests step
// the clock frame by frame. A win is followed through bursts, popup, stars and buttons to the tap
// that leaves the scene; a loss, a repeated end and a restart start from the same call. Sounds,
// results and scene requests are read back from the activity record, which is cleared before the
// part to be compared so that exact lists hold nothing older. Delays count from a sinceOrigin
// value taken at the end or at the tap.
constexpr int64_t kFrameMs = 17;
// The tolerance of the timing checks, 51 ms: a change is seen only when a frame is stepped, and
// chained actions can each end a frame late.
constexpr int64_t kChainMs = 3 * kFrameMs;

class GameEndTest : public zt::ShellTest {
protected:
    void SetUp() override {
        // The base fixture has to be up before the clock is put at the origin and the first frame
        // is stepped.
        zt::ShellTest::SetUp();
        at(0);
        step();
    }

    // Steps until the condition holds; the milliseconds since `startMs`.
    int64_t untilMs(const std::function<bool()>& condition, int64_t startMs, double seconds = 6) {
        // `startMs` is a sinceOrigin value, so passing the time of a tap gives the delay after
        // that tap. `seconds` limits the wait, and a condition that fails to come true does not
        // hang the test.
        return stepUntilSince(condition, startMs, seconds);
    }

    // Looks at direct children only, in child order; the win test takes the last one as the newest
    // burst.
    static std::vector<ParticleEffectEx*> bursts(PBase* base) {
        std::vector<ParticleEffectEx*> out;
        for (ze::Node* child : base->getChildren())
            if (auto* p = dynamic_cast<ParticleEffectEx*>(child)) out.push_back(p);
        return out;
    }
    // Gives the first dialog among the direct children, or null while no popup is up, which lets
    // the tests poll it for the popup's arrival.
    static KVModalDialogEx* popupDialog(PBase* base) {
        for (ze::Node* child : base->getChildren())
            if (auto* dialog = dynamic_cast<KVModalDialogEx*>(child)) return dialog;
        return nullptr;
    }
};

TEST_F(GameEndTest, WinPopupsBringTheirStarsInOnTheFrameEvents) {
    struct Case {
        // Selects the popup to expect: constWinPopup when true, winPopup when false.
        bool plain;
        int stars;
        // The wonHearts expected once the popup is up, which for the plain popup differs from the
        // stars passed in.
        int hearts;
        std::vector<int64_t> starMs;  // after star 1, for stars 2 and 3
        int64_t buttonsMs;           // "buttonIn" after star 1
    };
    const Case cases[] = {
        {false, 1, 1, {}, 700},
        {false, 2, 2, {350}, 700},
        {false, 3, 3, {350, 700}, 1050},
        {true, 3, 2, {300}, 600},  // the plain popup: two stars, two hearts, whatever was passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plain ? "plain" : "stars ") + std::to_string(c.stars));
        TestScene* game = TestScene::run(GAME_P006);
        ASSERT_NE(game, nullptr);
        // Drops what starting the scene recorded, so the complete, sound and goto lists below
        // belong to this end.
        activity_.clear();
        const int64_t startMs = sinceOrigin();
        game->completGame(GAME_P006, true, c.plain, c.stars, 2.0f);
        // The record keeps the number of stars passed in, not the number shown: the plain case
        // gives "6 won 3" although its popup brings in two.
        EXPECT_EQ(activity("complete"), std::vector<std::string>{"6 won " + std::to_string(c.stars)});
        EXPECT_EQ(activity("sound"), std::vector<std::string>({"P031:end06", "P031:sfx_01"}));
        EXPECT_TRUE(GameManager::getInstance()->isGameWon);
        EXPECT_FALSE(game->backButton->isEnabled());

        // Five bursts 0.2 s apart, one at the centre and one in each quadrant.
        const ze::Vec2 centre(game->winSize.width / 2, game->winSize.height / 2);
        std::vector<int64_t> burstMs;
        std::set<std::string> places;
        size_t seen = 0;
        untilMs([&] {
            const std::vector<ParticleEffectEx*> now = bursts(game);
            // A burst is noticed by the child count growing. Since `seen` follows the count down
            // as well, bursts that have left the scene do not hide a later one.
            if (now.size() > seen) {
                burstMs.push_back(sinceOrigin() - startMs);
                const ze::Vec2 d = now.back()->getPosition() - centre;
                if (d == ze::Vec2(0, 0)) {
                    places.insert("centre");
                } else {
                    places.insert(std::string(d.x > 0 ? "right" : "left") + (d.y > 0 ? " top" : " bottom"));
                    // The quadrant bursts lie on the diagonals, from 101 up to but not including
                    // 300 on each axis. An offset of (150, -150) passes and counts as "right
                    // bottom".
                    EXPECT_TRUE(std::abs(d.x) >= 101 && std::abs(d.x) < 300 && std::abs(d.x) == std::abs(d.y));
                }
            }
            seen = now.size();
            return burstMs.size() == 5;
        }, startMs);
        ASSERT_EQ(burstMs.size(), 5u);
        // Expected at 200, 400, 600, 800 and 1000 ms after the end, so the first burst also waits
        // 0.2 s.
        for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(burstMs[i], 200 * (i + 1), kChainMs) << i;
        // Five bursts filling five different places means that no place was used twice.
        EXPECT_EQ(places, std::set<std::string>({"centre", "right top", "left bottom", "left top", "right bottom"}));
        EXPECT_TRUE(game->burstPositions.empty());

        // The popup 1 s after the fifth burst, at z 100.
        const int64_t popupMs = untilMs([&] { return popupDialog(game) != nullptr; }, startMs);
        // 5 x 200 ms for the bursts plus the 1000 ms wait.
        EXPECT_NEAR(popupMs, 2000, kChainMs);
        QXLayerJson* popup = c.plain ? game->constWinPopup : game->winPopup;
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popupDialog(game)->getLocalZOrder(), PBase::kZResultPopup);
        EXPECT_EQ(popup->getTag(), 1);
        EXPECT_EQ(GameManager::getInstance()->wonHearts, c.hearts);
        EXPECT_FALSE(KVToolbar::isBackKeyEnabled());

        // The stars and the buttons, timed from the first star.
        auto shown = [&](const char* name) {
            // A scale above 0 marks the frame in which a node starts to come in, not the one in
            // which it is full size. A missing node counts as not shown.
            ze::Node* node = popup->getSubNode(name);
            return node && node->getScale() > 0;
        };
        QXButton* ok = popup->getSubButton("Button_ok");
        ASSERT_NE(ok, nullptr);
        const int64_t star1 = untilMs([&] { return shown("getStar01"); }, startMs);
        ASSERT_GT(star1, 0);
        std::vector<int64_t> later;
        // The waits run one after another and rely on star 2 coming before star 3. With three
        // stars they should end 350 and 700 ms after star 1, and the buttons follow at 1050.
        for (size_t k = 0; k < c.starMs.size(); ++k) {
            const char* name = k == 0 ? "getStar02" : "getStar03";
            later.push_back(untilMs([&] { return shown(name); }, startMs) - star1);
        }
        const int64_t buttons = untilMs([&] { return ok->getScale() > 0; }, startMs) - star1;
        for (size_t k = 0; k < c.starMs.size(); ++k) EXPECT_NEAR(later[k], c.starMs[k], kChainMs) << k;
        EXPECT_NEAR(buttons, c.buttonsMs, kChainMs);

        // OK is tapped before it answers, then after.
        tapNode(ok);
        EXPECT_TRUE(activity("goto").empty());
        EXPECT_FALSE(hasActivity("sound", "Common:button"));
        untilMs([&] { return popup->isEnabled(); }, startMs);
        // A few more frames let the last star grow to full size before the count, which asks for a
        // scale above 0.99.
        step(5);
        int visible = 0;
        for (const char* name : {"getStar01", "getStar02", "getStar03"})
            if (ze::Node* star = popup->getSubNode(name)) visible += star->getScale() > 0.99f ? 1 : 0;
        EXPECT_EQ(visible, c.plain ? 2 : c.stars);
        const int64_t clickMs = sinceOrigin();
        tapNode(ok);
        EXPECT_TRUE(hasActivity("sound", "Common:button"));
        // The tap itself ends the completed state and gives the back key back, well before the map
        // is requested.
        EXPECT_FALSE(game->gameCompleted);
        EXPECT_TRUE(KVToolbar::isBackKeyEnabled());
        const int64_t mapMs = untilMs([&] { return !activity("goto").empty(); }, clickMs);
        EXPECT_NEAR(mapMs, 2100, kChainMs);
        EXPECT_EQ(activity("goto"), std::vector<std::string>{"15 accepted"});
        // Scene requests made during a loading sequence are ignored, so the sequence must be over
        // before the next case starts its scene.
        untilMs([&] { return !Loading::s_isLoading; }, clickMs, 8);
    }
}

TEST_F(GameEndTest, ALossPlaysItsSoundsAndShowsTheFailPopupAtOnce) {
    TestScene* game = TestScene::run(GAME_P009);
    ASSERT_NE(game, nullptr);
    activity_.clear();
    const int64_t startMs = sinceOrigin();
    // No frame is stepped between this call and the popup checks, so the popup must exist when
    // completGame returns. The plain flag and the star passed along must not lead to a win popup
    // or hearts.
    game->completGame(GAME_P009, false, true, 1, 0.5f);
    EXPECT_EQ(activity("complete"), std::vector<std::string>{"9 lost 1"});
    EXPECT_EQ(activity("sound"),
              std::vector<std::string>({"P031:sfx_02", "P031:lose", "Common:popup", "Common:popup"}));
    EXPECT_FALSE(GameManager::getInstance()->isGameWon);
    EXPECT_EQ(GameManager::getInstance()->wonHearts, 0);
    ASSERT_NE(game->failPopup, nullptr);
    EXPECT_NE(popupDialog(game), nullptr);
    ze::Label* text = game->failPopup->getSubLabel("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), MessageHelper::getMessageText("Admin:lose"));
    // "Common:sfx_13" after the length of "P031:sfx_02" (1 s).
    const int64_t badMs = untilMs([&] { return hasActivity("sound", "Common:sfx_13"); }, startMs);
    EXPECT_NEAR(badMs, 1000, kChainMs);
    // At this point a win would have launched its bursts, which start at 200 ms.
    EXPECT_TRUE(bursts(game).empty());

    QXButton* ok = game->failPopup->getSubButton("Button_ok");
    ASSERT_NE(ok, nullptr);
    // Waits for the full size as well as for the enabled popup, so the tap lands on a button that
    // answers.
    untilMs([&] { return ok->getScale() >= 1.0f && game->failPopup->isEnabled(); }, startMs);
    const int64_t clickMs = sinceOrigin();
    tapNode(ok);
    const int64_t mapMs = untilMs([&] { return !activity("goto").empty(); }, clickMs);
    EXPECT_NEAR(mapMs, 900, kChainMs);
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"15 accepted"});
}

// A second end before any popup button changes nothing.
TEST_F(GameEndTest, ASecondEndChangesNothing) {
    TestScene* game = TestScene::run(GAME_P008);
    ASSERT_NE(game, nullptr);
    game->completGame(GAME_P008, true, false, 3, 3.0f);
    // Cleared between the two ends, so anything recorded afterwards comes from the second. That
    // one asks for a loss after a win, which would show in the sounds, the fail popup and
    // isGameWon.
    activity_.clear();
    game->completGame(GAME_P008, false, true, 1, 0);
    EXPECT_TRUE(activity("complete").empty());
    EXPECT_TRUE(activity("sound").empty());
    EXPECT_EQ(game->failPopup, nullptr);
    EXPECT_TRUE(GameManager::getInstance()->isGameWon);
}

// "Button_restart" fades straight to a new instance of the same game 0.4 s
// later (the band: its leaving is not counted as a game played).
TEST_F(GameEndTest, RestartFadesToANewInstanceOfTheGame) {
    // The band: a game whose own opening puts nothing over the popup.
    PBase* game = runScene(GAME_P013);
    ASSERT_NE(game, nullptr);
    // A weak pointer shows whether the old scene has been destroyed. The raw `game` pointer must
    // not be used once the transition has ended.
    ze::WeakPtr<PBase> old(game);
    const int played = GameManager::getInstance()->gamesPlayed;
    game->completGame(GAME_P013, true, true, 1, 3.0f);
    const int64_t startMs = sinceOrigin();
    QXButton* restart = nullptr;
    untilMs([&] {
        // The popup is null until its delay has passed, so it is looked up again in each frame.
        restart = game->constWinPopup ? game->constWinPopup->getSubButton("Button_restart") : nullptr;
        return restart && game->constWinPopup->isEnabled();
    }, startMs);
    ASSERT_NE(restart, nullptr);
    activity_.clear();
    const int64_t clickMs = sinceOrigin();
    tapNode(restart);
    const int64_t gotoMs = untilMs([&] { return !activity("goto").empty(); }, clickMs);
    EXPECT_NEAR(gotoMs, 400, kChainMs);
    EXPECT_EQ(activity("goto"), std::vector<std::string>{"13 accepted"});
    EXPECT_TRUE(director()->isInTransition());
    // The old scene lives on while the fade runs, so its release and the new instance are checked
    // after the transition.
    untilMs([&] { return !director()->isInTransition(); }, clickMs);
    PBase* fresh = PBase::getRunningBase();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(fresh->getGameNumber(), GAME_P013);
    EXPECT_FALSE(fresh->gameCompleted);
    EXPECT_EQ(GameManager::getInstance()->gamesPlayed, played);
    EXPECT_FALSE(Loading::s_isLoading);
}

} // namespace
