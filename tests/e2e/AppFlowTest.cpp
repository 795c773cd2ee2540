// The application flow end to end, on the real host: one run from the start
// entry through the splash, the title, the loading sequence to the zoo map, a
// game opened by the debug game menu (its entrance, story, leave popup, win,
// restart and fail), back to the title and through the background, then a
// second run on the same data folder. Between the loading and the game the
// zoo map's own steps run: its first visit with the intro travel, a trigger
// opening its game, two returns with hearts (the second unlocking the band
// stage), the third game left, the gate and the title round trip. Each step
// drives the script on and is checked afterwards from the activity record,
// the node trees and the pixels of its shots:
//   A launch: the splash, the start timer's calls, the title 3 s later;
//   B title: entrance, intro, start button, voices, music switch, back key,
//     start;
//   C loading: the closing iris over the title, the loading scene with its
//     picture, the floor, the opening iris over the map (the back key on the
//     map is tried in H);
//   D first map visit: the banner, the intro travel, the first-entry zoom;
//   E a trigger's tap: the scroll and zoom to it, its game through the loading;
//   G returns: hearts flying and stored, the repair mark, the bag moved, the
//     zoom-out and the hint cycle, the band stage's reveal at 3 hearts;
//   H the third game's interstitial, the gate to the title, "start" again,
//     the back key on the map.
//   F in a game: entrance, story, leave popup, plain win, star win with
//     restart, fail;
//   I life cycle: frames and sounds stop in the background, the 30 s rule,
//     the persisted flags in the next run.
// The script's times follow the map's own timeline (intro 7.1 s, zoom-out
// 0.2 s + 67 frames, hearts 1.45 s) and each game's own opening: its story
// comes 0.85 s (game 1) to 3.8 s (game 5) after it arrives; where a step does
// not look at the story, its close button ends it before the game is won,
// lost or left. The checks confirm each state they rely on.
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
// Where step F starts in the run.
constexpr double kF = 100.5 - 21.6;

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

// The hearts flying to the counter: the map layer's unnamed sprites (its timer
// nodes carry their own tag).
int flyingHearts(const SceneTree& tree) {
    int count = 0;
    for (const TreeNode& n : tree.nodes)
        if (n.depth == 2 && n.className == "QXSprite" && n.name.empty() && n.tag == -1 && n.visible) ++count;
    return count;
}

// The names of the repair marks shown.
std::vector<std::string> shownMarks(const SceneTree& tree) {
    std::vector<std::string> out;
    for (const TreeNode& n : tree.nodes)
        if (n.name.rfind("mark_", 0) == 0 && tree.shown(&n)) out.push_back(n.name);
    return out;
}

// The map's scale when a point of the map stands at `world`, the map anchored
// at its centre at `position` (x only), and the y that scale gives.
struct MapFit {
    float scale = 0, y = 0;
};
MapFit fitMap(const ze::Vec2& position, const ze::Vec2& inMap, float worldX) {
    MapFit fit;
    fit.scale = (worldX - position.x) / (inMap.x - 1363);
    fit.y = position.y + (inMap.y - 768) * fit.scale;
    return fit;
}

// Where the counter's digits are drawn in a shot: the pixels of its label's
// colour in the counter's corner, as a mask.
std::vector<bool> counterDigits(const FlowRun& run, const std::string& shot) {
    std::vector<bool> mask;
    for (float y = 700; y < 768; y += 2)
        for (float x = 1273; x < 1363; x += 2) mask.push_back(near(run.pixel(shot, x, y), ze::Color3B(200, 30, 60), 60));
    return mask;
}

// The times of the steps' events, noted while the script is written.
struct Marks {
    // B
    double startTap = 0, musicOff = 0, musicOn = 0, titleBack = 0;
    // C
    double irisClosingShot = 0, overlayTree = 0, loadingTree = 0, loadingShot = 0;
    // D, E, G, H
    double travelTree = 0, arrivedTree = 0, introDone = 0, trigger1 = 0, trigger1Stop = 0, win1 = 0, ok1 = 0;
    double trigger2 = 0, win2 = 0, ok2 = 0, trigger7 = 0, gate = 0, startAgain = 0, mapBack = 0;
    // F
    double menuTree = 0, menuPick = 0, gameTree = 0, storyAt = 0, leave = 0, leaveTree = 0, leaveClose = 0;
    double leaveAgain = 0, leaveCorrect = 0, mapMenuTree = 0, winAt = 0, earlyOk = 0, ok = 0, starWinAt = 0;
    double restart = 0, failAt = 0, failOk = 0, home = 0;
    // I
    double background = 0, shortForeground = 0, longBackground = 0, longForeground = 0, end = 0;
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
    s.at(19.05).tree().shot("map");
    // D. The first visit's intro travel (the map arrives at about 17.95 s): the
    // vehicle drives in from 0.3 s to 4.3 s, the first-entry zoom runs from
    // 4.6 s and leaves the map interactive 2.5 s later.
    m.travelTree = s.at(20.5).tree().now();
    m.arrivedTree = s.at(22.75).tree().now();
    m.introDone = s.at(25.5).tree().shot("intro-done").now();
    // E. Trigger 1 scrolls to the middle, opens game 1 a second after it stops.
    m.trigger1 = s.at(26).tapNode("triggerLayer_0").now();
    m.trigger1Stop = s.at(m.trigger1 + 1.2).tree().now();
    // Game 1 (at about 30.3 s): its story (0.85 s in) closed by its button,
    // then a plain win, OK.
    s.at(32.2).tapNode("close");
    m.win1 = s.at(33).complete(1, true, true, 1, 0).now();
    m.ok1 = s.at(37).tapNode("Button_ok").now();
    // G. The return (at about 39.6 s): hearts, mark, bag, zoom-out, hints.
    for (double t : {39.7, 39.95, 40.25, 40.95, 41.5, 50.5, 51.5}) s.at(t).tree();
    m.trigger2 = s.at(53).tapNode("triggerLayer_1").now();
    // Game 2 (at about 56.9 s): its story (2.5 s in) closed, a plain win, OK.
    s.at(59.8).tapNode("close");
    m.win2 = s.at(60).complete(2, true, true, 1, 0).now();
    m.ok2 = s.at(64).tapNode("Button_ok").now();
    // The second return (at about 66.6 s): the first band member, the stage's reveal.
    for (double t : {66.7, 70.5}) s.at(t).tree();
    m.trigger7 = s.at(73).tapNode("triggerLayer_6").now();
    // Game 7 (at about 77.4 s): its story (2 s in) closed, then left through
    // the leave popup during its countdown: the third game left.
    s.at(79.8).tapNode("close").at(80.5).tap(kGameBack.x, kGameBack.y).at(81).tapNode("correct");
    // The third return (at about 83.6 s): the map dragged until the gate shows.
    s.at(86).event("drag 600 300 1100 600 0.5");
    m.gate = s.at(88).tree().tapNode("gate").now();
    // H. The title (at about 91.2 s): start again; the map (about 95.6 s), then
    // the back key to the title.
    m.startAgain = s.at(93).tapNode("start").now();
    m.mapBack = s.at(98).backKey().now();
    // F. The title again (at about 100.5 s; kF is the offset of this step's
    // times): its parents' button opens the debug menu, which opens game 5.
    s.at(kF + 23).tap(kParents.x, kParents.y);
    m.menuTree = s.at(kF + 23.5).tree().now();
    m.menuPick = s.at(kF + 24).tapNode("P005").now();
    // Game 5 (at about 105.4 s): its story opens 3.8 s in (the dolphin's
    // entrance) and closes by time.
    m.gameTree = s.at(kF + 28).tree().now();
    m.storyAt = s.at(kF + 30.35).now();
    s.at(m.storyAt + 0.6).tree().at(m.storyAt + 12.5).tree();
    m.leave = s.at(m.storyAt + 13).tap(kGameBack.x, kGameBack.y).now();
    m.leaveTree = s.at(m.leave + 0.6).tree().now();
    m.leaveClose = s.at(m.leave + 1).tapNode("close").now();
    s.at(m.leaveClose + 0.8).tree();
    m.leaveAgain = s.at(m.leaveClose + 1).tap(kGameBack.x, kGameBack.y).now();
    m.leaveCorrect = s.at(m.leaveAgain + 1).tapNode("correct").now();
    // The map again (about 2.5 s later): its more-games button opens the menu.
    s.at(m.leaveCorrect + 5).tap(kMapMoreGames.x, kMapMoreGames.y);
    m.mapMenuTree = s.at(m.leaveCorrect + 5.5).tree().now();
    s.at(m.leaveCorrect + 6).tapNode("P005");
    // Game 5 again (about 2.5 s later): its story closed by its button, then
    // a plain win. Each game 5 below shows its story first too.
    s.at(m.leaveCorrect + 13).tapNode("close");
    m.winAt = s.at(m.leaveCorrect + 13.5).complete(5, true, true, 1, 0).now();
    for (int i = 0; i < 6; ++i) s.wait(0.2).tree();
    s.at(m.winAt + 1.9).tree().at(m.winAt + 2.1).tree();
    m.earlyOk = s.at(m.winAt + 2.2).tapNode("Button_ok").now();
    m.ok = s.at(m.winAt + 4).tapNode("Button_ok").now();
    // The map (about 2.5 s later), game 5 (about 2.5 s after the menu's pick):
    // its story closed, a star win, restarted.
    s.at(m.ok + 5).tap(kMapMoreGames.x, kMapMoreGames.y).at(m.ok + 6).tapNode("P005");
    s.at(m.ok + 13).tapNode("close");
    m.starWinAt = s.at(m.ok + 13.5).complete(5, true, false, 3, 0).now();
    m.restart = s.at(m.starWinAt + 5).tapNode("Button_restart").now();
    // The new instance of game 5 (about 1 s later): its story closed, a fail.
    s.at(m.restart + 5.5).tapNode("close");
    m.failAt = s.at(m.restart + 6).complete(5, false, false, 0, 0).now();
    s.at(m.failAt + 0.5).tree();
    m.failOk = s.at(m.failAt + 3).tapNode("Button_ok").now();
    // The map (about 2.5 s later): home through its menu.
    s.at(m.failOk + 4.5).shot("counter-6").at(m.failOk + 5).tap(kMapMenu.x, kMapMenu.y);
    m.home = s.at(m.failOk + 5.5).tap(kMapHome.x, kMapHome.y).now();
    // I. The title (about 2.5 s later) goes to the background for 29.98 s,
    // then (after more than a voice's longest interval) for 30.0 s.
    m.background = s.at(m.home + 5.5).background().now();
    s.at(m.home + 6.5).shot("away-1").at(m.home + 12.5).shot("away-2");
    m.shortForeground = s.at(m.background + 29.98).foreground().now();
    m.longBackground = s.at(m.home + 43.5).background().now();
    m.longForeground = s.at(m.longBackground + 30).foreground().now();
    m.end = s.at(m.longForeground + 4).quit().now();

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
    }

    {
        SCOPED_TRACE("D. first map visit");
        // The banner on the map's entrance; the vehicle's sound at the set-up,
        // while the loading scene still shows.
        EXPECT_PRED2(sameFrame, log.first("platform", "void 12 \"5,-2,-2,0,0,", map), map);
        const LogLine banner = log.lines("platform", "void 12 ", map).front();
        EXPECT_EQ(banner.text.substr(banner.text.size() - 5), ",0,0\"");
        EXPECT_GT(log.first("sound", "P041:sfx_13", loading, map + kFrame), 0);
        // The vehicle drives from its start (200, 250) to (600, 250) in 4 s from 0.3 s.
        const SceneTree* driving = run.treeAt(m.travelTree);
        const SceneTree* arrived = run.treeAt(m.arrivedTree);
        ASSERT_TRUE(driving && arrived);
        ASSERT_NE(driving->byName("travle"), nullptr);
        // (Actions take their first step a frame or two after the scene arrives.)
        EXPECT_NEAR(driving->byName("travle")->position.x, 200 + 400 * (m.travelTree - map - 0.3) / 4, 100 * 3 * kFrame);
        EXPECT_FLOAT_EQ(arrived->byName("travle")->position.x, 600);
        // The first-entry zoom 0.3 s after it arrived; the intro's visitors at
        // their first walks; no repair mark and no bag on the intro visit.
        checkNear(log.first("sound", "P041:map", map), map + 4.6, 2 * kFrame, "first-entry zoom");
        const SceneTree* done = run.treeAt(m.introDone);
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(shownMarks(*done).empty());
        ASSERT_NE(done->byTag(12), nullptr);
        EXPECT_FALSE(done->shown(done->byTag(12)));
        // Three of the visitors stand on the walk starts' paths now, not on their loops.
        int walking = 0;
        for (const char* name : {"person01", "person02", "person03", "person04"})
            walking += done->byName(name)->position.y < 500;
        EXPECT_EQ(walking, 3);
    }

    const double open1 = log.first("goto", "1 accepted", m.trigger1);
    const double game1 = log.first("scene", "P001", open1);
    {
        SCOPED_TRACE("E. a trigger opens its game");
        // The tap's sound; the map scrolls trigger 1 (700, 400) to the middle
        // of the screen while it zooms in from 0.667, stops there, and 1 s
        // later asks for game 1, which comes through the loading sequence.
        checkNear(log.first("sound", "P041:sfx_00", m.trigger1), m.trigger1, kFrame, "trigger sound");
        const SceneTree* stopped = run.treeAt(m.trigger1Stop);
        ASSERT_NE(stopped, nullptr);
        const MapFit fit = fitMap(stopped->byName("zooMap")->position, ze::Vec2(700, 400), 681.5f);
        EXPECT_GT(fit.scale, 0.7f);
        EXPECT_LE(fit.scale, 1.0f);
        EXPECT_NEAR(fit.y, 384, 60);
        ASSERT_GT(open1, 0);
        EXPECT_GT(open1, m.trigger1 + 1.0);
        EXPECT_LT(open1, m.trigger1Stop + 1.0);
        checkNear(log.first("scene", "Loading", open1), open1 + 1.0, 2 * kFrame, "loading");
        ASSERT_GT(game1, 0);
        EXPECT_GE(game1, open1 + 2.5 - kFrame);
        EXPECT_EQ(log.count("scene", "", open1, game1), 1);
        EXPECT_PRED2(sameFrame, log.first("complete", "1 won 1", m.win1), m.win1);
    }

    const double map2 = log.first("scene", "MainScene", m.ok1);
    const double map3 = log.first("scene", "MainScene", m.ok2);
    {
        SCOPED_TRACE("G. return with hearts");
        ASSERT_GT(map2, 0);
        // One heart for each of the two won, each stored as it sets off
        // (0.2 s and 0.5 s after the entrance), each flying to the counter
        // and bursting there 0.6 s later.
        const std::vector<LogLine> hearts = log.lines("store", "LovingHeart", map2, map2 + 2);
        ASSERT_EQ(hearts.size(), 2u);
        EXPECT_EQ(hearts[0].text, "LovingHeart=1");
        EXPECT_EQ(hearts[1].text, "LovingHeart=2");
        checkNear(hearts[0].seconds, map2 + 0.2, 2 * kFrame, "heart 1");
        checkNear(hearts[1].seconds, map2 + 0.5, 2 * kFrame, "heart 2");
        EXPECT_EQ(flyingHearts(*run.treeAt(39.95)), 1);
        EXPECT_EQ(flyingHearts(*run.treeAt(40.25)), 2);
        EXPECT_EQ(flyingHearts(*run.treeAt(40.95)), 0);
        EXPECT_EQ(run.treeAt(40.95)->countClass("ParticleEffectEx"), 2);
        EXPECT_EQ(log.count("sound", "Effect:star", map2, map2 + 2), 2);
        // The second visit marks one trigger for repair, not the one left.
        const std::vector<std::string> marks = shownMarks(*run.treeAt(39.7));
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_NE(marks[0], "mark_0");
        EXPECT_NE(marks[0], "mark_1") << "the tap on trigger 2 below would open the repair game";
        // The bag: at its default place, moved to a trash point 1.45 s in.
        const TreeNode* bagBefore = run.treeAt(39.7)->byTag(12);
        const TreeNode* bagAfter = run.treeAt(41.5)->byTag(12);
        ASSERT_TRUE(bagBefore && bagAfter);
        EXPECT_EQ(bagBefore->position, ze::Vec2(857, 529));
        checkNear(log.first("sound", "P041:p012", map2), map2 + 1.45, 2 * kFrame, "bag moves");
        EXPECT_TRUE((bagAfter->position.x == 900 || bagAfter->position.x == 1800) &&
                    (bagAfter->position.y == 500 || bagAfter->position.y == 1050))
            << bagAfter->position.x << "," << bagAfter->position.y;
        EXPECT_TRUE(run.treeAt(41.5)->shown(bagAfter));
        // The zoom-out from 1 to 0.667 at 0.005 a frame from 0.2 s; the hint
        // cycle starts at its end, its first step 10 s later shows the bag's arrow.
        const double hint = log.first("sound", "P041:event", map2);
        checkNear(hint, map2 + 0.2 + 67 * kFrame + 10, 4 * kFrame, "first hint step");
        EXPECT_PRED2(sameFrame, log.first("sound", "Common:sfx_15", map2), hint);
        EXPECT_FALSE(run.treeAt(50.5)->shown(run.treeAt(50.5)->byName("tip_11")));
        EXPECT_TRUE(run.treeAt(51.5)->shown(run.treeAt(51.5)->byName("tip_11")));
        // The map answers again: trigger 2 opens game 2.
        checkNear(log.first("sound", "P041:sfx_01", m.trigger2), m.trigger2, kFrame, "trigger 2");
        EXPECT_GT(log.first("scene", "P002", m.trigger2), 0);
        EXPECT_EQ(log.count("platform", "void 31 ", map, m.ok2), 0);

        // The next return: the third heart unlocks the first band member; after
        // the zoom-out the map scrolls to the hidden band stage, zooms to 1
        // and reveals it.
        ASSERT_GT(map3, 0);
        EXPECT_EQ(texts(run, "store", map3, map3 + 2),
                  std::vector<std::string>({"LovingHeart=3", "bandTag1=true", "LovingHeart=4", "bandTag1=true"}));
        EXPECT_FALSE(run.treeAt(66.7)->shown(run.treeAt(66.7)->byName("trigger_10")));
        const double unlocked = log.first("store", "bandGamelock=true", map3);
        ASSERT_GT(unlocked, map3 + 0.2 + 67 * kFrame);
        EXPECT_LT(unlocked, map3 + 4);
        checkNear(log.first("sound", "P003:sfx_13", unlocked), unlocked + 0.5, 2 * kFrame, "reveal");
        const SceneTree* revealed = run.treeAt(70.5);
        EXPECT_TRUE(revealed->shown(revealed->byName("trigger_10")));
        const ze::Vec2 p = revealed->byName("zooMap")->position;
        EXPECT_NEAR(p.x + (1950 - 1363), 681.5f, 30);
        EXPECT_NEAR(p.y + (1000 - 768), 384, 30);
        EXPECT_GT(log.first("scene", "P007", m.trigger7), 0);
    }

    const double map4 = log.first("scene", "MainScene", m.trigger7);
    const double title2 = log.first("scene", "Welcome", m.gate);
    const double map5 = log.first("scene", "MainScene", m.startAgain);
    {
        SCOPED_TRACE("H. title round trip");
        // The third game left: the interstitial on the map's entrance.
        ASSERT_GT(map4, 0);
        EXPECT_EQ(log.count("platform", "void 31 ", map3, map4), 0);
        EXPECT_PRED2(sameFrame, log.first("platform", "void 31 \"3\"", map4), map4);
        // The gate (dragged into view) pulses 0.6 s, then the title.
        checkNear(log.first("goto", "14 accepted", m.gate), m.gate + 0.6, 2 * kFrame, "gate");
        ASSERT_GT(title2, 0);
        // "start" again: the interstitial at once, the map through the loading.
        checkNear(log.first("platform", "void 31 \"1\"", m.startAgain), m.startAgain, kFrame, "start again");
        ASSERT_GT(map5, 0);
        EXPECT_EQ(log.count("sound", "P041:sfx_13", title2, map5 + 1), 0);
        // 11. The back key works once the opening iris is gone.
        checkNear(log.first("goto", "14 accepted", m.mapBack), m.mapBack, kFrame, "back key on the map");
        EXPECT_EQ(log.count("goto", "", map5, m.mapBack), 0);
    }

    {
        SCOPED_TRACE("F. in a game");
        // The debug menu from the title's parents' button, game 5 from it.
        const SceneTree* menu = run.treeAt(m.menuTree);
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu->byClass("TestGameMenu"), nullptr);
        EXPECT_EQ(menu->layers().front(), "Welcome");
        const double game = log.first("scene", "P005", m.menuPick);
        ASSERT_GT(game, 0);
        EXPECT_GT(log.first("goto", "5 accepted", m.menuPick), 0);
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
        // 13. The game's own story when its opening ends: its popup sound, the
        // voice 0.5 s later, closed by time 11.5 s after it opened (the delays
        // start at the frame after the opening's action asked for it).
        const double story = log.first("sound", "Common:popup", game);
        checkNear(story, m.storyAt, kFrame, "story");
        checkNear(log.first("sound", "P032:story05", story), story + 0.5, 2 * kFrame, "story voice");
        EXPECT_NE(run.treeAt(m.storyAt + 0.6)->byName("p032_story"), nullptr);
        const double closed = log.first("sound", "Common:close", story);
        checkNear(closed, story + 11.5, 2 * kFrame, "story close");
        EXPECT_PRED2(sameFrame, log.first("sound", "Common:button", story), closed);
        // Its closing animation hides it; the dialog is gone with its own.
        const SceneTree* closing = run.treeAt(m.storyAt + 12.5);
        EXPECT_FALSE(closing->shown(closing->byName("p032_story")));
        EXPECT_EQ(run.treeAt(m.leaveTree)->byName("p032_story"), nullptr);
        // 14. Back: the leave popup; "close" goes on (the back button works
        // again), "correct" loads the map.
        EXPECT_EQ(texts(run, "sound", m.leave, m.leave + 0.5), std::vector<std::string>({"Common:button", "Common:popup"}));
        ASSERT_NE(run.treeAt(m.leaveTree)->byName("p046_popquite"), nullptr);
        EXPECT_GT(log.first("sound", "Common:close", m.leaveClose, m.leaveClose + 0.1), 0);
        EXPECT_EQ(run.treeAt(m.leaveClose + 0.8)->byName("p046_popquite"), nullptr);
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
        EXPECT_NE(run.treeAt(m.failAt + 0.5)->byName("p031_popupFail"), nullptr);
        EXPECT_GT(log.first("goto", "15 accepted", m.failOk, m.failOk + 0.5), 0);
        EXPECT_EQ(log.count("store", "LovingHeart", m.failAt, m.home), 0);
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
        const std::vector<LogLine> resumed = log.lines("platform", "void", m.longForeground, m.end);
        ASSERT_EQ(resumed.size(), 3u);
        EXPECT_EQ(resumed[0].text, "void 31 \"2\"");
        checkNear(resumed[0].seconds, m.longForeground, kFrame, "resume interstitial");
        EXPECT_EQ(resumed[1].text.substr(0, 8), "void 21 ");
        EXPECT_EQ(resumed[2].text.substr(0, 8), "void 22 ");
        checkNear(resumed[1].seconds, resumed[0].seconds + 2.0, kFrame, "resume timer");
    }

    {
        SCOPED_TRACE("I. the next run");
        // 17. The same data folder: not the first run any more; the switches,
        // the first play and the hearts as they were left.
        Script next;
        next.at(4).tree();
        const double start = next.at(5).tapNode("start").now();
        const double travel = next.at(10).tree().shot("counter").now();
        next.at(11).quit();
        const FlowRun second = host.run(next);
        ASSERT_EQ(second.status, 0) << second.err;
        for (const char* setting : {"isFirstRunAfterInstall=false\n", "isFirstPlay=false\n", "isBGMusicMute=0\n",
                                    "isEffectMute=0\n"})
            EXPECT_NE(second.out.find(setting), std::string::npos) << setting;
        ASSERT_NE(second.treeAt(4), nullptr);
        EXPECT_EQ(second.treeAt(4)->layers(), std::vector<std::string>{"Welcome"});
        // The hearts persisted: the map's counter shows the six of the first
        // run (drawn as it was at that run's end, not as its "0" at the start).
        EXPECT_NE(second.out.find("LovingHeart=6\n"), std::string::npos);
        const std::vector<bool> digits = counterDigits(second, "counter");
        EXPECT_GT(std::count(digits.begin(), digits.end(), true), 0);
        EXPECT_TRUE(digits == counterDigits(run, "counter-6"));
        EXPECT_FALSE(digits == counterDigits(run, "map"));
        // The first map visit of the new run plays the intro travel again.
        const double secondMap = second.log.first("scene", "MainScene", start);
        ASSERT_GT(secondMap, 0);
        EXPECT_GT(second.log.first("sound", "P041:sfx_13", start, secondMap + kFrame), 0);
        const SceneTree* driving = second.treeAt(travel);
        ASSERT_NE(driving, nullptr);
        ASSERT_NE(driving->byName("travle"), nullptr);
        EXPECT_GT(driving->byName("travle")->position.x, 200);
        EXPECT_LT(driving->byName("travle")->position.x, 600);
        EXPECT_EQ(second.log.count("sound", "P041:map", secondMap), 0);
    }
}

} // namespace
