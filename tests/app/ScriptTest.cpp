/*
 * Checks the way from script text to timed events and on to a host context. The parser splits each
 * line into a time, a verb and its arguments, a table of verbs says which arguments are allowed,
 * and the formatter turns events back into lines. Several tests parse a text, format the result
 * and compare the lines, so one expected string covers times, order and arguments together. The
 * others check the messages for refused lines, a verb added to the table and the exact return of
 * floats.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/host/Script.h"

namespace {

using zoo::host::ArgKind;
using zoo::host::kFrameMicros;
using zoo::host::ScriptContext;
using zoo::host::ScriptError;
using zoo::host::ScriptEvent;
using zoo::host::ScriptVerbs;
using zoo::host::VerbSpec;

// A failed parse is reported with EXPECT because ASSERT macros return no value and so cannot stand
// in a function that returns events. The calling test runs on with whatever events were left. The
// check for an empty error list keeps the failure message itself from reading errors[0] when there
// is none.
std::vector<ScriptEvent> parseOk(const std::string& text, const ScriptVerbs& verbs = ScriptVerbs::standard()) {
    std::vector<ScriptEvent> events;
    std::vector<ScriptError> errors;
    EXPECT_TRUE(zoo::host::parseScript(text, verbs, events, errors)) << (errors.empty() ? "" : errors[0].message);
    return events;
}

// formatEvent takes the time apart from the event, so passing the event's own micros shows the
// time the parser gave it.
std::string lines(const std::vector<ScriptEvent>& events) {
    std::string s;
    for (const ScriptEvent& e : events) s += zoo::host::formatEvent(e, e.micros) + "\n";
    return s;
}

TEST(Script, CommentsBlankLinesAndOrderByTime) {
    // The two events at 1.5 must keep their written order, so ordering by time has to be stable.
    // The trailing comment and the carriage return must both be gone from the "key back" line.
    auto events = parseOk("# a comment\n"
                          "\n"
                          "2 key back   # trailing comment\r\n"
                          "   1.5 shot first\n"
                          "1.5 tree\n"
                          "0 background\n");
    EXPECT_EQ(lines(events), "0.000000 background\n"
                             "1.500000 shot first\n"
                             "1.500000 tree\n"
                             "2.000000 key back\n");
    EXPECT_EQ(events[1].line, 4);
}

TEST(Script, TapIsDownThenUpOneFrameLater) {
    auto events = parseOk("1 tap 100.5 -20\n");
    // The up comes 16667 microseconds after the down, at the same point.
    EXPECT_EQ(lines(events), "1.000000 down 0 100.5 -20\n"
                             "1.016667 up 0 100.5 -20\n");
    EXPECT_EQ(events[1].micros - events[0].micros, kFrameMicros);
}

TEST(Script, DragMovesOnceAFrameAndEndsOnItsEndPoint) {
    auto events = parseOk("1 drag 0 0 100 50 0.05\n");
    // 0.05 s is three frames: down, three moves, up at the end point.
    EXPECT_EQ(lines(events), "1.000000 down 0 0 0\n"
                             "1.016666 move 0 33.3333321 16.666666\n"
                             "1.033333 move 0 66.6666641 33.3333321\n"
                             "1.050000 move 0 100 50\n"
                             "1.050000 up 0 100 50\n");
    // A drag of zero seconds still makes one move, so the finger reaches its end point before the
    // up; all three events fall at 3 s.
    auto still = parseOk("3 drag 5 5 9 9 0\n");
    ASSERT_EQ(still.size(), 3u);
    EXPECT_EQ(still[1].verb, "move");
    EXPECT_EQ(still[2].micros, 3000000);
}

TEST(Script, MalformedLinesNameTheirLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Messages are matched as substrings, so a case may give only the part that matters. Time,
    // verb, argument count, type and range each have cases.
    const Case cases[] = {
        {"abc tap 1 2", "bad time 'abc'"},
        {"-1 tap 1 2", "bad time '-1'"},
        {"nan tap 1 2", "bad time 'nan'"},
        {"inf quit", "bad time 'inf'"},
        {"2", "an event must follow the time"},
        {"2 # only a comment", "an event must follow the time"},
        {"1 jump 3 4", "unknown event 'jump'"},
        {"1 Tap 3 4", "unknown event 'Tap'"},
        {"1 down 0 10", "'down': missing Y (expected: T down ID X Y)"},
        {"1 down 0 10 20 30", "'down': unexpected '30'"},
        {"1 move -1 10 20", "'move': ID must be a whole number from 0 to 1000, not '-1'"},
        {"1 up 1.5 10 20", "'up': ID must be a whole number from 0 to 1000, not '1.5'"},
        {"1 cancel 5000 10 20", "'cancel': ID must be a whole number"},
        {"1 down 0 ten 20", "'down': X must be a number, not 'ten'"},
        {"1 tap 10 20x", "'tap': Y must be a number, not '20x'"},
        {"1 drag 0 0 10 10", "'drag': missing SECONDS"},
        {"1 drag 0 0 10 10 -0.5", "'drag': SECONDS must be >= 0"},
        {"1 drag 0 0 10 10 1e6", "'drag': SECONDS must be at most 600"},
        {"1 key home", "'key': expected back|menu, not 'home'"},
        {"1 key", "'key': missing KEY"},
        {"1 shot", "'shot': missing NAME"},
        {"1 shot ../escape", "'shot': NAME must be a plain file name"},
        {"1 shot ..", "'shot': NAME must be a plain file name"},
        {"1 shot a b", "'shot': unexpected 'b'"},
        {"1 quit now", "'quit': unexpected 'now'"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> events;
        std::vector<ScriptError> errors;
        EXPECT_FALSE(zoo::host::parseScript(std::string("0 tree\n") + c.line + "\n", ScriptVerbs::standard(), events,
                                            errors))
            << c.line;
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].line, 2) << c.line;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.line << " -> " << errors[0].message;
        EXPECT_TRUE(events.empty()) << c.line;
    }
}

TEST(Script, EveryMalformedLineIsReported) {
    std::vector<ScriptEvent> events;
    std::vector<ScriptError> errors;
    EXPECT_FALSE(zoo::host::parseScript("x quit\n1 tree\n2 fly\n", ScriptVerbs::standard(), events, errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].line, 1);
    EXPECT_EQ(errors[1].line, 3);
}

// A verb added to the table parses, formats and applies like the built-in ones:
// here one with a trailing text argument (which keeps "#" and blanks).
TEST(Script, AddedVerbsTakePartLikeBuiltInOnes) {
    // ScriptContext's calls are stubbed out because the added verb needs none of them; its results
    // go to `seen`.
    struct Answers : ScriptContext {
        void touch(ze::TouchPhase, int, float, float) override {}
        void key(ze::KeyCode) override {}
        void shot(const std::string&) override {}
        void tree() override {}
        void background() override {}
        void foreground() override {}
        void quit() override {}
        void play(std::vector<ScriptEvent>) override {}
        bool logged(const std::string&, const std::string&) const override { return false; }
        void failCheck(int, const std::string&) override {}
        std::vector<std::string> seen;
    } context;
    ScriptVerbs verbs = ScriptVerbs::standard();
    VerbSpec answer;
    answer.name = "answer";
    answer.args = {{ArgKind::Integer, "CODE"}, {ArgKind::Integer, "ACTION"}, {ArgKind::Text, "DATA"}};
    // The lambda holds `context` by reference, which works because `context` is declared before
    // `verbs` and so outlives it. Arguments are read by their place in `args`: 0 and 1 are
    // integers, 2 is the text.
    answer.apply = [&context](const ScriptEvent& e, ScriptContext&) {
        context.seen.push_back(std::to_string(e.integer(0)) + "/" + std::to_string(e.integer(1)) + "/" + e.text(2));
    };
    verbs.add(answer);

    // The second line leaves DATA out, which is accepted here and reads as an empty text, hence
    // "0/7/" below.
    auto events = parseOk("1 answer 3 56 photo,a b # kept\n2 answer 0 7\n", verbs);
    ASSERT_EQ(events.size(), 2u);
    for (const ScriptEvent& e : events) verbs.find(e.verb)->apply(e, context);
    EXPECT_EQ(context.seen, (std::vector<std::string>{"3/56/photo,a b # kept", "0/7/"}));
    // Formatting and parsing again must change nothing, including the "#" inside the text. The
    // extended table is needed for this too, as the standard one does not know "answer".
    EXPECT_EQ(lines(parseOk(lines(events), verbs)), lines(events));

    std::vector<ScriptEvent> bad;
    std::vector<ScriptError> errors;
    EXPECT_FALSE(zoo::host::parseScript("1 answer x 2 data\n", verbs, bad, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("CODE must be a whole number"), std::string::npos);
}

// What the host writes for window input reads back as the very same floats.
TEST(Script, GeneratedTouchesReadBackExactly) {
    const float values[] = {0.1f, 1234.5677f, -3e-5f, 767.99994f, 1.0f / 3.0f, 1e7f};
    for (float x : values) {
        ScriptEvent e = zoo::host::makeTouchEvent(ze::TouchPhase::Moved, 1, x, -x);
        // The time given here replaces the event's own, and 123456789 microseconds must come back
        // to the last digit as well.
        auto back = parseOk(zoo::host::formatEvent(e, 123456789));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].micros, 123456789);
        EXPECT_EQ(back[0].integer(0), 1);
        // The comparison is exact on purpose: a near match would let a replayed touch land on a
        // slightly different point. The parsed number is narrowed to float first, the type it
        // started as.
        EXPECT_EQ(static_cast<float>(back[0].number(1)), x);
        EXPECT_EQ(static_cast<float>(back[0].number(2)), -x);
    }
}

} // namespace
