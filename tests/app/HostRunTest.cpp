/*
 * Runs the host from its start to its exit status on short scripts and checks what it leaves
 * behind: the two output streams, the shots, the log and the settings. Most tests point the
 * options at a temporary folder and leave the whole run to runHostCaptured. Two hold a HostSession
 * themselves and step its frames, one to change the current folder in the middle of the run and
 * one to read the audio engine before the session is finished. Shots are sampled at design
 * coordinates, so the same points serve each frame size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/demo/DemoScene.h"
#include "app/host/HostSession.h"
#include "engine/audio/AudioEngine.h"
#include "engine/data/UserDefault.h"
#include "tests/app/HostTestSupport.h"
#include "tools/sound/SoundWriter.h"

namespace {

using zoo::demo::DemoScene;

// Gives a colour as text such as "90,20,20", so that a failed comparison prints the channels.
std::string colour(const ze::Color3B& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// A tap given in design space hits the demo's button at any frame size, and the
// shot after it shows the button's other colour.
TEST(HostRun, ScriptedTapChangesTheButtonsColour) {
    struct Size {
        int w, h;
    };
    // The three sizes differ in shape as well as in scale, about 1.77, 1.33 and 1.43 wide to high,
    // so the way from design space to the frame differs in each.
    for (Size size : {Size{1363, 768}, Size{2048, 1536}, Size{1000, 700}}) {
        zt::TempDir dir;
        std::string script = dir.write("tap.txt", "# tap the button, on its label\n"
                                                  "0.2 shot before\n"
                                                  "0.5 tap 280 475\n"
                                                  "0.6 shot after\n"
                                                  "0.7 quit\n");
        zoo::host::HostOptions o = zt::headlessOptions(dir);
        o.width = size.w;
        o.height = size.h;
        o.script = script;
        o.log = dir.file("log.txt");
        zt::HostRun run = zt::runHostCaptured(o);
        ASSERT_EQ(run.status, 0) << run.err;

        auto before = zt::loadShot(dir.file("shots/before.png"));
        auto after = zt::loadShot(dir.file("shots/after.png"));
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->getWidth(), size.w);
        EXPECT_EQ(after->getHeight(), size.h);
        // Inside the button, clear of its label.
        const float x = DemoScene::kButtonX + DemoScene::kButtonWidth - 15, y = DemoScene::kButtonY + 12;
        EXPECT_EQ(colour(zt::pixelAtDesign(*before, x, y)), colour(DemoScene::kButtonIdle)) << size.w;
        // The button is still bouncing 0.1 s after the tap and is drawn larger than its resting
        // size; as it grows from its middle, a point inside the resting button stays inside.
        EXPECT_EQ(colour(zt::pixelAtDesign(*after, x, y)), colour(DemoScene::kButtonToggled)) << size.w;
        // The whole log is compared, so this also shows that the tap and the shots add no line to
        // it.
        EXPECT_EQ(zt::readFileText(dir.file("log.txt")), "0.000000 scene zoo::demo::DemoScene\n");
    }
}

// Events apply before the first frame whose virtual time reaches theirs, and
// the run stops after --frames: a shot at 0.5 s needs frame 30 (at 0.500010 s).
TEST(HostRun, FrameLimitStopsBeforeLaterEvents) {
    // With 30 frames the last is frame 29, at 0.483343 s, and the shot never comes due; one more
    // frame reaches it.
    for (int frames : {30, 31}) {
        zt::TempDir dir;
        zoo::host::HostOptions o = zt::headlessOptions(dir);
        o.script = dir.write("s.txt", "0.5 shot late\n");
        o.frames = frames;
        zt::HostRun run = zt::runHostCaptured(o);
        // An event left over when the frames run out is not a failure, so the status is 0 in both
        // cases.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(zt::loadShot(dir.file("shots/late.png")) != nullptr, frames == 31) << frames;
    }
}

// A shot that comes with the quit has no frame after it: it shows the last one.
TEST(HostRun, ShotAtTheQuitShowsTheLastFrame) {
    zt::TempDir dir;
    zoo::host::HostOptions o = zt::headlessOptions(dir);
    // Both events at 0.5 s apply before frame 30, and the quit keeps that frame from running. The
    // picture is that of frame 29, well after the tap at 0.3 s.
    o.script = dir.write("s.txt", "0.3 tap 280 475\n0.5 shot end\n0.5 quit\n");
    zt::HostRun run = zt::runHostCaptured(o);
    ASSERT_EQ(run.status, 0) << run.err;
    auto end = zt::loadShot(dir.file("shots/end.png"));
    ASSERT_TRUE(end);
    EXPECT_EQ(colour(zt::pixelAtDesign(*end, DemoScene::kButtonX + 5, DemoScene::kButtonY + 5)),
              colour(DemoScene::kButtonToggled));
}

TEST(HostRun, TreeAndSettingsDump) {
    zt::TempDir dir;
    // The store below writes its file before any host has run, so the folder has to be there
    // already.
    std::filesystem::create_directories(dir.file("data"));
    {
        // Lives in its own block and is flushed there, so the values are on disk before the host
        // reads the same file.
        ze::UserDefault store(dir.file("data/UserDefault.xml"));
        store.setStringForKey("greeting", "hello there");
        store.setIntegerForKey("LovingHeart", 3);
        store.setBoolForKey("isEffectMute", true);
        ASSERT_TRUE(store.flush());
    }
    zoo::host::HostOptions o = zt::headlessOptions(dir);
    // The drag starts at the middle of the box, 70 by 70 in from its corner at {620,260}, and goes
    // 100 right and 100 up, which gives {720,360}.
    o.script = dir.write("s.txt", "0 tree\n0.1 drag 690 330 790 430 0.2\n0.5 tree\n0.6 quit\n");
    o.dumpSettings = true;
    zt::HostRun run = zt::runHostCaptured(o);
    ASSERT_EQ(run.status, 0) << run.err;
    // Events at time 0 apply before the first frame, and no scene is running until then.
    EXPECT_NE(run.out.find("tree at 0.000000\n  (no running scene)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("tree at 0.500010\n  zoo::demo::DemoScene \"\" tag=-1"), std::string::npos) << run.out;
    // The framework nodes of the first page (the button centred, so that it bounces from the middle).
    EXPECT_NE(run.out.find("\n    QXButton \"button\" tag=-1 position={280,475} visible=true\n"), std::string::npos)
        << run.out;
    // The indentation is part of the check: four spaces make a child of the scene, six a child of
    // the node above it.
    EXPECT_NE(run.out.find("\n    QXLayer \"pinch\" tag=-1 position={1080,420} visible=true\n"
                           "      QXSprite \"checker\" tag=-1 position={64,64} visible=true\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n    QXButton \"next\" tag=-1 "), std::string::npos) << run.out;
    // The box followed the drag.
    EXPECT_NE(run.out.find("\n    QXSprite \"box\" tag=-1 position={720,360} visible=true\n"
                           "      ze::Label \"text\" tag=-1 position={70,70} visible=true\n"),
              std::string::npos)
        << run.out;
    // The keys come out sorted with capitals first, so LovingHeart precedes greeting although it
    // was stored after it.
    EXPECT_NE(run.out.find("LovingHeart=3\ngreeting=hello there\nisEffectMute=true\n"), std::string::npos) << run.out;
}

TEST(HostRun, MalformedOrMissingScriptExitsWithStatus2) {
    zt::TempDir dir;
    zoo::host::HostOptions o = zt::headlessOptions(dir);
    o.script = dir.write("bad.txt", "0 tree\n1 tap 10\n2 jump\n");
    zt::HostRun run = zt::runHostCaptured(o);
    EXPECT_EQ(run.status, 2);
    // Both bad lines are reported in one go: reading goes on after the first error, and the line
    // numbers count from 1.
    EXPECT_NE(run.err.find("bad.txt:2: 'tap': missing Y"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("bad.txt:3: unknown event 'jump'"), std::string::npos) << run.err;
    // The first line of the script is valid, yet its tree is not printed: the script is checked as
    // a whole before the run begins.
    EXPECT_TRUE(run.out.empty()) << "nothing ran";

    o.script = dir.file("absent.txt");
    run = zt::runHostCaptured(o);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;
}

TEST(HostRun, FailuresOnTheWayGiveStatus1) {
    zt::TempDir dir;
    // A plain file takes the name of the shots folder, so the folder cannot be made and the shot
    // fails during the run.
    dir.write("shots", "a file where the shots folder should be");
    zoo::host::HostOptions o = zt::headlessOptions(dir);
    o.script = dir.write("s.txt", "0.1 shot one\n0.2 quit\n");
    zt::HostRun run = zt::runHostCaptured(o);
    // A failure during the run gives 1, which tells it apart from the 2 of a script that cannot be
    // used.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("shots"), std::string::npos) << run.err;
}

// Relative folders are taken from the current folder at the start: the
// pictures the demo writes into its data folder load, and the shots land there,
// even when the current folder changes afterwards.
TEST(HostRun, RelativeFoldersAreTakenFromTheCurrentFolderAtTheStart) {
    zt::TempDir dir, elsewhere;
    const std::filesystem::path home = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back even when an ASSERT
    // leaves the test early. Being declared after the two temporary folders, this is destroyed
    // before them, and the process has left them by the time they go.
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{home};
    // Has to come before the session is made, since the relative folders below are meant from
    // here.
    std::filesystem::current_path(dir.path());
    zoo::host::HostOptions o = zt::headlessOptions(dir);
    o.resources = ".";
    o.dataDir = "./data";
    o.shots = "shots";
    std::FILE* sink = std::tmpfile();
    {
        zoo::host::HostSession session(o, sink, sink);
        ASSERT_TRUE(session.loadScriptText("0.2 shot before\n0.5 tap 280 475\n0.6 shot after\n", "s"));
        ASSERT_TRUE(session.start());
        // Changed after the start but before the first frame, so the pictures are drawn and the
        // shots written with the other folder current.
        std::filesystem::current_path(elsewhere.path());
        // Forty frames reach 0.650013 s, past the last event at 0.6 s.
        for (int i = 0; i < 40; ++i) {
            session.applyDueEvents();
            session.runFrame();
        }
        EXPECT_EQ(session.finish(), 0) << zt::readAll(sink);
    }
    std::fclose(sink);
    // A shots folder here would mean that the relative path was resolved only when a shot was
    // written.
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("shots")));
    auto before = zt::loadShot(dir.file("shots/before.png"));
    auto after = zt::loadShot(dir.file("shots/after.png"));
    ASSERT_TRUE(before && after);
    const float x = DemoScene::kButtonX + DemoScene::kButtonWidth - 15, y = DemoScene::kButtonY + 12;
    EXPECT_EQ(colour(zt::pixelAtDesign(*before, x, y)), colour(DemoScene::kButtonIdle));
    EXPECT_EQ(colour(zt::pixelAtDesign(*after, x, y)), colour(DemoScene::kButtonToggled));

    // An absolute path ignores the base, leading "./" parts are dropped, and a base of "/" does
    // not give a double slash.
    EXPECT_EQ(zoo::host::absolutePath("/abs/x", "/base"), "/abs/x");
    EXPECT_EQ(zoo::host::absolutePath("././/x/y", "/base"), "/base/x/y");
    EXPECT_EQ(zoo::host::absolutePath(".", "/base"), "/base");
    EXPECT_EQ(zoo::host::absolutePath("x", "/"), "/x");
}

// A resource folder that is missing or no folder, a data folder that cannot
// be made or is no folder: one message, status 1, and nothing runs.
TEST(HostRun, UnusableResourceOrDataFolderStopsTheRunWithStatus1) {
    zt::TempDir dir;
    const std::string file = dir.write("plain.txt", "not a folder");
    struct Case {
        const char* label;
        // In each case just one of the two folders is unusable, so the message can come from that
        // one alone.
        std::string resources, data, message;
    } cases[] = {
        {"missing resources", dir.file("nowhere"), dir.file("data"),
         "the resource folder " + dir.file("nowhere") + " does not exist"},
        {"resources are a file", file, dir.file("data"), "the resource folder " + file + " is not a folder"},
        {"data is a file", dir.path(), file, "the data folder " + file + " is not a folder"},
        {"data under a file", dir.path(), file + "/data", "the data folder " + file + "/data cannot be made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        zoo::host::HostOptions o = zt::headlessOptions(dir);
        o.resources = c.resources;
        o.dataDir = c.data;
        // If the run did begin, this script would print a tree and make the shots folder, the two
        // traces looked for below.
        o.script = dir.write("s.txt", "0 tree\n0.1 shot one\n0.2 quit\n");
        zt::HostRun run = zt::runHostCaptured(o);
        EXPECT_EQ(run.status, 1);
        // Searching backwards from position 0 can match only at the very start, so this tests a
        // prefix.
        EXPECT_EQ(run.err.rfind("zoo: " + c.message, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << "nothing ran: " << run.out;
        EXPECT_FALSE(std::filesystem::exists(dir.file("shots")));
    }
}

// The demo's button plays its sound when the file is there, and stays silent
// (without complaint) when it is not.
TEST(HostRun, TapPlaysTheButtonSoundWhenItExists) {
    for (bool withSound : {false, true}) {
        zt::TempDir dir;
        if (withSound) {
            std::filesystem::create_directories(dir.file("sound"));
            zoo::tools::ToneSpec tone;
            tone.seconds = 0.2;
            // The tone is written before the session starts, so the file is already there when the
            // button is tapped.
            ASSERT_TRUE(zoo::tools::writeMp3(dir.file("sound/button.mp3"), zoo::tools::makeTone(tone)));
        }
        zoo::host::HostOptions o = zt::headlessOptions(dir);
        std::FILE* sink = std::tmpfile();
        zoo::host::HostSession session(o, sink, sink);
        ASSERT_TRUE(session.loadScriptText("0.2 tap 280 475\n", "tap"));
        ASSERT_TRUE(session.start());
        // Twenty frames reach 0.316673 s, past the tap at 0.2 s.
        for (int i = 0; i < 20; ++i) {
            session.applyDueEvents();
            session.runFrame();
        }
        const auto& plays = ze::AudioEngine::getInstance()->playLog();
        // Must stop the test on a mismatch, as plays[0] is read next; the log is a reference into
        // the engine, so it is used before finish.
        ASSERT_EQ(plays.size(), withSound ? 1u : 0u);
        if (withSound) {
            EXPECT_EQ(plays[0].path, DemoScene::kTapSound);
        }
        EXPECT_EQ(session.finish(), 0);
        std::fclose(sink);
    }
}

} // namespace
