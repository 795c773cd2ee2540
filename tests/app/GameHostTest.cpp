// The host runs the game: the program itself registers all sixteen scenes,
// starts the library as the phone does (the splash, the start timer's
// platform calls, the title 3 s later in the activity record), keeps the
// first-run flags across runs on one data folder, and hands its background
// and foreground events to the application.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/host/HostSession.h"
#include "engine/base/Clock.h"
#include "framework/QXUtils.h"
#include "tests/app/HostTestSupport.h"

namespace {

// The game's options: the generated resources, the folders of `dir`.
zoo::host::HostOptions gameOptions(const zt::TempDir& dir) {
    zoo::host::HostOptions o = zt::headlessOptions(dir);
    o.demo = false;
    o.resources = ZOO_GAME_RESOURCES;
    o.log = dir.file("log.txt");
    return o;
}

// The lines of the activity record without the banner polls and the sounds
// (the title's voices).
std::vector<std::string> logLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find("platform string 57") == std::string::npos && line.find(" sound ") == std::string::npos)
            lines.push_back(line);
    return lines;
}

TEST(GameHost, TheProgramRegistersAllSixteenScenes) {
    zt::TempDir dir;
    const std::string command = std::string("'") + ZOO_EXECUTABLE + "' --scenes >'" + dir.file("out.txt") + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(zt::readFileText(dir.file("out.txt")),
              "registered scenes: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n");
}

TEST(GameHost, TheGameStartsWithTheSplashAndShowsTheTitleThreeSecondsLater) {
    zt::TempDir dir;
    zoo::host::HostOptions o = gameOptions(dir);
    o.frames = zoo::host::framesForSeconds(3.5);
    o.dumpSettings = true;
    zt::HostRun run = zt::runHostCaptured(o);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> expected = {
        "0.000000 scene Splash",
        // The title, built by the splash in its second frame, asks for the
        // device type (the music button's place).
        "0.016667 platform string 33 \"\" -> \"Desktop\"",
        "2.000040 platform void 21 \",1,TPGOOGLE000001\"",
        "2.000040 platform void 22 \",If you like this game please rate it to keep free updates coming. Thanks!,"
        "market://details?id=com.vantor.tumblepark,0\"",
        "2.000040 platform void 41 \"ca-app-pub-0000000000000001/0000000006\"",
        // The frame that the record times at 2.983393 s runs with the clock at
        // 3.000060 s, the first frame 3000 ms after the splash's set-up.
        "2.983393 platform void 14 \"\"",
        "2.983393 music BGM:p041_main",
        "2.983393 platform void 19 \"-1,-1,74,74,1,TPGOOGLE000001,market://search?q=pub:Vantor\"",
        "2.983393 scene Welcome",
    };
    EXPECT_EQ(logLines(zt::readFileText(o.log)), expected);
    EXPECT_NE(run.out.find("isFirstRunAfterInstall2=false"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("isFirstRunAfterInstall=false"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("LanguageType=0"), std::string::npos) << run.out;

    // The next run on the same data folder is not the first any more.
    zt::HostRun again = zt::runHostCaptured(o);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("isFirstRunAfterInstall=false"), std::string::npos) << again.out;
}

// Away 30.5 s: the resume interstitial at once, the resume timer's calls 2 s
// later; away 10 s: nothing.
TEST(GameHost, ReturnsFromTheBackground) {
    zt::TempDir dir;
    zoo::host::HostOptions o = gameOptions(dir);
    o.script = dir.write("away.txt", "4 background\n34.5 foreground\n40 background\n50 foreground\n53 quit\n");
    zt::HostRun run = zt::runHostCaptured(o);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> after;
    for (const std::string& line : logLines(zt::readFileText(o.log)))
        if (std::atof(line.c_str()) > 4) after.push_back(line.substr(line.find(' ') + 1));
    const std::vector<std::string> expected = {
        "platform void 31 \"2\"",
        "platform void 21 \",1,TPGOOGLE000001\"",
        "platform void 22 \",If you like this game please rate it to keep free updates coming. Thanks!,"
        "market://details?id=com.vantor.tumblepark,0\"",
    };
    EXPECT_EQ(after, expected);
}

// The seed makes runs identical and reaches every random source: two runs
// with one seed write the same record (the title's voices are drawn at
// random), another seed another one.
TEST(GameHost, RunsWithOneSeedAreIdentical) {
    auto record = [](uint32_t seed) {
        zt::TempDir dir;
        zoo::host::HostOptions o = gameOptions(dir);
        // A small frame keeps the frames cheap.
        o.width = 341;
        o.height = 192;
        o.frames = zoo::host::framesForSeconds(12);
        o.hasSeed = true;
        o.seed = seed;
        zt::HostRun run = zt::runHostCaptured(o);
        EXPECT_EQ(run.status, 0) << run.err;
        return zt::readFileText(o.log);
    };
    const std::string first = record(7);
    EXPECT_NE(first.find("sound Homepage:"), std::string::npos);
    EXPECT_EQ(record(7), first);
    EXPECT_NE(record(8), first);
}

// Each launch in the process starts every generator from the seed's state: the
// clock (the game's seeds), the C library's 48-bit generator and the engine's.
TEST(GameHost, EachLaunchStartsTheGeneratorsFromTheSeed) {
    struct Draws {
        int64_t clockMicros;
        long lrand;
        int random;
        bool operator==(const Draws& o) const {
            return clockMicros == o.clockMicros && lrand == o.lrand && random == o.random;
        }
    };
    auto launch = [](uint32_t seed) {
        zt::TempDir dir;
        zoo::host::HostOptions o = gameOptions(dir);
        o.hasSeed = true;
        o.seed = seed;
        std::FILE* sink = std::tmpfile();
        Draws d{};
        {
            zoo::host::HostSession session(o, sink, sink);
            EXPECT_TRUE(session.start());
            d = {ze::nowMicros(), lrand48(), QXUtils::randomInt(1 << 30)};
            session.finish();
        }
        std::fclose(sink);
        return d;
    };
    const Draws first = launch(3);
    EXPECT_EQ(first.clockMicros, zoo::host::HostSession::kEpochMicros + 3000000);
    // Draws in between do not carry over to the next launch.
    for (int i = 0; i < 5; ++i) lrand48();
    EXPECT_TRUE(launch(3) == first);
    const Draws other = launch(4);
    EXPECT_NE(other.lrand, first.lrand);
    EXPECT_NE(other.random, first.random);
}

} // namespace
