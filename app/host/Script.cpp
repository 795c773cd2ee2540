/*
 * Turns script text into a time-ordered list of events and formats events back into the same line
 * form. parseScript hands each line to parseLine, which finds the verb's VerbSpec, reads the
 * arguments by kind, runs the spec's check and then appends the event or lets expand append
 * others. The standard verbs act by calling a ScriptContext method, except tap and drag, which
 * leave only the touches they expand to. Arguments keep their text beside their value, so a
 * formatted line repeats what was written.
 */
#include "app/host/Script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zoo::host {
namespace {

// Times and drags beyond these are typing mistakes, and would make huge runs.
constexpr double kMaxSeconds = 1e9;
constexpr double kMaxDragSeconds = 600;
constexpr double kMaxTouchId = 1000;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next word from pos; false at the end of the line or at a comment.
bool nextWord(const std::string& line, size_t& pos, std::string& word) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    // A # counts as a comment only where a word would begin, so a#b stays one word. Moving pos to
    // the end makes later calls on the line return false too.
    if (pos >= line.size() || line[pos] == '#') {
        pos = line.size();
        return false;
    }
    size_t start = pos;
    while (pos < line.size() && !isBlank(line[pos])) ++pos;
    word = line.substr(start, pos - start);
    return true;
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool parseNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end test refuses 12px. errno
    // catches overflow such as 1e999, and isfinite refuses inf and nan, which strtod itself
    // accepts.
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseWhole(const std::string& word, double& out) {
    // Nine digits always fit an int. Signs, points and exponents are refused below, so 007 gives 7
    // while -1 and 1.0 fail.
    if (word.empty() || word.size() > 9) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    out = std::strtod(word.c_str(), nullptr);
    return true;
}

std::string usage(const VerbSpec& spec) {
    std::string u = spec.name;
    for (const ArgSpec& a : spec.args) {
        u += ' ';
        if (a.kind == ArgKind::Word && !a.choices.empty()) {
            // Choices are shown in place of the argument's name: the key verb reads "key
            // back|menu".
            for (size_t i = 0; i < a.choices.size(); ++i) u += (i ? "|" : "") + a.choices[i];
        } else {
            u += a.name;
        }
    }
    return u;
}

std::string floatText(float v) {
    char buf[32];
    // Nine significant digits bring any finite float back exactly; 0.1f is written as 0.100000001.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// The source line is carried over, so a generated touch still points to the script line it came
// from.
ScriptEvent derived(const ScriptEvent& from, const char* verb, int64_t micros, std::vector<ScriptArg> args) {
    ScriptEvent e;
    e.micros = micros;
    e.line = from.line;
    e.verb = verb;
    e.args = std::move(args);
    return e;
}

VerbSpec touchVerbSpec(ze::TouchPhase phase) {
    VerbSpec v;
    v.name = touchVerb(phase);
    v.args = {{ArgKind::Integer, "ID"}, {ArgKind::Number, "X"}, {ArgKind::Number, "Y"}};
    v.apply = [phase](const ScriptEvent& e, ScriptContext& c) {
        c.touch(phase, e.integer(0), static_cast<float>(e.number(1)), static_cast<float>(e.number(2)));
    };
    return v;
}

// Having no arguments, such a verb makes parseLine refuse any further word on its line.
VerbSpec plainVerb(const char* name, void (ScriptContext::*call)()) {
    VerbSpec v;
    v.name = name;
    v.apply = [call](const ScriptEvent&, ScriptContext& c) { (c.*call)(); };
    return v;
}

} // namespace

ScriptArg numberArg(float value) { return ScriptArg{floatText(value), static_cast<double>(value)}; }

// Down now, up one frame later: the touch is seen down for one frame.
void expandTap(const ScriptEvent& e, std::vector<ScriptEvent>& out) {
    ScriptArg id{"0", 0};
    // X and Y are copied with their text, so a recording shows them as the script wrote them.
    out.push_back(derived(e, "down", e.micros, {id, e.args[0], e.args[1]}));
    out.push_back(derived(e, "up", e.micros + kFrameMicros, {id, e.args[0], e.args[1]}));
}

// Down at the start, one move a frame along the line, up at the end point.
void expandDrag(const ScriptEvent& e, std::vector<ScriptEvent>& out) {
    double x1 = e.number(0), y1 = e.number(1), x2 = e.number(2), y2 = e.number(3);
    int64_t length = std::llround(e.number(4) * 1e6);
    // Rounds to the nearest number of frames, with at least one so that a drag of 0 seconds still
    // moves to its end. For 0.1 seconds, (100000 + 8333) / 16667 gives 6 steps.
    int64_t steps = std::max<int64_t>(1, (length + kFrameMicros / 2) / kFrameMicros);
    ScriptArg id{"0", 0};
    out.push_back(derived(e, "down", e.micros, {id, e.args[0], e.args[1]}));
    for (int64_t k = 1; k <= steps; ++k) {
        double f = static_cast<double>(k) / static_cast<double>(steps);
        // Multiplying before dividing keeps rounding from adding up: a length of 100000 in 6 steps
        // gives offsets 16666, 33333 and so on, ending at exactly 100000.
        int64_t at = e.micros + length * k / steps;
        // The last move reuses the end point's own arguments, so interpolation rounding cannot
        // shift where the drag lands.
        if (k == steps) {
            out.push_back(derived(e, "move", at, {id, e.args[2], e.args[3]}));
        } else {
            out.push_back(derived(e, "move", at,
                                  {id, numberArg(static_cast<float>(x1 + (x2 - x1) * f)),
                                   numberArg(static_cast<float>(y1 + (y2 - y1) * f))}));
        }
    }
    // This has the same time as the last move and must be added after it, since sorting keeps the
    // order of equal times.
    out.push_back(derived(e, "up", e.micros + length, {id, e.args[2], e.args[3]}));
}

// Exactly 600 seconds passes and expands to 35999 moves. Negative values are not refused here but
// by the nonNegative flag on SECONDS.
bool checkDragSeconds(double seconds, std::string& error) {
    if (seconds <= kMaxDragSeconds) return true;
    error = "SECONDS must be at most 600";
    return false;
}

const std::string& ScriptEvent::text(size_t i) const {
    // Static, so the reference returned for a missing argument stays valid after the call.
    static const std::string empty;
    return i < args.size() ? args[i].text : empty;
}

const char* touchVerb(ze::TouchPhase phase) {
    switch (phase) {
    case ze::TouchPhase::Began: return "down";
    case ze::TouchPhase::Moved: return "move";
    case ze::TouchPhase::Ended: return "up";
    case ze::TouchPhase::Cancelled: return "cancel";
    }
    return "down";
}

ScriptVerbs ScriptVerbs::standard() {
    ScriptVerbs verbs;
    for (ze::TouchPhase p : {ze::TouchPhase::Began, ze::TouchPhase::Moved, ze::TouchPhase::Ended,
                             ze::TouchPhase::Cancelled})
        verbs.add(touchVerbSpec(p));

    VerbSpec tap;
    tap.name = "tap";
    tap.args = {{ArgKind::Number, "X"}, {ArgKind::Number, "Y"}};
    tap.expand = expandTap;
    verbs.add(tap);

    VerbSpec drag;
    drag.name = "drag";
    // In the last entry the empty list means no choices and lets true reach nonNegative.
    drag.args = {{ArgKind::Number, "X1"}, {ArgKind::Number, "Y1"}, {ArgKind::Number, "X2"},
                 {ArgKind::Number, "Y2"}, {ArgKind::Number, "SECONDS", {}, true}};
    drag.check = [](const ScriptEvent& e, std::string& error) { return checkDragSeconds(e.number(4), error); };
    drag.expand = expandDrag;
    verbs.add(drag);

    VerbSpec key;
    key.name = "key";
    key.args = {{ArgKind::Word, "KEY", {"back", "menu"}}};
    key.apply = [](const ScriptEvent& e, ScriptContext& c) {
        // The choices above admit two words only, so whatever is not back is menu.
        c.key(e.text(0) == "back" ? ze::KeyCode::Back : ze::KeyCode::Menu);
    };
    verbs.add(key);

    VerbSpec shot;
    shot.name = "shot";
    shot.args = {{ArgKind::Word, "NAME"}};
    shot.check = [](const ScriptEvent& e, std::string& error) {
        const std::string& n = e.text(0);
        // The name becomes part of a path in the shots folder, so a slash could lead out of it.
        // Dots inside a name, as in a.b, are allowed.
        if (n != "." && n != ".." && n.find('/') == std::string::npos) return true;
        error = "NAME must be a plain file name, not '" + n + "'";
        return false;
    };
    shot.apply = [](const ScriptEvent& e, ScriptContext& c) { c.shot(e.text(0)); };
    verbs.add(shot);

    verbs.add(plainVerb("tree", &ScriptContext::tree));
    verbs.add(plainVerb("background", &ScriptContext::background));
    verbs.add(plainVerb("foreground", &ScriptContext::foreground));
    verbs.add(plainVerb("quit", &ScriptContext::quit));
    return verbs;
}

void ScriptVerbs::add(VerbSpec spec) {
    std::string name = spec.name;
    // Assigning into the map keeps the entry's address, so a pointer from an earlier find stays
    // valid and sees the replacing spec.
    verbs_[name] = std::move(spec);
}

const VerbSpec* ScriptVerbs::find(const std::string& name) const {
    auto it = verbs_.find(name);
    return it == verbs_.end() ? nullptr : &it->second;
}

namespace {

// Parses one line into out; false with a message. A blank or comment line
// gives true and no event.
bool parseLine(const std::string& line, int number, const ScriptVerbs& verbs, std::vector<ScriptEvent>& out,
               std::string& error) {
    size_t pos = 0;
    std::string word;
    if (!nextWord(line, pos, word)) return true;
    double seconds = 0;
    // The upper limit also keeps the time at or below 1e15 microseconds, well inside int64_t.
    if (!parseNumber(word, seconds) || seconds < 0 || seconds > kMaxSeconds) {
        error = "bad time '" + word + "' (seconds from the start, a number >= 0)";
        return false;
    }
    if (!nextWord(line, pos, word)) {
        error = "an event must follow the time";
        return false;
    }
    const VerbSpec* spec = verbs.find(word);
    if (!spec) {
        error = "unknown event '" + word + "'";
        return false;
    }
    ScriptEvent event;
    event.micros = std::llround(seconds * 1e6);
    event.line = number;
    event.verb = spec->name;
    const std::string prefix = "'" + spec->name + "': ";
    for (const ArgSpec& a : spec->args) {
        if (a.kind == ArgKind::Text) {
            // Takes everything left, even a #: after "answer 1 2" the rest "a # b" is kept whole.
            // Nothing left gives an empty text, not an error.
            event.args.push_back(ScriptArg{trimmed(line.substr(pos)), 0});
            pos = line.size();
            break;
        }
        if (!nextWord(line, pos, word)) {
            error = prefix + "missing " + a.name + " (expected: T " + usage(*spec) + ")";
            return false;
        }
        ScriptArg arg{word, 0};
        switch (a.kind) {
        case ArgKind::Integer:
            // The limit on touch ids applies to every Integer argument: 1000 passes, 1001 fails.
            if (!parseWhole(word, arg.number) || arg.number > kMaxTouchId) {
                error = prefix + a.name + " must be a whole number from 0 to 1000, not '" + word + "'";
                return false;
            }
            break;
        case ArgKind::Number:
            if (!parseNumber(word, arg.number)) {
                error = prefix + a.name + " must be a number, not '" + word + "'";
                return false;
            }
            if (a.nonNegative && arg.number < 0) {
                error = prefix + a.name + " must be >= 0, not '" + word + "'";
                return false;
            }
            break;
        case ArgKind::Word:
            if (!a.choices.empty() && std::find(a.choices.begin(), a.choices.end(), word) == a.choices.end()) {
                // usage begins with the verb's name and a space; cutting them off leaves
                // "back|menu" for key.
                error = prefix + "expected " + usage(*spec).substr(spec->name.size() + 1) + ", not '" + word + "'";
                return false;
            }
            break;
        case ArgKind::Text: break;
        }
        event.args.push_back(std::move(arg));
    }
    // A trailing comment ends the line quietly, while one more word is an error: "tap 1 2 # x"
    // passes, "tap 1 2 3" does not.
    if (nextWord(line, pos, word)) {
        error = prefix + "unexpected '" + word + "' (expected: T " + usage(*spec) + ")";
        return false;
    }
    // By now all arguments are present and of the right kind, so a check may read them by index.
    // It runs before expand, so a refused drag adds no events.
    if (spec->check && !spec->check(event, error)) {
        error = prefix + error;
        return false;
    }
    if (spec->expand) spec->expand(event, out);
    else out.push_back(std::move(event));
    return true;
}

} // namespace

bool parseScript(const std::string& text, const ScriptVerbs& verbs, std::vector<ScriptEvent>& events,
                 std::vector<ScriptError>& errors) {
    events.clear();
    errors.clear();
    size_t start = 0;
    int number = 0;
    // With <= an empty text still counts as one line, which adds no event. The loop ends once
    // start is one past the size.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++number;
        std::string error;
        // A bad line does not stop the loop, so one pass reports them all.
        if (!parseLine(text.substr(start, end - start), number, verbs, events, error))
            errors.push_back(ScriptError{number, error});
        start = end + 1;
    }
    if (!errors.empty()) {
        events.clear();
        return false;
    }
    // A long drag can outlast events from later lines, so file order is not time order. Stability
    // matters for a drag of 0 seconds, whose down, move and up share one time and must stay in
    // that order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.micros < b.micros; });
    return true;
}

std::string formatSeconds(int64_t micros) {
    char buf[40];
    // The remainder is padded to six digits, so 16667 becomes 0.016667 and not 0.16667.
    std::snprintf(buf, sizeof buf, "%lld.%06lld", static_cast<long long>(micros / 1000000),
                  static_cast<long long>(micros % 1000000));
    return buf;
}

// The time written is the parameter, not event.micros, so the caller decides which moment the line
// states.
std::string formatEvent(const ScriptEvent& event, int64_t micros) {
    std::string line = formatSeconds(micros);
    line += ' ';
    line += event.verb;
    for (const ScriptArg& a : event.args) {
        line += ' ';
        line += a.text;
    }
    return line;
}

ScriptEvent makeTouchEvent(ze::TouchPhase phase, int id, float x, float y) {
    ScriptEvent e;
    e.verb = touchVerb(phase);
    e.args = {ScriptArg{std::to_string(id), static_cast<double>(id)}, numberArg(x), numberArg(y)};
    return e;
}

// Each word gets the number 0, so this suits verbs that read their arguments as text.
ScriptEvent makeEvent(const std::string& verb, const std::vector<std::string>& words) {
    ScriptEvent e;
    e.verb = verb;
    for (const std::string& w : words) e.args.push_back(ScriptArg{w, 0});
    return e;
}

} // namespace zoo::host
