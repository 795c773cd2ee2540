// The hair salon played through the host as a child plays it: the win script
// from the map's trigger through the shampoo, shower, drier, knife, perm,
// dye and the dress-up with its photo to the plain win with three stars, its
// ok and the hearts on the map; the leave script out through the leave popup
// with nothing won. Both are checked from the activity record and the
// program's output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Image.h"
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

// Compares a shot with golden/NAME.png: pixels whose channels differ by more
// than 8 may make up at most 0.5 % of the picture. ZOO_UPDATE_GOLDEN=1 writes
// the golden anew from the shot.
::testing::AssertionResult matchesGolden(const std::string& shot, const std::string& name) {
    const std::string golden = std::string(ZOO_P003_TEST_DIR) + "/golden/" + name + ".png";
    if (const char* update = std::getenv("ZOO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ifstream in(shot, std::ios::binary);
        std::ofstream out(golden, std::ios::binary);
        out << in.rdbuf();
    }
    auto a = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    auto b = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    if (!a->initWithImageFile(shot)) return ::testing::AssertionFailure() << "no shot " << shot;
    if (!b->initWithImageFile(golden)) return ::testing::AssertionFailure() << "no golden " << golden;
    if (a->getWidth() != b->getWidth() || a->getHeight() != b->getHeight())
        return ::testing::AssertionFailure() << "the shot's size differs from the golden's";
    const size_t pixels = static_cast<size_t>(a->getWidth()) * a->getHeight();
    size_t off = 0;
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a->getData()[i * 4 + c]) - int(b->getData()[i * 4 + c])) > 8) {
                ++off;
                break;
            }
    if (off * 200 > pixels) return ::testing::AssertionFailure() << off << " pixels differ from " << golden;
    return ::testing::AssertionSuccess();
}

TEST(P003Script, TheWinScriptPlaysFromTheMapToThePlainWinAndTheHearts) {
    zt::TempDir dir;
    const ScriptRun run = runScript(dir, "p003-win.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    const int salon = find(run.log, " scene P003");
    ASSERT_GE(salon, 0);
    EXPECT_LT(find(run.log, " goto 3 accepted"), salon);
    // The steps' ends: the shampoo's and the shower's sparkle, the drier's
    // blink, the knife's cut sound and sparkle, the perm's run, its bursts and
    // the blink of its end.
    const int shampoo = find(run.log, " sound Effect:correct01", salon);
    const int shower = find(run.log, " sound Effect:correct01", shampoo + 1);
    const int drier = find(run.log, " sound Effect:blink", shower + 1);
    const int cut = find(run.log, " sound P003:sfx_06", drier + 1);
    const int knife = find(run.log, " sound Effect:correct01", cut + 1);
    EXPECT_GT(shampoo, salon);
    EXPECT_GT(shower, shampoo);
    EXPECT_GT(drier, shower);
    EXPECT_GT(cut, drier);
    const int permRun = find(run.log, " sound P003:sfx_09", knife + 1);
    const int permed = find(run.log, " sound P003:sfx_13", permRun + 1);
    const int permOut = find(run.log, " sound Effect:blink", permed + 1);
    EXPECT_GT(knife, cut);
    EXPECT_GT(permRun, knife);
    EXPECT_GT(permed, permRun);
    EXPECT_GT(permOut, permed);
    // The dye's pen and its end, the dress-up's drop on the lion, its two stars
    // (each with the doubled "Effect:star"), the photo and the panel's exit.
    const int dyeing = find(run.log, " sound P003:sfx_10", permOut + 1);
    const int dyed = find(run.log, " sound Effect:blink", dyeing + 1);
    const int firstStar = find(run.log, " sound Effect:star", dyed + 1);
    const int dropped = find(run.log, " sound P003:sfx_11", firstStar + 1);
    const int secondStar = find(run.log, " sound Effect:star", find(run.log, " sound Effect:star", firstStar + 1) + 1);
    const int photo = find(run.log, " sound Common:camera", dropped + 1);
    const int out = find(run.log, " sound Effect:change02", photo + 1);
    EXPECT_GT(dyeing, permOut);
    EXPECT_GT(dyed, dyeing);
    EXPECT_GT(firstStar, dyed);
    EXPECT_GT(dropped, firstStar);
    EXPECT_GT(secondStar, dropped);
    EXPECT_GT(photo, secondStar);
    EXPECT_GT(out, photo);
    // The plain win with its three stars.
    const int won = find(run.log, " complete 3 won 3", salon);
    EXPECT_GT(won, out);
    const int map = find(run.log, " scene MainScene", won);
    EXPECT_GT(map, won);
    EXPECT_GT(find(run.log, " store LovingHeart=2", map), map);  // the plain win's two hearts
    EXPECT_FALSE(hasFaultLine(run.output)) << run.output;
    for (const char* shot : {"ball", "lathered", "rinsed", "dried", "knife", "cut", "styles", "perm", "permed", "dye",
                             "dyed", "dressed", "photo", "win", "map"})
        EXPECT_TRUE(std::ifstream(dir.file(std::string("shots/") + shot + ".png")).good()) << shot;
    // The lathered mane: the foam grid shown, the ball fading, the dust still on.
    EXPECT_TRUE(matchesGolden(dir.file("shots/lathered.png"), "p003-lathered"));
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
