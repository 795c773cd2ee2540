#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "app/demo/DemoScene.h"
#include "tests/app/HostTestSupport.h"

namespace {

using zoo::demo::DemoScene;

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// The executable in a window on a virtual X server: a scripted tap reaches the
// demo's button and the shot, read before the swap, shows it.
TEST(WindowRun, ScriptedRunInAWindow) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    zt::TempDir dir;
    std::string script = dir.write("s.txt", "0.2 shot before\n0.3 tap 280 475\n0.4 shot after\n0.5 quit\n");
    std::string command = std::string("xvfb-run -a -s '-screen 0 1600x1000x24' '") + ZOO_EXECUTABLE +
                          "' --script '" + script + "' --shots '" + dir.file("shots") + "' --data-dir '" +
                          dir.file("data") + "' --resources '" + dir.path() + "' >'" + dir.file("output.txt") +
                          "' 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    ASSERT_EQ(WEXITSTATUS(status), 0) << zt::readFileText(dir.file("output.txt"));

    auto before = zt::loadShot(dir.file("shots/before.png"));
    auto after = zt::loadShot(dir.file("shots/after.png"));
    ASSERT_TRUE(before && after) << zt::readFileText(dir.file("output.txt"));
    EXPECT_EQ(after->getWidth(), 1363);
    const float x = DemoScene::kButtonX + DemoScene::kButtonWidth - 15, y = DemoScene::kButtonY + 12;
    EXPECT_TRUE(zt::pixelAtDesign(*before, x, y) == DemoScene::kButtonIdle);
    EXPECT_TRUE(zt::pixelAtDesign(*after, x, y) == DemoScene::kButtonToggled);
}

} // namespace
