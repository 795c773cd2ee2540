// Platform services: the argument string of every wrapper, design-to-pixel
// conversions, the banner, the interstitial counter and the play button, the
// first-run flags across launches, the device queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/UserDefault.h"
#include "engine/scene/Director.h"
#include "tests/framework/platform/PlatformFixture.h"

namespace {

using Q = QXUtils;

class ServicesTest : public zt::PlatformFixture {
protected:
    // Starts the services once on top of the engine, because the banner and the more-games data
    // need it. The record is then cleared, so that tests see only their own calls.
    void SetUp() override {
        zt::PlatformFixture::SetUp();
        Q::start();
        platform_.clearCalls();
    }
    // A frame size gives the view's scale and viewport origin.
    void frame(float width, float height) { ze::Director::getInstance()->setFrameSize(width, height); }
    // Runs one piece of code on an empty record and returns just the lines it caused. Whatever was
    // recorded before is lost, so read earlier calls first.
    std::vector<std::string> calls(const std::function<void()>& run) {
        platform_.clearCalls();
        run();
        return lines();
    }
};

TEST_F(ServicesTest, EveryWrapperSendsItsArgumentString) {
    // The callback does nothing: only the outgoing request is compared here, not the answer.
    const Q::ActionCallback cb = [](int, const std::string&) {};
    std::vector<std::string> out;
    // A line holds the kind of call, the action number and the quoted argument string. Callback
    // calls add their tag, and string calls the answer after an arrow. Changing an action number
    // or a separator breaks the matching row.
    struct Row {
        std::function<void()> call;
        const char* line;
    } rows[] = {
        {[] { Q::openURL("http://a/b?c=d"); }, R"(void 1 "http://a/b?c=d")"},
        {[] { Q::openPebbleTales(); }, R"(void 1 "market://search?q=pub:Vantor")"},
        {[] { Q::sendEMail("to@x", "Subj", nullptr, "/p/a.jpg"); }, R"(void 2 "to@x|Subj||/p/a.jpg")"},
        {[] { Q::sendEMail(nullptr, nullptr, nullptr, nullptr); }, R"(void 2 "|||")"},
        {[&] { Q::showMessageYesNo("Title", "Text", 5, cb); }, R"(callback 3 tag 5 "Title|Text")"},
        {[&] { Q::showMessageYesNo("Text", 5, cb); }, R"(callback 3 tag 5 "Text")"},
        {[] { Q::showMessage("Hi", "There"); }, R"(callback 7 tag -1 "Hi|There")"},
        {[] { Q::showMessage("There"); }, R"(callback 7 tag -1 "There")"},
        {[] { Q::facebookUploadPhoto("/p.jpg", nullptr, "app"); }, R"(void 8 "app|/p.jpg|")"},
        {[] { Q::sharePhoto("/p.jpg", "hi"); }, R"(void 8 "|/p.jpg|hi")"},
        {[] { Q::showAds("unit-1", '5', -2, -2, 0, 0, 0, ze::Vec2()); }, R"(void 12 "5,-2,-2,0,0,unit-1,0,0")"},
        {[] { Q::hideAds(); }, R"(void 13 "")"},
        {[] { Q::showMoreGameButton(-1, -1, 74, 74, "app", "link", 0, '1'); }, R"(void 19 "-1,-1,74,74,1,app,link")"},
        {[] { Q::hideMoreGameButton(); }, R"(void 20 "")"},
        {[] { Q::updateMoreGameData("", true, "app"); }, R"(void 21 ",1,app")"},
        {[] { Q::checkRatingOnStartup(nullptr, "Rate!", "store", false); }, R"(void 22 ",Rate!,store,0")"},
        {[] { Q::promptForRating("f", "Rate!", "store", true); }, R"(void 23 "f,Rate!,store,1")"},
        {[] { Q::setMoreGameFolder("more/"); }, R"(void 24 "more/")"},
        {[] { Q::showMoreGameDialog("app", "link"); }, R"(void 25 "app,link")"},
        {[&] { Q::showMessage3Button("Text", 4, cb); }, R"(callback 27 tag 4 "Text")"},
        {[&] { Q::showMessage3Button(nullptr, "Text", "One", nullptr, "Three", 4, cb); },
         R"(callback 27 tag 4 "Text|One|Three")"},
        {[&] { Q::showMessage3Button("T", "Text", "One", "Two", "Three", 4, cb); },
         R"(callback 27 tag 4 "T|Text|One|Two|Three")"},
        {[&] { Q::getFolderFiles("/nowhere", out, ".png", 0); }, R"(string 28 "/nowhere|.png" -> "")"},
        {[] { Q::showAwardDialog("a", "b"); }, R"(void 29 "a|b")"},
        {[&] { Q::showARCamera(9, "cam", true, false, true, false, cb, true, nullptr); },
         R"(callback 30 tag 9 "cam|1|0|1|0|1|")"},
        {[&] { Q::selectPhotoFromDeviceAlbum(2, cb, true); }, R"(callback 30 tag 2 "|0|0|0|0|0|OPEN_ALBUM,1")"},
        {[&] { Q::selectPhotoFromDeviceCamera(2, cb, false); }, R"(callback 30 tag 2 "|0|0|0|0|0|OPEN_CAMERA,0")"},
        {[] { Q::showChartboost(3); }, R"(void 31 "3")"},
        {[] { Q::backPressed(); }, R"(string 32 "" -> "0")"},
        {[] { Q::getDeviceType(); }, R"(string 33 "" -> "Desktop")"},
        {[] { Q::isAdsVisible(); }, R"(string 36 "" -> "N")"},
        {[] { Q::prepareAdsFullScreen("inter"); }, R"(void 41 "inter")"},
        {[] { Q::showAdsFullScreen(); }, R"(void 42 "")"},
        {[] { Q::umengEvent("start", "a", "b", nullptr); }, R"(void 43 "start,a,b")"},
        {[] { Q::umengEvent0("e"); }, R"(void 43 "e")"},
        {[] { Q::umengEvent1("e", "x"); }, R"(void 43 "e,x")"},
        {[] { Q::talkingStartRecord(1, 1, 1.15f, false, 2, 0, nullptr); },
         R"(callback 45 tag 0 "1.000000,1.000000,1.150000,0,2.000000")"},
        {[] { Q::talkingStopRecord(); }, R"(void 46 "")"},
        {[] { Q::talkingStartPlayLast(3, 0, nullptr); }, R"(callback 47 tag 0 "3.000000")"},
        {[] { Q::talkingStopPlaying(true); }, R"(void 48 "1")"},
        {[] { Q::clearAllLocalNotifications(); }, R"(void 49 "")"},
        {[] { Q::addLocalNotification("Come back", 86400, true, nullptr); },
         R"(void 50 "Come back|86400.000000|1|")"},
        {[] { Q::isAdsReallyVisible(); }, R"(string 57 "" -> "N")"},
        {[] { Q::showForParentDialog("app", "page"); }, R"(void 63 "app|page")"},
        {[] { Q::isNetworkAvailable(); }, R"(string 64 "" -> "Y")"},
        {[] { Q::getPlatformStoreName(); }, R"(string 78 "" -> "Desktop")"},
        {[] { Q::isMoreGameEnabled(); }, R"(string 79 "" -> "1")"},
        {[] { Q::getAdsSize('5'); }, R"(string 102 "5" -> "{320,50}")"},
    };
    // Comparing with a list of one line also fails a wrapper that sends nothing or sends twice.
    // The expected line is printed to tell which row failed.
    for (const Row& row : rows) EXPECT_EQ(calls(row.call), std::vector<std::string>{row.line}) << row.line;

    // No length limit: a unit id of 400 characters arrives whole.
    const std::string id(400, 'u');
    EXPECT_EQ(calls([&] { Q::showAds(id, '5', -2, -2, 0, 0, 0, ze::Vec2()); }),
              std::vector<std::string>{"void 12 \"5,-2,-2,0,0," + id + ",0,0\""});
}

TEST_F(ServicesTest, DesignUnitsBecomePixelsThroughScaleAndViewport) {
    // Scale 1.5, viewport origin (-40, 0): 1363 * 1.5 = 2044.5 over 1964.5 pixels.
    frame(1964.5f, 1152);
    // The other numbers follow from this origin. 100 * 1.5 = 150; mode 0 adds the origin once and
    // gives 110, mode 1 leaves it out, and mode 2 counts it twice and gives 70. The vertical
    // origin is 0, so mode 2 gives 150 there.
    ASSERT_FLOAT_EQ(ze::Director::getInstance()->getViewportRect().origin.x, -40);
    EXPECT_EQ(Q::design2RuntimeX(100, 0), 110);
    EXPECT_EQ(Q::design2RuntimeX(100, 1), 150);
    EXPECT_EQ(Q::design2RuntimeX(100, 2), 70);
    EXPECT_EQ(Q::design2RuntimeY(100, 2), 150);
    EXPECT_FLOAT_EQ(Q::runtime2DesignW(150), 100);

    // The offset is cut to whole units before it is scaled: 10.7 becomes 10 and then 15, where
    // scaling first would give 16. Likewise 5.2 becomes 5, then 7.5, and is sent as 7. The height
    // 50 becomes 75.
    EXPECT_EQ(calls([] { Q::showAds("u", '5', 100, 20, 0, 50, 0, ze::Vec2(10.7f, 5.2f)); }),
              std::vector<std::string>{R"(void 12 "5,110,30,0,75,u,15,7")"});
    // Mode 1 leaves out the viewport origin: 10 * 1.5 = 15, and the size 74 * 1.5 = 111.
    EXPECT_EQ(calls([] { Q::showMoreGameButton(-1, 10, 74, 74, "a", "b", 1, '1'); }),
              std::vector<std::string>{R"(void 19 "-1,15,111,111,1,a,b")"});

    // The scale comes from the frame's height over the design height of 768; the narrow width does
    // not change it.
    frame(100, 768 * 1.55f);  // scale 1.55: 10 * 1.55 = 15.5 truncates to 15
    EXPECT_EQ(Q::design2RuntimeW(10), 15);
    EXPECT_EQ(Q::design2RuntimeH(-10), -15) << "toward zero";

    frame(2048, 1536);  // scale 2
    // Numbers that are not finite or do not fit an int are as unreadable as a missing comma.
    const struct {
        const char* answer;
        ze::Size size;
    } answers[] = {{"{320,50}", {160, 25}}, {"320x50", {0, 0}},  {"{1e12,50}", {0, 0}},
                   {"{nan,5}", {0, 0}},     {"{5,-inf}", {0, 0}}, {"{-3e9,5}", {0, 0}}};
    // The readable answer is in pixels and comes back in design units: 320 / 2 = 160 and 50 / 2 =
    // 25. A bad answer gives a zero size as a whole; {5,-inf} does not keep its 5.
    for (const auto& a : answers) {
        platform_.setAnswer(Q::ACTION_GET_ADS_SIZE, a.answer);
        EXPECT_EQ(Q::getAdsSize('5'), a.size) << a.answer;
    }
}

TEST_F(ServicesTest, DisabledAdsKeepTheBannerYButAskForNothing) {
    // Before any banner was placed the remembered Y is -1.
    EXPECT_EQ(Q::getAdsLastPosY(), -1);
    Q::setAdsDisabled(true);
    // The Y of 44 is remembered although no request goes out, so code that asks for the banner's
    // place still gets an answer with ads off.
    Q::showAds("u", '5', 10, 44, 0, 0, 0, ze::Vec2());
    Q::prepareAdsFullScreen("i");
    Q::showAdsFullScreen();
    Q::showChartboost(1, true, true, 0);
    EXPECT_EQ(Q::getAdsLastPosY(), 44);
    EXPECT_TRUE(platform_.calls().empty());
}

// A new launch in the same process starts its clock again: the tap guards of
// the last launch are forgotten with the rest of the platform state, or taps
// would be refused until the new clock passed the old one's last tap.
TEST_F(ServicesTest, ANewLaunchForgetsTheTapGuards) {
    EXPECT_TRUE(Q::canClick("back", 100));
    // The manual clock has not moved between the two taps, so the second falls inside the guard
    // time and is refused.
    EXPECT_FALSE(Q::canClick("back", 100));
    Q::resetPlatformState();
    EXPECT_TRUE(Q::canClick("back", 100));
}

// Both calls need a start first. Without one they log the message, end the director and send
// nothing to the platform.
TEST_F(ServicesTest, BannerAndMoreGamesDataBeforeStartEndTheProgram) {
    Q::resetPlatformState();  // not started
    for (const char* name : {"showAds", "updateMoreGameData"}) {
        ze::LogCapture log;
        // Each round gets a new log capture and a reset director, otherwise the second name could
        // pass on what the first one left behind.
        ze::Director::getInstance()->reset();
        if (std::string(name) == "showAds")
            Q::showAds("u", '5', -2, -2, 0, 0, 0, ze::Vec2());
        else
            Q::updateMoreGameData("", true, "app");
        EXPECT_TRUE(log.contains(std::string(name) + ": please call ::start")) << name;
        EXPECT_TRUE(ze::Director::getInstance()->hasEnded()) << name;
    }
    EXPECT_TRUE(platform_.calls().empty());
    // Unlike with disabled ads, the Y is not remembered here: the call stops before it stores the
    // -2 it was given.
    EXPECT_EQ(Q::getAdsLastPosY(), -1);
}

TEST_F(ServicesTest, InterstitialsComeOnEveryNthCallOrWhenForced) {
    std::vector<int> requested;
    // Calls 1 and 2 only count and call 3 sends. Call 4 counts again, the forced call 5 sends and
    // clears the count, so 6 and 7 count and 8 sends. Calls 9 and 10 send nothing.
    for (int i = 1; i <= 10; ++i) {
        platform_.clearCalls();
        Q::showChartboost(3, i == 5, false, 2);
        if (!platform_.calls().empty()) requested.push_back(i);
    }
    // 3; forced at 5 restarts the count: 8; then 11 would be next.
    EXPECT_EQ(requested, (std::vector<int>{3, 5, 8}));
    // The resume call sends the number 2, whereas the play button and the startup call in the
    // tests below send 1.
    EXPECT_EQ(calls([] { Q::showChartboostOnAppResume(true, false, 1); }),
              std::vector<std::string>{R"(void 31 "2")"});
}

// Three separate rules can refuse a press, so the clock is moved in steps that leave one rule at a
// time to explain the result.
TEST_F(ServicesTest, PlayButtonNeverOnTheFirstUseThenOncePerRunAndNotWithinThreeSeconds) {
    clock_.setMicros(2'000'000'000'000'000LL);  // clear of taps guarded in other tests
    auto press = [&] { return calls([] { Q::showChartboostOnPlayButton(true, true, true, 1); }); };
    EXPECT_TRUE(press().empty()) << "very first use after installation";
    // The default passed is true, so false can only come from a stored value: the refused first
    // press has already used up the first-play flag.
    EXPECT_FALSE(ze::UserDefault::getInstance()->getBoolForKey("isFirstPlay", true));
    clock_.advanceSeconds(1);
    EXPECT_TRUE(press().empty()) << "within 3 s";
    // This press comes 3.5 s after the first but only 2.5 s after the refused second one. That it
    // is shown proves that a refused press does not restart the three seconds.
    clock_.advanceSeconds(2.5);
    EXPECT_EQ(press(), std::vector<std::string>{R"(void 31 "1")"});
    // Four seconds are past the guard, so only the once-a-run rule can refuse this press.
    clock_.advanceSeconds(4);
    EXPECT_TRUE(press().empty()) << "once a run";

    relaunch();
    // A relaunch starts the engine and installs the platform but does not start the services, so
    // each test does that itself. The data folder is kept, and with it the cleared first-play
    // flag.
    Q::start();
    clock_.advanceSeconds(4);
    EXPECT_EQ(press(), std::vector<std::string>{R"(void 31 "1")"}) << "the next run's first use";
}

TEST_F(ServicesTest, FirstRunFlagsMoveOnAcrossLaunches) {
    // This run already started once (SetUp): the whole first run counts as first.
    EXPECT_TRUE(Q::isFirstRunAfterInstall());
    // Nothing is sent although the skip argument is false: during the first run the startup
    // request is held back.
    EXPECT_TRUE(calls([] { Q::showChartboostOnAppStartup(false, true, false, 1); }).empty());

    relaunch();
    EXPECT_TRUE(Q::isFirstRunAfterInstall()) << "until the second start has run";
    Q::start();
    EXPECT_FALSE(Q::isFirstRunAfterInstall());
    // The first argument is the only difference between this call and the next, so it alone
    // decides that nothing is sent here.
    EXPECT_TRUE(calls([] { Q::showChartboostOnAppStartup(true, true, false, 1); }).empty()) << "skip";
    EXPECT_EQ(calls([] { Q::showChartboostOnAppStartup(false, true, false, 1); }),
              std::vector<std::string>{R"(void 31 "1")"});

    relaunch();
    Q::start();
    EXPECT_FALSE(Q::isFirstRunAfterInstall());
    // A second UserDefault reads the file from disk instead of asking the shared instance, which
    // proves that the flags were written. With a default of true, a missing key would fail as
    // well.
    ze::UserDefault fresh(dir_.file("data/UserDefault.xml"));
    EXPECT_FALSE(fresh.getBoolForKey("isFirstRunAfterInstall", true));
    EXPECT_FALSE(fresh.getBoolForKey("isFirstRunAfterInstall2", true));
}

// The three iOS queries widen from left to right: a device that is low for one is low for the next
// too. The iPad2 joins at the second and the iPadMini1 at the third. The general low-performance
// query is separate, as the iPad1 and Android Tablet rows show.
TEST_F(ServicesTest, DeviceQueriesReadTheDeviceTypeName) {
    struct Row {
        const char* type;
        bool iPhone5, small, low, iosLow, iPad2, mini1;
    } rows[] = {
        {"iPhone5", true, true, false, false, false, false},
        {"iPhone", false, true, true, true, true, true},
        {"iPad1", false, false, false, true, true, true},
        {"iPad2", false, false, false, false, true, true},
        {"iPadMini1", false, false, false, false, false, true},
        {"Android Tablet", false, false, true, false, false, false},
        {"Desktop", false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        // Drops the state left by the previous row before the next device name is set.
        Q::resetPlatformState();
        platform_.setAnswer(Q::ACTION_GET_DEVICE_TYPE, r.type);
        EXPECT_EQ(Q::isIPhone5(), r.iPhone5) << r.type;
        EXPECT_EQ(Q::isSmallScreen(), r.small) << r.type;
        EXPECT_EQ(Q::isLowPerformanceDevice(), r.low) << r.type;
        EXPECT_EQ(Q::isIosLowPerformanceDevice(), r.iosLow) << r.type;
        EXPECT_EQ(Q::isIosLowPerformanceDeviceIPad2(), r.iPad2) << r.type;
        EXPECT_EQ(Q::isIosLowPerformanceDeviceIPad2Mini1(), r.mini1) << r.type;
    }
    EXPECT_EQ(Q::getDeviceOSVersion(), 0);
    EXPECT_TRUE(Q::isIosRetina());
    // The resets in the loop also undid the start, and showAds further down ends the program when
    // the services are not started.
    Q::start();

    // Yes/no answers: only "Y" is yes; the more-games switch is off only for "0";
    // the back key counts as handled when the answer starts with "1".
    platform_.setAnswer(Q::ACTION_IS_NETWORK_AVAILABLE, "yes");
    EXPECT_FALSE(Q::isNetworkAvailable());
    platform_.setAnswer(Q::ACTION_IS_MORE_GAME_ENABLED, "");
    EXPECT_TRUE(Q::isMoreGameEnabled());
    platform_.setAnswer(Q::ACTION_IS_MORE_GAME_ENABLED, "0");
    EXPECT_FALSE(Q::isMoreGameEnabled());
    platform_.setAnswer(Q::ACTION_BACK_PRESSED, "1 handled");
    EXPECT_TRUE(Q::backPressed());
    Q::showAds("u", '5', -2, -2, 0, 0, 0, ze::Vec2());
    // Both queries answer yes once a banner was asked for; the desktop side answers N to them
    // before that.
    EXPECT_TRUE(Q::isAdsVisible() && Q::isAdsReallyVisible());
}

TEST_F(ServicesTest, FolderListingsFromThePlatformSideKeepTheirOrderOrSort) {
    dir_.write("pics/b.png", "b");
    dir_.write("pics/a.png", "a");
    dir_.write("pics/c.jpg", "c");
    dir_.write("pics/sub/d.png", "d");
    const std::string folder = dir_.file("pics");
    // This answer differs in order from the real folder, which shows that the names come from the
    // platform and not from the disk. The piece after the last bar does not become a path.
    platform_.setAnswer(Q::ACTION_GET_FOLDER_FILES, "b.png|a.png|trailing");
    std::vector<std::string> out{"kept"};
    Q::getFolderFiles(folder, out, ".png", 0);
    // Results are added behind what the list already holds, each with the folder put in front, and
    // order 0 leaves them as they came.
    EXPECT_EQ(out, (std::vector<std::string>{"kept", folder + "/b.png", folder + "/a.png"}));
    // The call first appends the two names again, giving kept, b, a, b, a, and then turns the
    // whole list round, so a.png ends up in front and the old entry last.
    Q::getFolderFiles(folder, out, ".png", 2);
    EXPECT_EQ(out.front(), folder + "/a.png") << "order 2 reverses the whole list";
    Q::getFolderFiles(folder, out, ".png", 1);
    EXPECT_EQ(out.back(), "kept") << "order 1 sorts the whole list";

    platform_.resetAnswer(Q::ACTION_GET_FOLDER_FILES);  // the stand-in lists the real folder
    out.clear();
    Q::getFolderFiles(folder, out, ".png", 1);
    // Only direct children with the wanted ending are listed: c.jpg is left out, and so is d.png
    // in the subfolder.
    EXPECT_EQ(out, (std::vector<std::string>{folder + "/a.png", folder + "/b.png"}));
}

} // namespace
