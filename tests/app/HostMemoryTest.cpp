// A long headless run of the host keeps its memory: the GL work of every frame
// is handed to the driver at the frame's end, so nothing of it piles up from
// frame to frame. Its own program (label "memory"), as it runs for tens of
// seconds and reads the process's resident set.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/demo/DemoApplication.h"
#include "app/demo/DemoPages.h"
#include "app/host/HostSession.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Director.h"
#include "tests/app/HostTestSupport.h"
#include "tests/support/ResidentSet.h"

namespace {

using zt::residentKilobytes;

// The busiest page: the skeleton animates and the strips and the picture on
// the render texture are drawn every frame. A small frame keeps the run short;
// the driver's queue grows with the commands of a frame, not with its pixels.
TEST(HostMemory, ResidentSetStaysFlatOverTwentyThousandFrames) {
    std::vector<zoo::demo::DemoPage> pages;
    for (const zoo::demo::DemoPage& p : zoo::demo::demoPages())
        if (p.name == "skeletons and scroll layers") pages.push_back(p);
    ASSERT_EQ(pages.size(), 1u);

    zt::TempDir dir;
    zoo::host::HostOptions options = zt::headlessOptions(dir);
    options.width = 341;
    options.height = 192;
    std::FILE* sink = std::tmpfile();
    long afterWarmUp = -1, atEnd = -1;
    {
        zoo::host::HostSession session(options, sink, sink);
        ASSERT_TRUE(session.start(nullptr, [&pages] { return std::make_unique<zoo::demo::DemoApplication>(pages); }));
        ASSERT_TRUE(ze::RenderSystem::isRunning()) << "no headless GL context";
        for (int frame = 1; frame <= 20000; ++frame) {
            session.applyDueEvents();
            session.runFrame();
            if (frame == 2000) afterWarmUp = residentKilobytes();
        }
        atEnd = residentKilobytes();
        EXPECT_FALSE(session.isOver());
        EXPECT_EQ(session.finish(), 0);
    }
    std::fclose(sink);
    ASSERT_GT(afterWarmUp, 0);
    std::printf("resident set: %ld kB after 2,000 frames, %ld kB after 20,000\n", afterWarmUp, atEnd);
    EXPECT_LE(atEnd, afterWarmUp + afterWarmUp / 10)
        << "resident set after 2,000 frames " << afterWarmUp << " kB, after 20,000 frames " << atEnd << " kB";
}

} // namespace
