/*
 * Turns a step-by-step script into a run of the host and the run's leftovers into values a test
 * can check. Script only builds text, one timed line an event, stamped with a cursor kept on frame
 * boundaries. FlowHost::run writes that text to a file, calls runHost with the extra verbs from
 * addSeams, then reads back the two output streams, the captured messages and the record file.
 * ActivityLog and parseTrees turn the record and the printed trees into searchable rows, while
 * shots stay on disk and are loaded when a pixel is asked for.
 */
#include "tests/e2e/FlowHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "app/host/Host.h"
#include "app/host/Script.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "shell/PBase.h"
#include "shell/core/Common.h"
#include "shell/core/MessageHelper.h"
#include "tests/app/HostTestSupport.h"

namespace zt::flow {
namespace {

// Six decimals are whole microseconds, the unit frameTime rounds in, so a cursor time is written
// without loss: 0.100002 becomes "0.100002".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The test-only verbs on the running scene base.
void addSeams(zoo::host::ScriptVerbs& verbs) {
    using zoo::host::ArgKind;
    // The apply functions read arguments by their position in args, so the order here, the indexes
    // below and the text Script::complete writes have to change together.
    zoo::host::VerbSpec complete;
    complete.name = "complete";
    complete.args = {{ArgKind::Integer, "NUMBER"},
                     {ArgKind::Integer, "WIN"},
                     {ArgKind::Integer, "PLAIN"},
                     {ArgKind::Integer, "STARS"},
                     {ArgKind::Number, "DELAY", {}, true}};
    complete.apply = [](const zoo::host::ScriptEvent& e, zoo::host::ScriptContext& context) {
        // The base is looked up when the event is applied, not when the verb is added, so the verb
        // acts on whichever scene runs at that frame. With none running, the script line is
        // reported as a failed check and nothing is dereferenced.
        PBase* base = PBase::getRunningBase();
        if (!base) return context.failCheck(e.line, "complete: no scene base runs");
        base->completGame(static_cast<GameNumber>(e.integer(0)), e.integer(1) != 0, e.integer(2) != 0, e.integer(3),
                          static_cast<float>(e.number(4)));
    };
    verbs.add(complete);

    zoo::host::VerbSpec story;
    story.name = "story";
    story.args = {{ArgKind::Number, "SECONDS", {}, true}};
    story.apply = [](const zoo::host::ScriptEvent& e, zoo::host::ScriptContext& context) {
        PBase* base = PBase::getRunningBase();
        if (!base) return context.failCheck(e.line, "story: no scene base runs");
        const int n = base->getGameNumber();
        char key[32], picture[64];
        // The key pads the number to two digits and the picture to three: game 7 gives
        // "Admin:intro07" and "game/p032_story/p007.png".
        std::snprintf(key, sizeof key, "Admin:intro%02d", n);
        std::snprintf(picture, sizeof picture, "game/p032_story/p%03d.png", n);
        base->showStory(MessageHelper::getMessageText(key), picture, "game/p032_story/back.png",
                        static_cast<float>(e.number(0)));
    };
    verbs.add(story);
}

} // namespace

// Rounds up to a whole frame in integer microseconds, so that a time already on a frame stays
// there. With a frame of 16667 microseconds, 0.1 s is 100000, which rounds up to 6 frames and
// gives 0.100002; passing 0.100002 in again gives 6 frames once more.
double frameTime(double seconds) {
    const int64_t micros = std::llround(seconds * 1e6);
    const int64_t frames = (micros + zoo::host::kFrameMicros - 1) / zoo::host::kFrameMicros;
    return static_cast<double>(frames * zoo::host::kFrameMicros) / 1e6;
}

// The margin absorbs the rounding of times printed with six decimals and is still far smaller than
// a frame, so neighbouring frames stay distinct.
bool sameFrame(double a, double b) { return std::fabs(a - b) < 2e-6; }

// --- Script ----------------------------------------------------------------------------------

Script& Script::at(double seconds) {
    now_ = frameTime(seconds);
    return *this;
}

// The sum is rounded up again, so a wait shorter than a frame still moves the cursor one whole
// frame, and wait(0) leaves it in place.
Script& Script::wait(double seconds) { return at(now_ + seconds); }

// Does not move the cursor: events added without at or wait between them share one time and stand
// in the text in call order.
Script& Script::event(const std::string& verbAndArguments) {
    text_ += number(now_) + " " + verbAndArguments + "\n";
    return *this;
}

Script& Script::tap(float x, float y) { return event("tap " + number(x) + " " + number(y)); }
Script& Script::tapNode(const std::string& name) { return event("tapnode " + name); }
Script& Script::backKey() { return event("key back"); }
Script& Script::shot(const std::string& name) { return event("shot " + name); }
Script& Script::tree() { return event("tree"); }
Script& Script::expect(const std::string& kind, const std::string& text) { return event("expect " + kind + " " + text); }
Script& Script::background() { return event("background"); }
Script& Script::foreground() { return event("foreground"); }
Script& Script::quit() { return event("quit"); }

// The flags are written as 1 or 0 because the verb reads them as integers: complete(3, true,
// false, 2, 0.5f) writes "complete 3 1 0 2 0.500000".
Script& Script::complete(int n, bool win, bool plain, int stars, float delay) {
    return event("complete " + std::to_string(n) + " " + (win ? "1 " : "0 ") + (plain ? "1 " : "0 ") +
                 std::to_string(stars) + " " + number(delay));
}

Script& Script::story(float seconds) { return event("story " + number(seconds)); }

// --- Activity record -----------------------------------------------------------------------------

ActivityLog::ActivityLog(const std::string& text) {
    // Only the first two spaces split a line, so the text keeps its own: "1.500000 sound a b"
    // gives 1.5, "sound" and "a b". A line with fewer than two spaces is skipped.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t a = line.find(' ');
        const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        if (b == std::string::npos) continue;
        lines_.push_back({std::atof(line.c_str()), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
}

// An empty text matches every line, since find then returns 0; texts relies on this. As the end of
// the window is exclusive, two windows that share a bound never count a line twice.
std::vector<LogLine> ActivityLog::lines(const std::string& kind, const std::string& text, double from,
                                        double to) const {
    std::vector<LogLine> out;
    for (const LogLine& l : lines_)
        if ((kind.empty() || l.kind == kind) && l.text.find(text) != std::string::npos && l.seconds >= from &&
            l.seconds < to)
            out.push_back(l);
    return out;
}

// A line at time 0 is a valid find, so test the result against -1 or for being negative, not for
// being zero.
double ActivityLog::first(const std::string& kind, const std::string& text, double from, double to) const {
    const std::vector<LogLine> found = lines(kind, text, from, to);
    return found.empty() ? -1 : found.front().seconds;
}

int ActivityLog::count(const std::string& kind, const std::string& text, double from, double to) const {
    return static_cast<int>(lines(kind, text, from, to).size());
}

std::vector<std::string> ActivityLog::texts(const std::string& kind, double from, double to) const {
    std::vector<std::string> out;
    for (const LogLine& l : lines(kind, std::string(), from, to)) out.push_back(l.text);
    return out;
}

// --- Trees ------------------------------------------------------------------------------------

std::vector<std::string> SceneTree::layers() const {
    std::vector<std::string> out;
    for (const TreeNode& n : nodes)
        if (n.depth == 1) out.push_back(n.className);
    return out;
}

// The pointer leads into nodes, so it is good only while this tree lives and its nodes are not
// changed.
const TreeNode* SceneTree::byName(const std::string& name) const {
    for (const TreeNode& n : nodes)
        if (n.name == name) return &n;
    return nullptr;
}

const TreeNode* SceneTree::byClass(const std::string& className) const {
    for (const TreeNode& n : nodes)
        if (n.className == className) return &n;
    return nullptr;
}

// A node whose printed tag is -1 is matched like any other, so byTag(-1) gives the first such
// node.
const TreeNode* SceneTree::byTag(int tag) const {
    for (const TreeNode& n : nodes)
        if (n.tag == tag) return &n;
    return nullptr;
}

int SceneTree::countClass(const std::string& className) const {
    int count = 0;
    for (const TreeNode& n : nodes) count += n.className == className;
    return count;
}

// Climbs by parent index, so the node must belong to this tree. Null counts as not shown, which
// lets the result of byName be passed straight in.
bool SceneTree::shown(const TreeNode* node) const {
    for (const TreeNode* n = node; n; n = n->parent < 0 ? nullptr : &nodes[static_cast<size_t>(n->parent)])
        if (!n->visible) return false;
    return node != nullptr;
}

// Lines that are neither a header nor a row are passed over, as are rows before the first header,
// so other host output may be mixed in.
std::vector<SceneTree> parseTrees(const std::string& out) {
    static const std::regex header(R"(^tree at ([0-9.]+)$)");
    static const std::regex row(
        R"re(^( *)(\S+) "(.*)" tag=(-?\d+) position=\{([-0-9.e]+),([-0-9.e]+)\} visible=(true|false)$)re");
    std::vector<SceneTree> trees;
    std::istringstream in(out);
    // Index of the latest node at each depth on the current branch; a row's parent is the entry
    // one level up.
    std::vector<int> lastAtDepth;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, header)) {
            trees.emplace_back();
            trees.back().seconds = std::atof(m[1].str().c_str());
            lastAtDepth.clear();
        } else if (!trees.empty() && std::regex_match(line, m, row)) {
            TreeNode node;
            // Two spaces a level, with the scene itself indented once: two spaces give depth 0 and
            // four give 1. An unindented row gives -1 and is dropped below.
            node.depth = static_cast<int>(m[1].length()) / 2 - 1;
            node.className = m[2];
            node.name = m[3];
            node.tag = std::atoi(m[4].str().c_str());
            node.position = ze::Vec2(std::strtof(m[5].str().c_str(), nullptr), std::strtof(m[6].str().c_str(), nullptr));
            node.visible = m[7] == "true";
            if (node.depth < 0) continue;
            // Shrinking forgets the deeper levels of a finished branch. For depths 0, 1, 2, 1 the
            // parents come out as -1, 0, 1, 0.
            lastAtDepth.resize(static_cast<size_t>(node.depth) + 1);
            node.parent = node.depth > 0 ? lastAtDepth[static_cast<size_t>(node.depth) - 1] : -1;
            // Taken before the push, so the size equals the index the node is about to get.
            lastAtDepth[static_cast<size_t>(node.depth)] = static_cast<int>(trees.back().nodes.size());
            trees.back().nodes.push_back(node);
        }
    }
    return trees;
}

// --- Runs ---------------------------------------------------------------------------------------

bool FlowRun::logged(const std::string& text) const {
    for (const std::string& m : messages)
        if (m.find(text) != std::string::npos) return true;
    return false;
}

// Relies on the trees being in the order they were printed. The small allowance keeps a rounded
// time from missing its own frame.
const SceneTree* FlowRun::treeAt(double seconds) const {
    for (const SceneTree& t : trees)
        if (t.seconds >= seconds - 1e-6) return &t;
    return nullptr;
}

ze::Color3B FlowRun::pixel(const std::string& shot, float x, float y) const {
    ze::RefPtr<ze::Image> image = loadShot(shots + "/" + shot + ".png");
    if (!image) {
        ADD_FAILURE() << "no shot " << shot;
        return ze::Color3B(0, 0, 0);
    }
    return pixelAtDesign(*image, x, y);
}

std::vector<uint8_t> FlowRun::shotData(const std::string& shot) const {
    ze::RefPtr<ze::Image> image = loadShot(shots + "/" + shot + ".png");
    if (!image) return {};
    const uint8_t* data = image->getData();
    return std::vector<uint8_t>(data, data + static_cast<size_t>(image->getWidth()) * image->getHeight() * 4);
}

FlowHost::FlowHost() {
    options.headless = true;
    options.resources = ZOO_GAME_RESOURCES;
    options.dataDir = dir_.file("data");
    options.width = 341;
    options.height = 192;
    options.dumpSettings = true;
}

// Works on a copy of options, so the per-run paths do not stick. Numbered names keep each run's
// script, record and shots apart, while dataDir stays shared between runs. The result holds only
// the path of its shots, so read pixels while this FlowHost is alive.
FlowRun FlowHost::run(const Script& script) {
    const std::string name = "run" + std::to_string(++runs_);
    zoo::host::HostOptions o = options;
    o.script = dir_.write(name + "-script.txt", script.text());
    o.log = dir_.file(name + "-log.txt");
    o.shots = dir_.file(name + "-shots");
    FlowRun run;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    {
        // Captures for this block only; the lines are taken before the capture ends.
        ze::LogCapture capture;
        run.status = zoo::host::runHost(o, out, err, addSeams);
        run.messages = capture.lines();
    }
    // Both streams are temporary files that vanish when closed, so they are read first.
    run.out = readAll(out);
    run.err = readAll(err);
    std::fclose(out);
    std::fclose(err);
    run.log = ActivityLog(readFileText(o.log));
    run.trees = parseTrees(run.out);
    run.shots = o.shots;
    return run;
}

// --- Pixels -------------------------------------------------------------------------------------

ze::Color3B resourcePixel(const std::string& path, int x, int y) {
    ze::RefPtr<ze::Image> image = loadShot(std::string(ZOO_GAME_RESOURCES) + "/" + path);
    if (!image) {
        ADD_FAILURE() << "no picture " << path;
        return ze::Color3B(0, 0, 0);
    }
    return pixelAt(*image, x, y);
}

// The limit is inclusive: with a tolerance of 8, 200 matches 208 but not 209.
bool near(const ze::Color3B& a, const ze::Color3B& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string describe(const ze::Color3B& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

} // namespace zt::flow
