// The application flow end to end, on the real host: one run from the start
// entry through the splash, the title, the loading sequence to the zoo map, a
// game opened by the debug game menu (its entrance, story, leave popup, win,
// restart and fail), back to the title and through the background, then a
// second run on the same data folder. Each step drives the script on and
// is checked afterwards from the activity record, the node trees and the
// pixels of its shots:
//   A launch: the splash, the start timer's calls, the title 3 s later;
//   B title: entrance, intro, start button, voices, music switch, back key,
//     start;
//   C loading: the closing iris over the title, the loading scene with its
//     picture, the floor, the opening iris over the map, the back key;
//   F in a game: entrance, story, leave popup, plain win, star win with
//     restart, fail;
//   I life cycle: frames and sounds stop in the background, the 30 s rule,
//     the persisted flags in the next run.
// The zoo map's own steps (first visit, opening a game, return with hearts,
// the title round trip) go between C and F once the map is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/e2e/FlowHarness.h"

namespace {

using namespace zt::flow;

// Design points. The title: its start button, the toolbar's parents' and
// music buttons (the music button keeps its base picture's 8 x 8 size). A
// game's back button; the map's menu button, its home button once the menu
// is open, and its more-games button.
const ze::Vec2 kStart(681.5f, 170);
const ze::Vec2 kParents(60, 708);
const ze::Vec2 kMusic(1244, 29);
const ze::Vec2 kGameBack(63, 718);
const ze::Vec2 kMapMenu(50, 718);
const ze::Vec2 kMapHome(140, 718);
const ze::Vec2 kMapMoreGames(50, 628);
// Pixels: inside the half-closed (or half-open) iris, where the scene behind
// shows, and outside it, where the loading picture shows; both on plain
// backgrounds of the title, the map and the loading picture.
const ze::Vec2 kInIris(981.5f, 384);
const ze::Vec2 kOutOfIris(100, 384);

constexpr double kFrame = kFrameSeconds;

// The record's lines of a kind between two times, texts only.
std::vector<std::string> texts(const FlowRun& run, const std::string& kind, double from, double to) {
    return run.log.texts(kind, from, to);
}

// The voices of the title between two times.
std::vector<double> voiceTimes(const FlowRun& run, double from, double to) {
    std::vector<double> out;
    for (const char* voice : {"Homepage:giraffe", "Homepage:bear", "Homepage:elephant", "Homepage:squirrel"})
        for (const LogLine& l : run.log.lines("sound", voice, from, to)) out.push_back(l.seconds);
    std::sort(out.begin(), out.end());
    return out;
}

// The times of the steps' events, noted while the script is written.
struct Marks {
    // B
    double startTap = 0, musicOff = 0, musicOn = 0, titleBack = 0;
    // C
    double irisClosingShot = 0, overlayTree = 0, loadingTree = 0, loadingShot = 0;
    // F
    double menuTree = 0, gameTree = 0, storyAt = 0, leave = 0, leaveClose = 0, leaveAgain = 0, leaveCorrect = 0;
    double mapMenuTree = 0, winAt = 0, earlyOk = 0, ok = 0, starWinAt = 0, restart = 0, failAt = 0, failOk = 0;
    double home = 0;
    // I
    double background = 0, shortForeground = 0, longBackground = 0, longForeground = 0;
};

// Tolerances are whole frames; the slack covers the record's rounding.
void checkNear(double actual, double expected, double tolerance, const char* what) {
    EXPECT_LE(std::fabs(actual - expected), tolerance + 1e-5) << what << ": " << actual << " s, expected " << expected;
}

TEST(AppFlow, FromTheStartThroughTheTitleTheLoadingAGameAndTheBackground) {
    FlowHost host;
    Script s;
    Marks m;

    // A. The splash.
    s.at(1.0).tree();
    // B. The title comes at 3 s; its intro's entrance completes at about 3.5 s.
    s.at(3.1).tree().at(3.2).tap(kStart.x, kStart.y).at(4.2).tree();
    m.musicOff = s.at(12).tap(kMusic.x, kMusic.y).now();
    m.musicOn = s.at(13).tap(kMusic.x, kMusic.y).now();
    m.titleBack = s.at(14).backKey().now();
    m.startTap = s.at(15).tapNode("start").now();
    s.wait(0.1).tapNode("start");
    // C. The request comes 0.4 s after the tap, the loading scene 1 s later,
    // the map no sooner than 1.5 s after that, its iris open 1 s later.
    m.overlayTree = s.at(15.5).tree().now();
    s.wait(0.1).backKey();
    m.irisClosingShot = s.at(15.9).shot("iris-closing").now();
    m.loadingTree = s.at(16.6).tree().now();
    m.loadingShot = s.at(16.8).shot("loading").now();
    s.at(18.3).tree().at(18.45).shot("iris-opening").backKey();
    s.at(19.05).tree().shot("map").at(19.15).backKey();
    // F. The title again (at about 21.6 s): its parents' button opens the
    // debug menu, which opens game 5.
    s.at(23).tap(kParents.x, kParents.y);
    m.menuTree = s.at(23.5).tree().now();
    s.at(24).tapNode("P005");
    m.gameTree = s.at(28).tree().now();
    m.storyAt = s.at(29).story(10).now();
    s.at(29.6).tree().at(41.5).tree();
    m.leave = s.at(42).tap(kGameBack.x, kGameBack.y).now();
    s.at(42.6).tree();
    m.leaveClose = s.at(43).tapNode("close").now();
    s.at(43.8).tree();
    m.leaveAgain = s.at(44).tap(kGameBack.x, kGameBack.y).now();
    m.leaveCorrect = s.at(45).tapNode("correct").now();
    // The map again (at about 47.6 s): its more-games button opens the menu.
    s.at(50).tap(kMapMoreGames.x, kMapMoreGames.y);
    m.mapMenuTree = s.at(50.5).tree().now();
    s.at(51).tapNode("P005");
    // Game 5 again (at about 53.5 s): a plain win.
    m.winAt = s.at(56).complete(5, true, true, 1, 0).now();
    for (int i = 0; i < 6; ++i) s.wait(0.2).tree();
    s.at(57.9).tree().at(58.1).tree();
    m.earlyOk = s.at(58.2).tapNode("Button_ok").now();
    m.ok = s.at(60).tapNode("Button_ok").now();
    // The map (about 62.7 s), game 5 (about 68.5 s): a star win, restarted.
    s.at(65).tap(kMapMoreGames.x, kMapMoreGames.y).at(66).tapNode("P005");
    m.starWinAt = s.at(71).complete(5, true, false, 3, 0).now();
    m.restart = s.at(76).tapNode("Button_restart").now();
    // The new instance of game 5: a fail.
    m.failAt = s.at(79).complete(5, false, false, 0, 0).now();
    s.at(79.5).tree();
    m.failOk = s.at(82).tapNode("Button_ok").now();
    // The map (about 84.5 s): home through its menu.
    s.at(87).tap(kMapMenu.x, kMapMenu.y);
    m.home = s.at(87.5).tap(kMapHome.x, kMapHome.y).now();
    // I. The title (about 90 s) goes to the background for 29.98 s, then (after
    // more than a voice's longest interval) for 30.0 s.
    m.background = s.at(93).background().now();
    s.at(94).shot("away-1").at(100).shot("away-2");
    m.shortForeground = s.at(122.98).foreground().now();
    m.longBackground = s.at(131).background().now();
    m.longForeground = s.at(161).foreground().now();
    s.at(165).quit();

    const FlowRun run = host.run(s);
    ASSERT_EQ(run.status, 0) << run.err;
    const ActivityLog& log = run.log;

    {
        SCOPED_TRACE("A. launch");
        ASSERT_FALSE(log.all().empty());
        EXPECT_EQ(log.all().front().kind, "scene");
        EXPECT_EQ(log.all().front().text, "Splash");
        ASSERT_NE(run.treeAt(1.0), nullptr);
        EXPECT_EQ(run.treeAt(1.0)->layers(), std::vector<std::string>{"Splash"});
        // The start timer 2 s in: more-games data, rating, interstitial ready; none shown.
        const std::vector<LogLine> calls = log.lines("platform", "void", 0, 2.9);
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].text.substr(0, 8), "void 21 ");
        EXPECT_EQ(calls[1].text.substr(0, 8), "void 22 ");
        EXPECT_EQ(calls[2].text.substr(0, 8), "void 41 ");
        checkNear(calls[0].seconds, 2.0, kFrame, "start timer");
        EXPECT_EQ(log.count("platform", "void 31 ", 0, 2.9), 0);
        // The title 3 s after the splash's set-up, then action 14.
        const double title = log.first("scene", "Welcome");
        checkNear(title, 3.0, 2 * kFrame, "title");
        EXPECT_PRED2(sameFrame, log.first("platform", "void 14 \"\""), title);
        // The launch's settings (the dump at the end of the run).
        EXPECT_NE(run.out.find("LanguageType=0\n"), std::string::npos);
        EXPECT_NE(run.out.find("isFirstRunAfterInstall2=false\n"), std::string::npos);
        EXPECT_EQ(run.out.find("isFirstRunAfterInstall=false\n"), std::string::npos);
    }

    const double title = log.first("scene", "Welcome");
    {
        SCOPED_TRACE("B. title");
        // 4. The entrance: more-games button, the music, no banner, the intro's voices.
        EXPECT_PRED2(sameFrame, log.first("platform", "void 19 \"-1,-1,"), title);
        EXPECT_PRED2(sameFrame, log.first("music", "BGM:p041_main", title), title);
        EXPECT_EQ(log.count("platform", "void 12 ", title, m.startTap + 1), 0);
        checkNear(log.first("sound", "Homepage:title", title), title, 2 * kFrame, "Homepage:title");
        checkNear(log.first("sound", "Homepage:animal", title), log.first("sound", "Homepage:title", title) + 1.0,
                  kFrame, "Homepage:animal");
        const SceneTree* intro = run.treeAt(3.1);
        ASSERT_NE(intro, nullptr);
        ASSERT_NE(intro->byName("start"), nullptr);
        EXPECT_FALSE(intro->shown(intro->byName("start")));
        // The tap on the hidden start button did nothing.
        EXPECT_EQ(log.count("sound", "Common:button", 3.1, 4.2), 0);
        // 5. After the entrance: the start button shown, the voices at one interval.
        const SceneTree* idle = run.treeAt(4.2);
        ASSERT_NE(idle, nullptr);
        EXPECT_TRUE(idle->shown(idle->byName("start")));
        EXPECT_EQ(idle->byName("SP_In")->tag, 1);
        const std::vector<double> voices = voiceTimes(run, title, m.musicOff);
        ASSERT_GE(voices.size(), 2u);
        const double interval = voices[1] - voices[0];
        EXPECT_GE(interval, 3 - kFrame);
        EXPECT_LE(interval, 7 + kFrame);
        for (size_t i = 2; i < voices.size(); ++i) checkNear(voices[i] - voices[i - 1], interval, kFrame, "interval");
        // 6. The music switch off and on again; the back key asks the platform.
        EXPECT_EQ(texts(run, "store", m.musicOff, m.musicOn),
                  std::vector<std::string>({"isBGMusicMute=1", "isEffectMute=1"}));
        EXPECT_EQ(texts(run, "store", m.musicOn, m.titleBack),
                  std::vector<std::string>({"isBGMusicMute=0", "isEffectMute=0"}));
        checkNear(log.first("platform", "void 16 \"\"", m.titleBack), m.titleBack, kFrame, "back key");
        // 7. Start: one "Common:button", no interstitial on the very first play.
        checkNear(log.first("sound", "Common:button", m.startTap), m.startTap, kFrame, "start");
        EXPECT_EQ(log.count("sound", "Common:button", m.startTap, m.startTap + 1), 1);
        EXPECT_EQ(log.count("platform", "void 31 ", m.startTap, m.startTap + 2), 0);
        EXPECT_NE(run.out.find("isFirstPlay=false\n"), std::string::npos);
    }

    const double request = log.first("goto", "15 accepted", m.startTap);
    const double loading = log.first("scene", "Loading", request);
    const double map = log.first("scene", "MainScene", loading);
    {
        SCOPED_TRACE("C. loading");
        // 8. The request 0.4 s after the tap, the banner hidden; the closing
        // iris over the title, the back key ignored.
        // (The delay starts at the frame after the tap.)
        checkNear(request, m.startTap + 0.4, 2 * kFrame, "request");
        EXPECT_PRED2(sameFrame, log.first("platform", "void 13 \"\"", m.startTap), request);
        ASSERT_NE(run.treeAt(m.overlayTree), nullptr);
        EXPECT_EQ(run.treeAt(m.overlayTree)->layers(), std::vector<std::string>({"Welcome", "Loading"}));
        EXPECT_EQ(log.count("platform", "void 16 ", m.overlayTree, loading), 0);
        // Half closed: the title inside the iris, the loading picture outside.
        const ze::Color3B picture = resourcePixel("game/p045_loading1/bg.png", 681, 384);
        const ze::Color3B titleBg = resourcePixel("game/p042_home/bg.png", 981, 384);
        EXPECT_TRUE(near(run.pixel("iris-closing", kInIris.x, kInIris.y), titleBg))
            << describe(run.pixel("iris-closing", kInIris.x, kInIris.y)) << " vs " << describe(titleBg);
        EXPECT_TRUE(near(run.pixel("iris-closing", kOutOfIris.x, kOutOfIris.y), picture))
            << describe(run.pixel("iris-closing", kOutOfIris.x, kOutOfIris.y)) << " vs " << describe(picture);
        // 9. The loading scene 1 s later; the title left (banner, more-games button).
        checkNear(loading, request + 1.0, 2 * kFrame, "loading scene");
        EXPECT_EQ(texts(run, "platform", loading, loading + kFrame / 2),
                  std::vector<std::string>({"void 13 \"\"", "void 20 \"\""}));
        ASSERT_NE(run.treeAt(m.loadingTree), nullptr);
        EXPECT_EQ(run.treeAt(m.loadingTree)->layers(), std::vector<std::string>{"Loading"});
        for (const ze::Vec2& p : {ze::Vec2(681.5f, 600), kInIris, kOutOfIris})
            EXPECT_TRUE(near(run.pixel("loading", p.x, p.y), picture))
                << p.x << "," << p.y << ": " << describe(run.pixel("loading", p.x, p.y));
        // 10. The release.
        EXPECT_NE(run.logged("releaseResources: ------------- LOADING: release unused resources."), false);
        // 11. The map no sooner than 1.5 s after the loading scene; the opening
        // iris, gone 1 s later; the back key works again (home on the map).
        ASSERT_GT(map, 0);
        EXPECT_GE(map, loading + 1.5 - kFrame);
        EXPECT_LE(map, loading + 1.5 + 3 * kFrame);
        ASSERT_NE(run.treeAt(18.3), nullptr);
        EXPECT_EQ(run.treeAt(18.3)->layers(), std::vector<std::string>({"MainScene", "Loading"}));
        const ze::Color3B mapPixel = run.pixel("map", kInIris.x, kInIris.y);
        EXPECT_TRUE(near(run.pixel("iris-opening", kInIris.x, kInIris.y), mapPixel))
            << describe(run.pixel("iris-opening", kInIris.x, kInIris.y)) << " vs " << describe(mapPixel);
        EXPECT_TRUE(near(run.pixel("iris-opening", kOutOfIris.x, kOutOfIris.y), picture))
            << describe(run.pixel("iris-opening", kOutOfIris.x, kOutOfIris.y));
        EXPECT_FALSE(near(mapPixel, picture));
        ASSERT_NE(run.treeAt(19.05), nullptr);
        EXPECT_EQ(run.treeAt(19.05)->layers(), std::vector<std::string>{"MainScene"});
        EXPECT_EQ(log.count("goto", "", 18.45, 19.0), 0);
        checkNear(log.first("goto", "14 accepted", 19.0), 19.15, kFrame, "back key on the map");
    }

    {
        SCOPED_TRACE("F. in a game");
        // The debug menu from the title's parents' button, game 5 from it.
        const SceneTree* menu = run.treeAt(m.menuTree);
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu->byClass("TestGameMenu"), nullptr);
        EXPECT_EQ(menu->layers().front(), "Welcome");
        const double game = log.first("scene", "P005", 24);
        ASSERT_GT(game, 0);
        EXPECT_GT(log.first("goto", "5 accepted", 24), 0);
        // 12. The entrance: its music, the banner, the back button top left,
        // the popup menu hidden.
        EXPECT_PRED2(sameFrame, log.first("music", "BGM:p005_dolphinShow", game), game);
        EXPECT_PRED2(sameFrame, log.first("platform", "void 12 \"5,-2,-2,0,0,", game), game);
        const SceneTree* entered = run.treeAt(m.gameTree);
        ASSERT_NE(entered, nullptr);
        const TreeNode* back = entered->byTag(3103);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->className, "QXButton");
        EXPECT_NEAR(back->position.x, 15, 0.5);
        EXPECT_NEAR(back->position.y, 766, 0.5);
        EXPECT_TRUE(entered->shown(back));
        ASSERT_NE(entered->byClass("KVPopupMenu"), nullptr);
        EXPECT_FALSE(entered->shown(entered->byClass("KVPopupMenu")));
        // 13. The story: its popup sound, the voice 0.5 s later, closed by time
        // 11.5 s after it opened.
        checkNear(log.first("sound", "Common:popup", m.storyAt), m.storyAt, kFrame, "story");
        checkNear(log.first("sound", "P032:story05", m.storyAt), m.storyAt + 0.5, kFrame, "story voice");
        EXPECT_NE(run.treeAt(29.6)->byName("p032_story"), nullptr);
        const double closed = log.first("sound", "Common:close", m.storyAt);
        checkNear(closed, m.storyAt + 11.5, kFrame, "story close");
        EXPECT_PRED2(sameFrame, log.first("sound", "Common:button", m.storyAt), closed);
        // Its closing animation hides it; the dialog is gone with its own.
        EXPECT_FALSE(run.treeAt(41.5)->shown(run.treeAt(41.5)->byName("p032_story")));
        EXPECT_EQ(run.treeAt(42.6)->byName("p032_story"), nullptr);
        // 14. Back: the leave popup; "close" goes on (the back button works
        // again), "correct" loads the map.
        EXPECT_EQ(texts(run, "sound", m.leave, m.leave + 0.5), std::vector<std::string>({"Common:button", "Common:popup"}));
        ASSERT_NE(run.treeAt(42.6)->byName("p046_popquite"), nullptr);
        EXPECT_GT(log.first("sound", "Common:close", m.leaveClose, m.leaveClose + 0.1), 0);
        EXPECT_EQ(run.treeAt(43.8)->byName("p046_popquite"), nullptr);
        EXPECT_EQ(log.count("goto", "", m.leaveClose, m.leaveCorrect), 0);
        EXPECT_EQ(texts(run, "sound", m.leaveAgain, m.leaveAgain + 0.5),
                  std::vector<std::string>({"Common:button", "Common:popup"}));
        checkNear(log.first("goto", "15 accepted", m.leaveCorrect), m.leaveCorrect, kFrame, "correct");
        // The map's more-games button opens the debug menu too.
        EXPECT_NE(run.treeAt(m.mapMenuTree)->byClass("TestGameMenu"), nullptr);
        EXPECT_EQ(run.treeAt(m.mapMenuTree)->layers().front(), "MainScene");
        // 15. A plain win: the back button hidden, the game's end voice and
        // the win sound, five bursts 0.2 s apart, the popup 1 s after the fifth.
        EXPECT_PRED2(sameFrame, log.first("complete", "5 won 1", m.winAt), m.winAt);
        EXPECT_EQ(texts(run, "sound", m.winAt, m.winAt + 0.1), std::vector<std::string>({"P031:end05", "P031:sfx_01"}));
        const SceneTree* won = run.treeAt(m.winAt + 0.2);
        ASSERT_NE(won, nullptr);
        EXPECT_FALSE(won->shown(won->byTag(3103)));
        for (int i = 1; i <= 5; ++i) {
            const SceneTree* t = run.treeAt(m.winAt + 0.2 * i + 0.1);
            ASSERT_NE(t, nullptr);
            EXPECT_GE(t->countClass("ParticleEffectEx"), 1) << i;
        }
        EXPECT_EQ(run.treeAt(m.winAt + 1.9)->byName("p031_popupWin02"), nullptr);
        EXPECT_NE(run.treeAt(m.winAt + 2.1)->byName("p031_popupWin02"), nullptr);
        checkNear(log.first("sound", "Common:popup", m.winAt), m.winAt + 2.0, kFrame, "win popup");
        // Its two stars 0.3 s apart on its frame events.
        const std::vector<LogLine> stars = log.lines("sound", "Effect:starEnd", m.winAt, m.ok);
        ASSERT_EQ(stars.size(), 2u);
        checkNear(stars[1].seconds - stars[0].seconds, 0.3, kFrame, "stars");
        // OK answers only once the popup is enabled, then leads to the map.
        EXPECT_EQ(log.count("sound", "Common:button", m.earlyOk, m.ok), 0);
        EXPECT_EQ(log.count("goto", "", m.earlyOk, m.ok), 0);
        checkNear(log.first("sound", "Common:button", m.ok), m.ok, kFrame, "ok");
        EXPECT_GT(log.first("goto", "15 accepted", m.ok, m.ok + 0.5), 0);
        EXPECT_GT(log.first("scene", "MainScene", m.ok), 0);
        // A star win with three stars; restart fades straight to a new game 5.
        EXPECT_PRED2(sameFrame, log.first("complete", "5 won 3", m.starWinAt), m.starWinAt);
        EXPECT_EQ(log.count("sound", "Effect:starEnd", m.starWinAt, m.restart), 3);
        const double restarted = log.first("goto", "5 accepted", m.restart);
        checkNear(restarted, m.restart, 0.5, "restart");
        const double again = log.first("scene", "P005", restarted);
        ASSERT_GT(again, 0);
        EXPECT_LE(again - restarted, 1.1);
        EXPECT_EQ(log.count("scene", "Loading", restarted, again), 0);
        // A fail: its sounds and popup at once (the popup sound twice: the
        // caller's and the dialog's), no hearts; OK to the map.
        EXPECT_PRED2(sameFrame, log.first("complete", "5 lost 0", m.failAt), m.failAt);
        EXPECT_EQ(texts(run, "sound", m.failAt, m.failAt + 0.1), std::vector<std::string>({"P031:sfx_02", "P031:lose", "Common:popup", "Common:popup"}));
        EXPECT_NE(run.treeAt(79.5)->byName("p031_popupFail"), nullptr);
        EXPECT_GT(log.first("goto", "15 accepted", m.failOk, m.failOk + 0.5), 0);
        EXPECT_EQ(log.count("store", "LovingHeart"), 0);
        // Home on the map's menu leads to the title.
        EXPECT_GT(log.first("goto", "14 accepted", m.home, m.home + 0.2), 0);
        EXPECT_GT(log.first("scene", "Welcome", m.home), 0);
    }

    {
        SCOPED_TRACE("I. life cycle");
        // 16. In the background frames and sounds stop.
        EXPECT_LT(log.first("scene", "Welcome", m.home), m.background - 1);
        EXPECT_FALSE(voiceTimes(run, m.background - 8, m.background).empty());
        EXPECT_TRUE(log.lines("sound", "", m.background, m.shortForeground).empty());
        const std::vector<uint8_t> away1 = run.shotData("away-1"), away2 = run.shotData("away-2");
        EXPECT_FALSE(away1.empty());
        EXPECT_TRUE(away1 == away2) << "a frame was drawn in the background";
        // Back after 29.98 s: nothing but the log line; the voices go on.
        EXPECT_TRUE(run.logged("applicationWillEnterForeground: session resume less than: 30000"));
        EXPECT_TRUE(log.lines("platform", "void", m.shortForeground, m.longBackground).empty());
        EXPECT_FALSE(voiceTimes(run, m.shortForeground, m.longBackground).empty());
        // Back after 30 s: the resume interstitial at once, the resume timer 2 s later.
        const std::vector<LogLine> resumed = log.lines("platform", "void", m.longForeground, 165);
        ASSERT_EQ(resumed.size(), 3u);
        EXPECT_EQ(resumed[0].text, "void 31 \"2\"");
        checkNear(resumed[0].seconds, m.longForeground, kFrame, "resume interstitial");
        EXPECT_EQ(resumed[1].text.substr(0, 8), "void 21 ");
        EXPECT_EQ(resumed[2].text.substr(0, 8), "void 22 ");
        checkNear(resumed[1].seconds, resumed[0].seconds + 2.0, kFrame, "resume timer");
    }

    {
        SCOPED_TRACE("I. the next run");
        // 17. The same data folder: not the first run any more; the switches and
        // the first play as they were left.
        Script next;
        next.at(4).tree().quit();
        const FlowRun second = host.run(next);
        ASSERT_EQ(second.status, 0) << second.err;
        for (const char* setting : {"isFirstRunAfterInstall=false\n", "isFirstPlay=false\n", "isBGMusicMute=0\n",
                                    "isEffectMute=0\n"})
            EXPECT_NE(second.out.find(setting), std::string::npos) << setting;
        ASSERT_NE(second.treeAt(4), nullptr);
        EXPECT_EQ(second.treeAt(4)->layers(), std::vector<std::string>{"Welcome"});
    }
}

} // namespace
