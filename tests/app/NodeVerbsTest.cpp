// The script verbs that address nodes by name (tapnode, dragnode) and check the
// activity record (expect): their parsing, the node search, and runs of the
// host against the demo's first page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/demo/DemoApplication.h"
#include "app/demo/DemoScene.h"
#include "app/host/HostSession.h"
#include "app/host/NodeVerbs.h"
#include "app/host/Script.h"
#include "engine/scene/Director.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"
#include "tests/app/HostTestSupport.h"
#include "tests/support/SceneFixture.h"

namespace {

using zoo::demo::DemoScene;
using zoo::host::ScriptError;
using zoo::host::ScriptEvent;
using zoo::host::ScriptVerbs;

ScriptVerbs nodeVerbs() {
    ScriptVerbs verbs = ScriptVerbs::standard();
    zoo::host::addNodeVerbs(verbs);
    return verbs;
}

TEST(NodeVerbs, ParseAsOneEventEachAndRefuseMalformedLines) {
    std::vector<ScriptEvent> events;
    std::vector<ScriptError> errors;
    ASSERT_TRUE(zoo::host::parseScript("1 tapnode start\n2 dragnode box 10.5 -3 0.25\n"
                                       "3 expect sound Homepage:title # kept\n",
                                       nodeVerbs(), events, errors));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(zoo::host::formatEvent(events[0], events[0].micros), "1.000000 tapnode start");
    EXPECT_EQ(zoo::host::formatEvent(events[1], events[1].micros), "2.000000 dragnode box 10.5 -3 0.25");
    EXPECT_EQ(events[2].text(0), "sound");
    EXPECT_EQ(events[2].text(1), "Homepage:title # kept");
    EXPECT_EQ(events[2].line, 3);

    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"1 tapnode", "'tapnode': missing NAME (expected: T tapnode NAME)"},
        {"1 tapnode start now", "'tapnode': unexpected 'now'"},
        {"1 dragnode box 10", "'dragnode': missing Y (expected: T dragnode NAME X Y SECONDS)"},
        {"1 dragnode box ten 20 1", "'dragnode': X must be a number, not 'ten'"},
        {"1 dragnode box 10 20 -1", "'dragnode': SECONDS must be >= 0"},
        {"1 dragnode box 10 20 601", "'dragnode': SECONDS must be at most 600"},
        {"1 dragnode box 10 20 1 2", "'dragnode': unexpected '2'"},
        {"1 expect", "'expect': missing KIND"},
        {"1 expect sound", "'expect': missing TEXT"},
        {"1 expect sound   ", "'expect': missing TEXT"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(zoo::host::parseScript(std::string("0 tree\n") + c.line + "\n", nodeVerbs(), events, errors))
            << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].line, 2) << c.line;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.line << " -> " << errors[0].message;
    }
}

class NodeSearch : public zt::SceneTest {
protected:
    ze::Node* add(ze::Node* parent, const std::string& name, bool visible = true) {
        ze::Node* node = ze::Node::create();
        node->setName(name);
        node->setVisible(visible);
        parent->addChild(node);
        return node;
    }
};

// Pre-order, the first visible match: a hidden node, a node under a hidden
// ancestor and one under the hidden owner of a protected node are passed over;
// a protected node's subtree comes before its owner's children; a deep match in
// an earlier subtree comes before a shallow one in a later subtree.
TEST_F(NodeSearch, FirstVisibleMatchInPreOrder) {
    ze::Node* root = scene();
    add(add(root, "shut", false), "target");
    add(root, "target", false);
    ze::Node* hiddenOwner = add(root, "hiddenOwner", false);
    ze::Node* hiddenProtected = ze::Node::create();
    hiddenOwner->setProtectedNode(hiddenProtected);
    add(hiddenProtected, "target");
    ze::Node* owner = add(root, "owner");
    add(owner, "target");
    ze::Node* owned = ze::Node::create();
    owner->setProtectedNode(owned);
    ze::Node* inProtected = add(owned, "target");
    ze::Node* deep = add(add(add(root, "a"), "b"), "deep");
    ze::Node* shallow = add(root, "deep");

    int hidden = -1;
    EXPECT_EQ(zoo::host::findVisibleNode(root, "target", &hidden), inProtected);
    EXPECT_EQ(hidden, 3);
    EXPECT_EQ(zoo::host::findVisibleNode(root, "deep"), deep);
    deep->getParent()->setVisible(false);
    EXPECT_EQ(zoo::host::findVisibleNode(root, "deep", &hidden), shallow);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(zoo::host::findVisibleNode(root, "nobody", &hidden), nullptr);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(zoo::host::findVisibleNode(nullptr, "target"), nullptr);
}

// The centre of a plain node's content through its transforms, and of a
// framework layer's rectangle (a tap area written below and left of its parent).
TEST_F(NodeSearch, WorldCentreOfPlainAndFrameworkNodes) {
    ze::Node* parent = add(scene(), "parent");
    parent->setPosition(100, 100);
    ze::Node* plain = add(parent, "plain");
    plain->setContentSize(ze::Size(100, 50));
    plain->setPosition(10, 20);
    plain->setScale(2);
    EXPECT_EQ(ze::pointToString(zoo::host::worldCentre(plain)), "{210,170}");

    QXLayer* area = QXLayer::create();
    area->setContentSize(ze::Size(200, 200));
    area->setPosition(-100, -100);
    parent->addChild(area);
    EXPECT_EQ(ze::pointToString(zoo::host::worldCentre(area)), "{100,100}");
}

struct DemoRun {
    int status = -1;
    std::string err;
    int taps = -1;
    ze::Vec2 box;
};

// A headless run of the demo's first page with a script given as text (or as
// a file, for replays), run to its quit like the host's loop.
DemoRun runDemo(const zoo::host::HostOptions& options, const std::string& script, bool scriptIsFile = false) {
    DemoRun run;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    {
        zoo::host::HostSession session(options, out, err);
        bool loaded = scriptIsFile ? session.loadScript(script) : session.loadScriptText(script, "s.txt");
        auto demo = [] { return std::make_unique<zoo::demo::DemoApplication>(); };
        if (loaded && session.start(nullptr, demo)) {
            for (int frame = 0; frame < 600 && !session.isOver(); ++frame) {
                session.applyDueEvents();
                if (session.isOver()) break;
                session.runFrame();
            }
            if (auto* page = dynamic_cast<DemoScene*>(ze::Director::getInstance()->getRunningScene())) {
                run.taps = page->taps();
                run.box = page->box()->getPosition();
            }
            run.status = session.finish();
        }
    }
    run.err = zt::readAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

// A tapnode hits the demo's button and a dragnode moves the box by the drag
// from its centre to the design point; the recording holds the touches they
// became, and its replay draws the same frames.
TEST(NodeVerbs, TapAndDragByNameAreRecordedAsTheirTouches) {
    zt::TempDir dir;
    zoo::host::HostOptions live = zt::headlessOptions(dir);
    live.record = dir.file("recording.txt");
    live.shots = dir.file("live");
    DemoRun run = runDemo(live, "0.5 tapnode button\n"
                                "0.8 shot tapped\n"
                                "1.0 dragnode box 900 300 0.2\n"
                                "1.5 shot dragged\n"
                                "1.6 quit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.taps, 1);
    // The box (140 x 140 from its lower left corner at 620, 260) follows the
    // finger from its centre (690, 330).
    EXPECT_EQ(ze::pointToString(run.box), "{830,230}");

    const std::string recording = zt::readFileText(live.record);
    EXPECT_EQ(recording.find("node"), std::string::npos) << recording;
    EXPECT_NE(recording.find("0.500010 down 0 280 475\n0.516677 up 0 280 475\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("1.000020 down 0 690 330\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" up 0 900 300\n"), std::string::npos) << recording;

    zoo::host::HostOptions replay = zt::headlessOptions(dir);
    replay.shots = dir.file("replay");
    replay.dataDir = dir.file("data-replay");
    DemoRun again = runDemo(replay, live.record, true);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.taps, 1);
    EXPECT_EQ(ze::pointToString(again.box), "{830,230}");
    for (const char* shot : {"/tapped.png", "/dragged.png"}) {
        const std::string picture = zt::readFileText(live.shots + shot);
        EXPECT_FALSE(picture.empty()) << shot;
        EXPECT_EQ(picture, zt::readFileText(replay.shots + shot)) << shot;
    }
}

// A name that finds no visible node, or a node whose centre the frame does not
// show (at 1000 x 1000 the no-border policy shows design x 297.5 to 1065.5,
// and the button's centre is at 280), ends the run at that line with status 3:
// no later event is applied.
TEST(NodeVerbs, ANodeNotFoundOrOffScreenFailsTheRunWithStatus3) {
    struct Case {
        int width, height;
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {1363, 768, "0.2 tree\n0.5 tapnode nosuch\n0.6 shot after\n1 quit\n",
         "s.txt:2: tapnode: no visible node named 'nosuch' in the running scene\n"},
        {1363, 768, "\n0.5 dragnode nosuch 10 10 0.1\n0.6 shot after\n1 quit\n",
         "s.txt:2: dragnode: no visible node named 'nosuch' in the running scene\n"},
        {1000, 1000, "0.2 tree\n0.5 tapnode button\n0.6 shot after\n1 quit\n",
         "s.txt:2: tapnode: the centre {280,475} of 'button' lies outside the visible area {297.5,0} to "
         "{1065.5,768}\n"},
    };
    for (const Case& c : cases) {
        zt::TempDir dir;
        zoo::host::HostOptions o = zt::headlessOptions(dir);
        o.width = c.width;
        o.height = c.height;
        DemoRun run = runDemo(o, c.script);
        EXPECT_EQ(run.status, 3) << c.script;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("shots/after.png"))) << c.script;
    }
}

// An expect passes when a line of its kind containing its text was written at
// or before its time, here without a --log file; the next page's scene line
// comes only after the tap on "next".
TEST(NodeVerbs, ExpectPassesOnALineWrittenByItsTimeAndFailsOtherwise) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"0.1 expect scene zoo::demo::DemoScene\n0.5 tapnode next\n1.0 expect scene LayerGradient\n1.1 quit\n", 0,
         ""},
        {"0.1 expect scene DemoScene\n0.4 expect scene LayerGradient\n0.5 tapnode next\n1.1 quit\n", 3,
         "s.txt:2: expect: no 'scene' line containing 'LayerGradient' by 0.400000 s\n"},
        {"0.5 tapnode next\n1.0 expect sound button\n1.1 quit\n", 3,
         "s.txt:2: expect: no 'sound' line containing 'button' by 1.000000 s\n"},
    };
    for (const Case& c : cases) {
        zt::TempDir dir;
        DemoRun run = runDemo(zt::headlessOptions(dir), c.script);
        EXPECT_EQ(run.status, c.status) << c.script << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

} // namespace
