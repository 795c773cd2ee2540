#pragma once
// The harness of the end-to-end runs: the real host (runHost, as `zoo` runs
// it) driven headless on the virtual clock by a script, over the generated
// resources, in a program whose DEBUG_APP is set, with two test-only script
// verbs that reach the running scene base where no scene of its own would yet
// (the games' frames show their openings and stories, but no play that ends
// a game is there):
//   T complete NUMBER WIN PLAIN STARS DELAY   PBase::completGame on the running scene
//   T story SECONDS                           PBase::showStory of the running game's
//                                             story text and picture
// A run answers its exit status, its output and messages, the activity
// record, the node trees the script asked for, and the pixels of its shots.
//
// Scripts are written step by step with Script: a cursor in virtual seconds
// that each step moves on (at, wait), and one method a verb. The cursor lies
// on the frame an event is applied at (the first one at or after the time
// asked for), so its times are those the record gives the event's lines. Checks read the
// record by kind and text within a time window (ActivityLog), the trees by
// the running scene's layers and by node name, class or tag (SceneTree), and
// shots at design points (FlowRun::pixel).

#include <cstdint>
#include <string>
#include <vector>

#include "app/host/HostOptions.h"
#include "engine/base/Math.h"
#include "tests/support/TempDir.h"

namespace zt::flow {

// The host's frame: 1/60 s.
constexpr double kFrameSeconds = 0.016667;
// The time of the first frame at or after `seconds`.
double frameTime(double seconds);
// Two times of the record (or the cursor) that name the same frame.
bool sameFrame(double a, double b);

class Script {
public:
    // The cursor, in seconds from the start of the run.
    double now() const { return now_; }
    Script& at(double seconds);
    Script& wait(double seconds);
    // Any event at the cursor: "tap 10 20", "answer 0 57 Y", ...
    Script& event(const std::string& verbAndArguments);
    Script& tap(float x, float y);
    Script& tapNode(const std::string& name);
    Script& backKey();
    Script& shot(const std::string& name);
    Script& tree();
    Script& expect(const std::string& kind, const std::string& text);
    Script& background();
    Script& foreground();
    Script& quit();
    // The test seams (see above).
    Script& complete(int number, bool win, bool plain, int stars, float delay);
    Script& story(float seconds);

    const std::string& text() const { return text_; }

private:
    double now_ = 0;
    std::string text_;
};

struct LogLine {
    double seconds = 0;
    std::string kind;
    std::string text;
};

// The activity record of a run ("SECONDS KIND TEXT" a line).
class ActivityLog {
public:
    ActivityLog() = default;
    explicit ActivityLog(const std::string& text);

    // The lines of the kind (every kind when empty) whose text contains
    // `text`, from `from` (inclusive) to `to` (exclusive) seconds.
    std::vector<LogLine> lines(const std::string& kind, const std::string& text = std::string(), double from = -1,
                               double to = 1e9) const;
    // The time of the first such line, or -1.
    double first(const std::string& kind, const std::string& text, double from = -1, double to = 1e9) const;
    int count(const std::string& kind, const std::string& text, double from = -1, double to = 1e9) const;
    // The texts of the kind's lines in the window, in order.
    std::vector<std::string> texts(const std::string& kind, double from = -1, double to = 1e9) const;
    const std::vector<LogLine>& all() const { return lines_; }

private:
    std::vector<LogLine> lines_;
};

struct TreeNode {
    int depth = 0;  // the scene is 0
    std::string className;
    std::string name;
    int tag = -1;
    ze::Vec2 position;
    bool visible = true;
    int parent = -1;  // index in the tree, -1 for the scene
};

// One "tree" of the running scene.
class SceneTree {
public:
    double seconds = 0;
    std::vector<TreeNode> nodes;

    // The classes of the scene's children, in order: {"Welcome", "Loading"}.
    std::vector<std::string> layers() const;
    // The first node in pre-order with the name, class or tag; null when none.
    const TreeNode* byName(const std::string& name) const;
    const TreeNode* byClass(const std::string& className) const;
    const TreeNode* byTag(int tag) const;
    int countClass(const std::string& className) const;
    // Visible together with all its ancestors.
    bool shown(const TreeNode* node) const;
};

// The trees printed on the host's output.
std::vector<SceneTree> parseTrees(const std::string& out);

struct FlowRun {
    int status = -1;
    std::string out, err;
    // The messages logged during the run ("TAG: TEXT").
    std::vector<std::string> messages;
    ActivityLog log;
    std::vector<SceneTree> trees;
    std::string shots;

    // Whether a message contains the text.
    bool logged(const std::string& text) const;
    // The tree printed at the first frame at or after `seconds`; null when none.
    const SceneTree* treeAt(double seconds) const;
    // The pixel of a shot at a design point; black with a test failure when
    // the shot is missing.
    ze::Color3B pixel(const std::string& shot, float x, float y) const;
    // The shot's pixels, empty when it is missing.
    std::vector<uint8_t> shotData(const std::string& shot) const;
};

// The game on the generated resources, its folders in a temporary folder kept
// for the host's life (so a second run finds the first one's data).
class FlowHost {
public:
    FlowHost();
    // A small frame of the design's ratio keeps the frames cheap.
    zoo::host::HostOptions options;

    FlowRun run(const Script& script);
    const TempDir& folder() const { return dir_; }

private:
    TempDir dir_;
    int runs_ = 0;
};

// The colour of a picture file of the resources at a pixel (x right, y down).
ze::Color3B resourcePixel(const std::string& path, int x, int y);
// Whether two colours differ by at most `tolerance` in every channel.
bool near(const ze::Color3B& a, const ze::Color3B& b, int tolerance = 8);
std::string describe(const ze::Color3B& c);

} // namespace zt::flow
