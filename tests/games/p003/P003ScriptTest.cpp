// The hair salon played through the host as a child plays it: the win script
// from the map's trigger through the first three steps (the later steps end
// at once for now) to the plain win, its ok and the hearts on the map; the
// leave script out through the leave popup with nothing won. Both are checked
// from the activity record and the program's output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

struct ScriptRun {
    int status = -1;
    std::vector<std::string> log;  // the activity record, line by line
    std::string output;            // the program's own lines
};

ScriptRun runScript(const zt::TempDir& dir, const std::string& script) {
    const std::string command = std::string("'") + ZOO_EXECUTABLE + "' --headless --resources '" +
                                ZOO_GAME_RESOURCES + "' --data-dir '" + dir.file("data") + "' --shots '" +
                                dir.file("shots") + "' --log '" + dir.file("log.txt") + "' --script '" + ZOO_SCRIPTS +
                                "/" + script + "' >'" + dir.file("out.txt") + "' 2>&1";
    ScriptRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream log(dir.file("log.txt"));
    for (std::string line; std::getline(log, line);) run.log.push_back(line);
    std::ifstream out(dir.file("out.txt"));
    std::stringstream text;
    text << out.rdbuf();
    run.output = text.str();
    return run;
}

// The index of the first line at or after `from` containing the text, or -1.
int find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return -1;
}

// Lines of the program that tell of a fault: errors, warnings, missing nodes.
bool hasFaultLine(const std::string& output) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("E/", 0) == 0 || line.rfind("W/", 0) == 0 || line.find("goes on without") != std::string::npos ||
            line.find("set-up failed") != std::string::npos)
            return true;
    return false;
}

TEST(P003Script, TheWinScriptPlaysFromTheMapToThePlainWinAndTheHearts) {
    zt::TempDir dir;
    const ScriptRun run = runScript(dir, "p003-win.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    const int salon = find(run.log, " scene P003");
    ASSERT_GE(salon, 0);
    EXPECT_LT(find(run.log, " goto 3 accepted"), salon);
    // The three steps' ends: the shampoo's and the shower's sparkle, the drier's blink.
    const int shampoo = find(run.log, " sound Effect:correct01", salon);
    const int shower = find(run.log, " sound Effect:correct01", shampoo + 1);
    const int drier = find(run.log, " sound Effect:blink", shower + 1);
    EXPECT_GT(shampoo, salon);
    EXPECT_GT(shower, shampoo);
    EXPECT_GT(drier, shower);
    const int won = find(run.log, " complete 3 won 3", salon);
    EXPECT_GT(won, drier);
    const int map = find(run.log, " scene MainScene", won);
    EXPECT_GT(map, won);
    EXPECT_GT(find(run.log, " store LovingHeart=2", map), map);  // the plain win's two hearts
    EXPECT_FALSE(hasFaultLine(run.output)) << run.output;
    for (const char* shot : {"ball", "lathered", "rinsed", "dried", "win", "map"})
        EXPECT_TRUE(std::ifstream(dir.file(std::string("shots/") + shot + ".png")).good()) << shot;
}

TEST(P003Script, TheLeaveScriptReachesTheMapWithNothingPersistedChanged) {
    zt::TempDir dir;
    const ScriptRun run = runScript(dir, "p003-leave.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    const int salon = find(run.log, " scene P003");
    ASSERT_GE(salon, 0);
    const int left = find(run.log, " goto 15 accepted", salon);
    EXPECT_GT(left, salon);
    EXPECT_GT(find(run.log, " scene MainScene", left), left);
    EXPECT_EQ(find(run.log, " complete ", salon), -1);
    EXPECT_EQ(find(run.log, " store ", salon), -1);
    EXPECT_FALSE(hasFaultLine(run.output)) << run.output;
}

} // namespace
