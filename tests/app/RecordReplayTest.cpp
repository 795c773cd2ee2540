#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo/DemoScene.h"
#include "app/host/HostSession.h"
#include "app/host/Recorder.h"
#include "app/host/WindowInput.h"
#include "engine/scene/Director.h"
#include "tests/app/HostTestSupport.h"

namespace {

using zoo::demo::DemoScene;

std::vector<std::string> shotNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A window session played through the window input (mouse, modifier, keys,
// minimise) is recorded; the recording played headless writes the same shots.
// The odd frame size makes view and design coordinates differ by a fractional
// scale and offset.
TEST(RecordReplay, ReplayOfARecordingGivesIdenticalShots) {
    zt::TempDir dir;
    const int w = 1000, h = 700;
    zoo::host::HostOptions live = zt::headlessOptions(dir);
    live.width = w;
    live.height = h;
    live.record = dir.file("recording.txt");
    live.shots = dir.file("live");
    live.dataDir = dir.file("data-live");
    {
        std::FILE* sink = std::tmpfile();
        zoo::host::HostSession session(live, sink, sink);
        ASSERT_TRUE(session.start());
        zoo::host::WindowInput input(w, h, [&session](const zoo::host::ScriptEvent& e) { session.apply(e); });
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                input.setFrame(session.framesRun());
                session.applyDueEvents();
                session.runFrame();
            }
        };
        auto view = [](float x, float y) { return ze::Director::getInstance()->convertToUI(ze::Vec2(x, y)); };
        frames(3);

        // A click on the button.
        ze::Vec2 b = view(DemoScene::kButtonX + 30.3f, DemoScene::kButtonY + 20.7f);
        input.mouseDown(b.x, b.y, false);
        frames(1);
        input.mouseUp(b.x, b.y);
        frames(2);
        input.shotKey();
        frames(1);

        // The box dragged in uneven steps, several moves in some frames.
        ze::Vec2 p = view(DemoScene::kBoxX + 40, DemoScene::kBoxY + 40) + ze::Vec2(0.37f, 0.61f);
        input.mouseDown(p.x, p.y, false);
        for (int i = 0; i < 12; ++i) {
            p = p + ze::Vec2(7.3f, -3.1f);
            input.mouseMove(p.x, p.y, false);
            if (i % 3 == 0) {
                p = p + ze::Vec2(1.7f, 0.9f);
                input.mouseMove(p.x, p.y, false);
            }
            frames(1);
        }
        input.mouseUp(p.x + 2.5f, p.y);
        frames(1);
        input.shotKey();
        frames(1);

        // A pinch: the first finger on the pinch layer, the modifier held from
        // the press, let go and held again.
        ze::Vec2 q = view(DemoScene::kPinchX - 30, DemoScene::kPinchY + 30);
        input.mouseDown(q.x, q.y, true);
        frames(1);
        for (int i = 0; i < 10; ++i) {
            q = q + ze::Vec2(-4.1f, 3.3f);
            input.mouseMove(q.x, q.y, i != 4);
            if (i == 6) input.modifierChanged(false);
            if (i == 7) input.modifierChanged(true);
            frames(1);
        }
        EXPECT_TRUE(input.secondFinger());
        input.mouseUp(q.x, q.y);
        frames(1);
        input.shotKey();
        frames(1);

        input.backKey();
        input.menuKey();
        frames(1);
        input.minimised();
        frames(3);
        input.restored();
        frames(1);
        input.shotKey();
        frames(2);
        input.closed();
        session.applyDueEvents();
        EXPECT_TRUE(session.isOver());
        EXPECT_EQ(session.finish(), 0);
        std::fclose(sink);
    }
    std::string recording = zt::readFileText(live.record);
    EXPECT_NE(recording.find(" down 1 "), std::string::npos) << recording;
    EXPECT_NE(recording.find(" up 1 "), std::string::npos) << recording;
    EXPECT_NE(recording.find(" key back\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" background\n"), std::string::npos) << recording;

    zoo::host::HostOptions replay = zt::headlessOptions(dir);
    replay.width = w;
    replay.height = h;
    replay.script = live.record;
    replay.shots = dir.file("replay");
    replay.dataDir = dir.file("data-replay");
    zt::HostRun run = zt::runHostCaptured(replay);
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<std::string> names = shotNames(live.shots);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(shotNames(replay.shots), names);
    std::string previous;
    for (const std::string& name : names) {
        std::string a = zt::readFileText(live.shots + "/" + name);
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, zt::readFileText(replay.shots + "/" + name)) << name;
        EXPECT_NE(a, previous) << name << ": every step changed the picture";
        previous = a;
    }
}

// The recording ends with a quit at the frame where the run stopped, so the
// replay runs exactly as many frames.
TEST(RecordReplay, RecordingEndsWhereTheRunEnded) {
    zt::TempDir dir;
    zoo::host::HostOptions o = zt::headlessOptions(dir);
    o.script = dir.write("s.txt", "0.1 tap 280 475\n0.25 key menu\n");
    o.record = dir.file("rec.txt");
    o.frames = 20;
    zt::HostRun run = zt::runHostCaptured(o);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string rec = zt::readFileText(o.record);
    EXPECT_NE(rec.find("\n0.100002 down 0 280 475\n"
                       "0.116669 up 0 280 475\n"
                       "0.250005 key menu\n"
                       "0.333340 quit\n"),
              std::string::npos)
        << rec;
    EXPECT_EQ(rec.rfind("# ", 0), 0u) << "a header comment comes first";
}

// The recording takes its name only when it is closed complete: until then (a
// run killed on the way) an earlier recording of that name stays as it was, and
// a recording that failed leaves nothing behind.
TEST(RecordReplay, ARecordingReplacesTheFileOnlyWhenClosed) {
    zt::TempDir dir;
    const std::string path = dir.write("rec.txt", "# an earlier recording\n1 quit\n");
    {
        zoo::host::ScriptRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path, "recorded by a test", error)) << error;
        recorder.record(zoo::host::makeEvent("key", {"menu"}), 250005);
        recorder.flush();
        EXPECT_EQ(zt::readFileText(path), "# an earlier recording\n1 quit\n");
        EXPECT_EQ(shotNames(dir.path()).size(), 2u) << "the recording's temporary beside it";
        EXPECT_TRUE(recorder.close());
    }
    EXPECT_EQ(zt::readFileText(path), "# recorded by a test\n0.250005 key menu\n");
    EXPECT_EQ(shotNames(dir.path()), (std::vector<std::string>{"rec.txt"}));

    zoo::host::ScriptRecorder nowhere;
    std::string error;
    EXPECT_FALSE(nowhere.open(dir.file("none/rec.txt"), "h", error));
    EXPECT_NE(error.find("cannot write " + dir.file("none/rec.txt")), std::string::npos) << error;
    EXPECT_EQ(shotNames(dir.path()), (std::vector<std::string>{"rec.txt"}));
}

} // namespace
