// A headless host run with the desktop platform side: a screenshot of the demo
// scene saved into the album (a real JPEG in the data folder), the actions sent
// in the log, and answers injected by the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo/DemoScene.h"
#include "engine/data/FileUtils.h"
#include "tests/app/HostTestSupport.h"

namespace {

using zoo::demo::DemoScene;

// Runs the whole host without a window from a small timed script and checks what it leaves behind:
// exit status, error text, log and album picture. Each test writes its script into a temporary
// folder, sets the options and only then starts the run, which has ended before anything is read.
// The helper here splits the log at line breaks and leaves out any text after the last one, so an
// unfinished line would not show up.
std::vector<std::string> logLines(const std::string& path) {
    std::vector<std::string> lines;
    const std::string text = zt::readFileText(path);
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(HostPlatformRun, AScreenshotOfTheDemoSceneGoesIntoTheAlbumAndTheActionsIntoTheLog) {
    zt::TempDir dir;
    zoo::host::HostOptions o = zt::headlessOptions(dir);
    o.script = dir.write("album.txt", "0.2 album TumblePark\n"
                                      "0.3 answer 0 56 gift,3 # all of it is data\n"
                                      "0.4 answer 15 3\n"
                                      "0.5 quit\n");
    o.log = dir.file("log.txt");
    zt::HostRun run = zt::runHostCaptured(o);
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> pictures = ze::FileUtils::getInstance()->listFiles(dir.file("data/album"));
    ASSERT_EQ(pictures.size(), 1u);
    // Only the start and the ending of the file name are fixed, so the name found here is reused
    // for the log lines expected below.
    const std::string name = pictures[0];
    EXPECT_EQ(name.compare(0, 10, "TumblePark"), 0) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
    ze::RefPtr<ze::Image> picture = zt::loadShot(dir.file("data/album/" + name));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getWidth(), 1363);
    EXPECT_EQ(picture->getHeight(), 768);
    const ze::Color3B button = zt::pixelAtDesign(*picture, DemoScene::kButtonX + DemoScene::kButtonWidth - 15,
                                                 DemoScene::kButtonY + 12);
    // JPEG is lossy, so each colour channel may differ by up to 8.
    EXPECT_NEAR(button.r, DemoScene::kButtonIdle.r, 8);
    EXPECT_NEAR(button.g, DemoScene::kButtonIdle.g, 8);
    EXPECT_NEAR(button.b, DemoScene::kButtonIdle.b, 8);

    const std::string album = dir.file("data/album");
    // A command runs on the first frame that reaches its time, and the log shows that frame's
    // time: 12 steps of 0.016667 s make 0.200004. The expected list is complete, so quit leaves no
    // line of its own.
    EXPECT_EQ(logLines(o.log),
              (std::vector<std::string>{
                  "0.000000 scene zoo::demo::DemoScene",
                  "0.200004 platform string 5 \"TumblePark\" -> \"" + album + "\"",
                  "0.200004 platform void 17 \"" + album + "/" + name + "\"",
                  "0.200004 platform callback 7 tag -1 \"Success!|The picture that created has been added into "
                  "your Photos Album!\"",
                  "0.300006 platform answer 0 56 \"gift,3 # all of it is data\"",
                  "0.400008 platform answer 15 3 \"\"",
              }));
}

TEST(HostPlatformRun, AnswersNeedWholeNumbers) {
    zt::TempDir dir;
    zoo::host::HostOptions o = zt::headlessOptions(dir);
    o.script = dir.write("bad.txt", "0.1 answer 0.5 3 Y\n0.2 answer 0 x\n0.3 quit\n");
    zt::HostRun run = zt::runHostCaptured(o);
    // A script with bad lines ends the run with status 2. Both lines are reported by number, so
    // reading goes on after the first error: 0.5 is not whole and x is not a number.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(":1:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(":2:"), std::string::npos) << run.err;
}

} // namespace
