#pragma once
// Input scripts: one event a line, "T VERB ARGS...", T in seconds from the
// start, coordinates in design space (origin bottom left). "#" starts a comment
// (except inside a verb's trailing text argument).
//
// The verbs are a table: each names its arguments (kinds and names), may check
// them further, may expand into other events (tap, drag) and applies itself to
// a ScriptContext. A verb added to the table is parsed, recorded and played
// like the built-in ones. A verb that only learns when it is applied what it
// stands for (a tap on a node found by name) hands the events it became to
// ScriptContext::play, and those are what the recording keeps.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Event.h"

namespace zoo::host {

// One frame of the host: 1/60 s rounded to whole microseconds.
constexpr int64_t kFrameMicros = 16667;

struct ScriptArg {
    std::string text;   // as written (or as formatted for generated events)
    double number = 0;  // the value of a numeric argument
};

struct ScriptEvent {
    int64_t micros = 0;  // time from the start of the run
    int line = 0;        // source line; 0 for generated events
    std::string verb;
    std::vector<ScriptArg> args;

    double number(size_t i) const { return i < args.size() ? args[i].number : 0.0; }
    int integer(size_t i) const { return static_cast<int>(number(i)); }
    const std::string& text(size_t i) const;
};

// What events act on: the running host.
class ScriptContext {
public:
    virtual ~ScriptContext() = default;
    // A touch in design space, dispatched at the next frame.
    virtual void touch(ze::TouchPhase phase, int id, float x, float y) = 0;
    // A key pressed and released, dispatched at the next frame.
    virtual void key(ze::KeyCode key) = 0;
    // Writes NAME.png of the next frame drawn into the shots folder.
    virtual void shot(const std::string& name) = 0;
    // Prints the running scene's node tree.
    virtual void tree() = 0;
    virtual void background() = 0;
    virtual void foreground() = 0;
    // Ends the run before the next frame.
    virtual void quit() = 0;
    // Applies these events (of other verbs) at their times, each recorded as it
    // is applied; those already due come right after the event applying now.
    virtual void play(std::vector<ScriptEvent> events) = 0;
    // Whether an activity line of `kind` whose text contains `text` was written
    // so far (kept only when a verb of the loaded script reads them).
    virtual bool logged(const std::string& kind, const std::string& text) const = 0;
    // A check of the script failed at its source line: the message is reported,
    // the run ends before the next frame with exit status 3.
    virtual void failCheck(int line, const std::string& message) = 0;
};

enum class ArgKind {
    Integer,  // a whole number >= 0
    Number,   // any finite number
    Word,     // one word; one of `choices` when they are given
    Text,     // the rest of the line as written (last argument only; may be empty)
};

struct ArgSpec {
    ArgKind kind = ArgKind::Number;
    std::string name;  // for messages ("ID", "X", ...)
    std::vector<std::string> choices = {};
    bool nonNegative = false;  // numbers: >= 0
};

struct VerbSpec {
    std::string name;
    std::vector<ArgSpec> args;
    // Further checks of a parsed event; false with a message.
    std::function<bool(const ScriptEvent&, std::string& error)> check;
    // When set, the event is replaced by these events (of other verbs).
    std::function<void(const ScriptEvent&, std::vector<ScriptEvent>& out)> expand;
    std::function<void(const ScriptEvent&, ScriptContext&)> apply;
    // False for a verb whose applied events are recorded in its place (through
    // ScriptContext::play).
    bool recorded = true;
    // The verb asks ScriptContext::logged: a run whose script uses it keeps its
    // activity lines.
    bool readsActivity = false;
};

class ScriptVerbs {
public:
    // down, move, up, cancel, tap, drag, key, shot, tree, background, foreground, quit.
    static ScriptVerbs standard();

    // Adds a verb or replaces the one of that name.
    void add(VerbSpec spec);
    const VerbSpec* find(const std::string& name) const;

private:
    std::map<std::string, VerbSpec> verbs_;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Parses a whole script. Events come out ordered by time (lines of the same time
// in their order), tap and drag expanded. False (and no events) when any line is
// malformed; every malformed line gives one error.
bool parseScript(const std::string& text, const ScriptVerbs& verbs, std::vector<ScriptEvent>& events,
                 std::vector<ScriptError>& errors);

// One line of a script for an event at a time: "1.250000 down 0 100 200".
std::string formatEvent(const ScriptEvent& event, int64_t micros);
std::string formatSeconds(int64_t micros);

// Events made by the host itself (window input). Coordinates are written so
// that they read back as the same float.
ScriptEvent makeTouchEvent(ze::TouchPhase phase, int id, float x, float y);
ScriptEvent makeEvent(const std::string& verb, const std::vector<std::string>& words = {});

// The script verb of a touch phase ("down", "move", "up", "cancel").
const char* touchVerb(ze::TouchPhase phase);

// A number argument written so that it reads back as the same float.
ScriptArg numberArg(float value);
// The touches of "tap X Y" and "drag X1 Y1 X2 Y2 SECONDS" (touch 0 from the
// event's time, with its line), as those verbs expand.
void expandTap(const ScriptEvent& tap, std::vector<ScriptEvent>& out);
void expandDrag(const ScriptEvent& drag, std::vector<ScriptEvent>& out);
// The check of a drag's length: at most 600 seconds.
bool checkDragSeconds(double seconds, std::string& error);

} // namespace zoo::host
