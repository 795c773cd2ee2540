// The headless demo end to end: the skeleton's queue (idle, wave with a mix,
// jump, idle looping) and the walk timeline report in the expected order at
// the expected frames, and frames are written as PNG files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/tools/AnimDemoScenario.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "tests/support/TempDir.h"

TEST(AnimDemo, PlaysTheQueueAndTheTimelineAndWritesFrames) {
    zt::TempDir dir;
    ze::animdemo::Result r = ze::animdemo::run(dir.path(), 150, 50);
    ASSERT_TRUE(r.ok);
    // Frames of 1/60 s. The queue: idle (0.5 s, blink at 0.25) is followed at
    // its end by wave (events at 0.25 and 0.5), then jump (0.4 s, land at the
    // end), then idle looping. The timeline's first step shows frame 0, so its
    // frame n arrives at step n + 1: the sound key (1), "half" (45), "Aniend"
    // (89) and the end (90).
    std::vector<std::string> expected = {
        "f0 skeleton 0 idle start",
        "f2 timeline Common:sfx_04",
        "f15 skeleton 0 idle event blink",
        "f30 skeleton 0 idle complete 1",
        "f30 skeleton 0 idle interrupt",
        "f30 skeleton 0 idle end",
        "f30 skeleton 0 wave start",
        "f45 skeleton 0 wave event up",
        "f46 timeline half",
        "f60 skeleton 0 wave event done",
        "f60 skeleton 0 wave complete 1",
        "f60 skeleton 0 wave interrupt",
        "f60 skeleton 0 wave end",
        "f60 skeleton 0 jump start",
        "f84 skeleton 0 jump event land",
        "f84 skeleton 0 jump complete 1",
        "f84 skeleton 0 jump interrupt",
        "f84 skeleton 0 jump end",
        "f84 skeleton 0 idle start",
        "f90 timeline Aniend",
        "f91 timeline last",
        "f99 skeleton 0 idle event blink",
        "f114 skeleton 0 idle complete 1",
        "f129 skeleton 0 idle event blink",
        "f144 skeleton 0 idle complete 2",
    };
    EXPECT_EQ(r.log, expected);
    ASSERT_EQ(r.frames.size(), 3u);
    ze::RefPtr<ze::Image> last = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    ASSERT_TRUE(last->initWithImageFile(r.frames.back()));
    EXPECT_EQ(last->getWidth(), 682);
    // The walk ended at x 980 of 1363: the character's orange body is there.
    int x = 980 * 682 / 1363, y = 384 - (160 + 60) * 384 / 768;
    const uint8_t* p = last->getData() + (y * last->getWidth() + x) * 4;
    EXPECT_GT(p[0], 200);
    EXPECT_LT(p[2], 160);
}
