// The generator as a whole: descriptions it refuses, the self-check on a
// complete tree and on spoilt ones, the command line, and rewriting a tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempDir.h"
#include "tests/tools/ResgenTestSupport.h"
#include "tools/resgen/Generator.h"
#include "tools/resgen/Text.h"

namespace fs = std::filesystem;
using zoo::resgen::Generator;

namespace {

// A small tree: a document with a picture, a skeleton, a layer and a range
// whose events are a sound key and an awaited text, and a two-row sound table.
const char* const kBase = R"({
  "documents": [{
    "path": "game/json/t.json",
    "tree": ["Sprite bg 200x100 @100,50", "Skel hero @10,10 anims=aniIdle", "Layer panel 50x50"/*TREE*/],
    "tl": ["intro: T:a Aniend"]/*DOC*/,
    "lookups": ["Sprite bg", "Skel hero", "Layer panel"/*LOOKUP*/]
  }]/*TOP*/
})";
// Eight fields per row, separated by "|". The "#" line and the blank line do not count as rows, so
// the reader yields two. "T:b" joins two files with "+", loops and has a limit of 0.5; "T:a" is
// the key that the range in kBase plays.
const char* const kTable =
    "# key | files | mode | duration | delay | loop | exclusion | volume\n"
    "T:a | t_a | NoRepetitionRandom | 0 | 0 | false | | 1\n"
    "\n"
    "T:b | t_b + t_c | Order | 0.5 | 0 | true | T:a | 1\n";

std::string variant(std::initializer_list<std::pair<const char*, const char*>> edits) {
    std::string text = kBase;
    for (const auto& e : edits) {
        size_t at = text.find(e.first);
        if (at != std::string::npos) text.replace(at, std::string(e.first).size(), e.second);
    }
    return text;
}

// Matches a fragment anywhere in a line, so a case need not spell out the path or position that a
// message starts with.
bool contains(const std::vector<std::string>& lines, const std::string& fragment) {
    for (const std::string& l : lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Leaves the loaded model in gen, so the caller can check the directory with the same object. The
// true in WriteOptions turns on the sound files; without them the check reports the table's files
// as missing. A failed ASSERT here returns from this helper but does not stop the calling test.
void writeTree(const std::string& text, const std::string& dir, Generator& gen) {
    ASSERT_TRUE(gen.loadSoundTableText(kTable, "table.txt")) << join(gen.errors());
    ASSERT_TRUE(gen.loadText(text, "test.json")) << join(gen.errors());
    ASSERT_TRUE(gen.write(dir, zoo::resgen::WriteOptions{true, 2})) << join(gen.errors());
}

} // namespace

// Nothing is written here: the check runs over the resources directory as it stands, so that tree
// must have been generated before the test starts.
TEST(ResgenCheck, TheBuildTreeIsComplete) {
    Generator gen;
    ASSERT_TRUE(gen.loadSoundTable(zt::soundTableFile())) << join(gen.errors());
    ASSERT_TRUE(gen.load({zt::descriptionsDir()})) << join(gen.errors());
    std::vector<std::string> misses = gen.check(zt::resourcesDir());
    EXPECT_TRUE(misses.empty()) << join(misses);
    // Errors collected by the generator are a separate list from the misses that check returns, so
    // an empty one does not vouch for the other.
    EXPECT_TRUE(gen.errors().empty()) << join(gen.errors());
}

TEST(ResgenCheck, ASmallTreeIsCompleteAndEveryDamageIsFound) {
    // One way to spoil a finished tree: apply gets the tree's directory, and fragment must then
    // turn up in a line of the check.
    struct Damage {
        const char* what;
        std::function<void(const std::string& dir)> apply;
        const char* fragment;
    };
    // The returned function keeps rel as a pointer, so it must be a literal or other text that
    // outlives the table of damages.
    auto remove = [](const char* rel) { return [rel](const std::string& dir) { fs::remove(dir + "/" + rel); }; };
    auto rewrite = [](const char* rel, std::function<std::string(std::string)> f) {
        return [rel, f](const std::string& dir) {
            // The text has to be read before the next statement, because opening the stream
            // truncates the file.
            std::string text = zt::readText(dir + "/" + rel);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the check reads the file again.
            std::ofstream(dir + "/" + rel, std::ios::trunc) << f(text);
        };
    };
    // Each entry breaks one kind of link. "t_c" is the second file of "T:b", so its loss is
    // reported under the row's key. Dropping the atlas's first character removes its leading line
    // break, and cutting the document in half leaves its brackets unclosed.
    const Damage damages[] = {
        {"a picture named by the document", remove("game/t/bg.png"), "\"game/t/bg.png\" is missing"},
        {"a sound file of a row", remove("sound/t_c.mp3"), "the file of \"T:b\""},
        {"a page image", remove("game/skeleton/t/hero/hero.png"), "page image"},
        {"the atlas's empty first line",
         rewrite("game/skeleton/t/hero/hero.atlas", [](std::string s) { return s.substr(1); }),
         "does not start with an empty line"},
        {"the document's text", rewrite("game/json/t.json", [](std::string s) { return s.substr(0, s.size() / 2); }),
         "does not parse"},
        {"the root bone", rewrite("game/skeleton/t/hero/hero.json",
                                  [](std::string s) { return zoo::resgen::replaceFirst(s, "\"name\": \"root\"", "\"name\": \"base\""); }),
         "the first bone is not \"root\""},
    };
    for (const Damage& d : damages) {
        // A fresh directory for each damage keeps an earlier one from supplying the expected
        // message.
        zt::TempDir dir;
        Generator gen;
        writeTree(kBase, dir.path(), gen);
        // The tree must be clean before it is spoilt; otherwise the fragment could come from a
        // miss that was there all along.
        ASSERT_TRUE(gen.check(dir.path()).empty()) << join(gen.check(dir.path()));
        d.apply(dir.path());
        std::vector<std::string> misses = gen.check(dir.path());
        EXPECT_TRUE(contains(misses, d.fragment)) << d.what << ":\n" << join(misses);
    }
}

// Unlike the refused descriptions further down, these load and write without error, and the broken
// rule shows up when the finished tree is checked.
TEST(ResgenCheck, DocumentsThatBreakTheManifestRulesAreReported) {
    struct Rule {
        std::string description;
        const char* fragment;   // nullptr: no miss
    };
    // Several cases come in pairs, where a second edit permits what the first one broke. A second
    // "bg" is a miss, but not when the lookup is "Sprite bg*": the quoted search text matches the
    // lookup and not the tree line, which goes on with a size. In the same way "nestingCycle"
    // permits a document that contains itself, and "nofile" lets a picture go without its file.
    const Rule rules[] = {
        {variant({{"/*LOOKUP*/", ", \"Label bg\""}}), "the first \"bg\" is a SpriteObjectData, not a Label"},
        {variant({{"/*LOOKUP*/", ", \"Sprite nowhere\""}}), "no node \"nowhere\""},
        {variant({{"T:a Aniend", "T:zzz Aniend"}}), "\"T:zzz\" is not a row of the sound table"},
        {variant({{"/*TREE*/", ", \"Layer bg\""}}), "\"bg\" appears 2 times"},
        {variant({{"/*TREE*/", ", \"Layer bg\""}, {"\"Sprite bg\"", "\"Sprite bg*\""}}), nullptr},
        {variant({{"/*TREE*/", ", \"Project me file=game/json/t.json\""}}), "nested documents form a cycle"},
        {variant({{"/*TREE*/", ", \"Project me file=game/json/t.json\""}, {"/*DOC*/", ", \"nestingCycle\": true"}}),
         nullptr},
        {variant({{"/*TOP*/", ", \"files\": [\"game/t/nothing.png\"]"}}), "\"game/t/nothing.png\" is missing"},
        {variant({{"/*TREE*/", ", \"Sprite gone img=game/t/gone.png nofile\""}}), nullptr},
    };
    for (const Rule& r : rules) {
        zt::TempDir dir;
        Generator gen;
        ASSERT_TRUE(gen.loadSoundTableText(kTable, "table.txt")) << join(gen.errors());
        ASSERT_TRUE(gen.loadText(r.description, "test.json")) << join(gen.errors());
        ASSERT_TRUE(gen.write(dir.path(), zoo::resgen::WriteOptions{false, 1})) << join(gen.errors());
        std::vector<std::string> misses = gen.check(dir.path());
        // Without sounds the table's files are missing; leave those lines out.
        misses.erase(std::remove_if(misses.begin(), misses.end(),
                                    [](const std::string& m) { return m.find("sound table") == 0; }),
                     misses.end());
        // A rule with a fragment tolerates further misses beside the expected one; a rule without
        // a fragment tolerates none.
        if (r.fragment)
            EXPECT_TRUE(contains(misses, r.fragment)) << r.fragment << ":\n" << join(misses);
        else
            EXPECT_TRUE(misses.empty()) << join(misses);
    }
}

// A description may be refused at loading or at writing; the test asks for a failure and for a
// message that points at the cause.
TEST(ResgenCheck, InconsistentDescriptionsAreRefusedWithTheirPlace) {
    struct Bad {
        std::string description;
        const char* fragment;
    };
    // Two cases worked through: "a{1..2}" has two items and "{1|2|3}" has three, so they cannot be
    // paired. The polygon 0,0 10,0 10,10 5,2 turns left at 10,0 and at 10,10 but right at 5,2, so
    // it is not convex. The second "documents" section repeats a key of the same JSON object, so
    // both sections have to be read for the path to count twice.
    const Bad bads[] = {
        {"{\"documents\": [", "test.json: not valid JSON"},
        {"{\"imagez\": []}", "imagez: unknown section"},
        {variant({{"/*TREE*/", ", \"Sprite odd colour=1,2,3\""}}), "unknown option \"colour\""},
        {variant({{"/*TREE*/", ", \"Sprit odd\""}}), "unknown node kind \"Sprit\""},
        {variant({{"/*TREE*/", ", \"Sprite a{1..2} @{1|2|3},0\""}}), "brace groups of different lengths"},
        {variant({{"/*TOP*/", ", \"images\": [\"game/t/bg.png 10x10\"]"}}), "size differs"},
        {variant({{"/*TOP*/", ", \"documents\": [{\"path\": \"game/json/t.json\"}]"}}), "described 2 times"},
        {variant({{"/*DOC*/", ", \"layout\": 1"}}), "need layout 2"},
        {variant({{"/*TOP*/", ", \"skeletons\": [{\"path\": \"s.json\", \"slots\": [\"a nobone\"]}]"}}),
         "unknown bone \"nobone\""},
        {variant({{"/*TOP*/", ", \"shapes\": [{\"path\": \"s.plist\", \"bodies\": [\"c poly 0,0 10,0 10,10 5,2\"]}]"}}),
         "is not convex"},
        // Sound rows live only in the sound table file; lengths must name its rows.
        {variant({{"/*TOP*/", ", \"sounds\": {\"rows\": {\"T\": [\"c: t_c\"]}}"}}), "the rows live in the sound table"},
        {variant({{"/*TOP*/", ", \"sounds\": {\"seconds\": {\"T:zzz\": 1}}"}}),
         "length of \"T:zzz\": no row of the sound table"},
    };
    for (const Bad& b : bads) {
        zt::TempDir dir;
        Generator gen;
        // The chain stops at the first step that fails, so nothing is written from a description
        // that did not load.
        bool ok = gen.loadSoundTableText(kTable, "table.txt") && gen.loadText(b.description, "test.json") &&
                  gen.write(dir.path(), zoo::resgen::WriteOptions{false, 1});
        EXPECT_FALSE(ok) << b.fragment;
        EXPECT_TRUE(contains(gen.errors(), b.fragment)) << b.fragment << ":\n" << join(gen.errors());
    }
}

// The sound table file: rows the game's table build would refuse are refused
// here too, with their line; good rows keep base names, loop and time limit.
TEST(ResgenCheck, SoundTableRowsAreReadAndBadOnesRefusedWithTheirLine) {
    {
        Generator gen;
        ASSERT_TRUE(gen.loadSoundTableText(kTable, "table.txt")) << join(gen.errors());
        const auto& rows = gen.model().sounds.rows;
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].key, "T:b");
        // The names are split at "+" and lose the spaces around it.
        EXPECT_EQ(rows[1].files, (std::vector<std::string>{"t_b", "t_c"}));
        EXPECT_TRUE(rows[1].loop);
        // The limit comes from the duration column; 0, as in the first row, is kept as 0.
        EXPECT_DOUBLE_EQ(rows[1].limit, 0.5);
        EXPECT_TRUE(rows[0].files.size() == 1 && !rows[0].loop && rows[0].limit == 0);
    }
    struct Bad {
        const char* line;
        const char* fragment;
    };
    // The first case lacks the empty exclusion field, which leaves seven. An exclusion may be
    // empty, but a key or a file name after "+" may not. A number needs a digit before its point,
    // so ".5" is refused where "0.5" is read.
    for (const Bad& b : std::initializer_list<Bad>{
             {"T:c | t_c | NoRepetitionRandom | 0 | 0 | false | 1", "t.txt:2: 7 fields instead of 8"},
             {"T:c | t_c + | NoRepetitionRandom | 0 | 0 | false | | 1", "t.txt:2: an empty file name"},
             {"T:c | t_c | NoRepetitionRandom | .5 | 0 | false | | 1", "t.txt:2: \".5\" is not a number"},
             {"T:c | t_c | NoRepetitionRandom | 0 | 0 | yes | | 1", "loop is true or false"},
             {" | t_c | NoRepetitionRandom | 0 | 0 | false | | 1", "a row without a key"},
             {"T:a | t_c | NoRepetitionRandom | 0 | 0 | false | | 1", "\"T:a\" is listed twice"},
             {"T:c | t\"c | NoRepetitionRandom | 0 | 0 | false | | 1", "quotes and backslashes"}}) {
        Generator gen;
        EXPECT_FALSE(gen.loadSoundTableText(std::string("T:a | t_a | x | 0 | 0 | false | | 1\n") + b.line, "t.txt"));
        EXPECT_TRUE(contains(gen.errors(), b.fragment)) << b.fragment << ":\n" << join(gen.errors());
    }
    Generator gen;
    // An unreadable file is reported by the return value and an error line, like a bad row.
    EXPECT_FALSE(gen.loadSoundTable("/nonexistent/sound-table.txt"));
    EXPECT_TRUE(contains(gen.errors(), "cannot read the sound table"));
}

TEST(ResgenCheck, CommandLineExitCodes) {
    zt::TempDir dir;
    const std::string desc = dir.write("desc/t.json", kBase);
    const std::string table = dir.write("table.txt", kTable);
    const std::string out = dir.file("out");
    // Takes its arguments by value because argv needs writable char pointers; they point into
    // args, which lives until the call returns.
    auto run = [](std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        return zoo::resgen::runCommandLine(static_cast<int>(argv.size()), argv.data());
    };
    testing::internal::CaptureStdout();
    // The descriptions are given here as a directory and in the later runs as a single file; both
    // forms are accepted.
    EXPECT_EQ(run({"zoo_resgen", "--jobs", "2", "--sound-table", table, "--out", out, dir.file("desc")}), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(out + "/game/json/t.json"));
    EXPECT_TRUE(fs::exists(out + "/sound/t_c.mp3"));

    // A miss: exit code 1 and one line for it.
    fs::remove(out + "/game/t/bg.png");
    testing::internal::CaptureStderr();
    // With --check-only the removed picture is not written again, so the run has to report it.
    EXPECT_EQ(run({"zoo_resgen", "--check-only", "--sound-table", table, "--out", out, desc}), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("zoo_resgen: missing: "), std::string::npos) << err;
    EXPECT_NE(err.find("game/t/bg.png"), std::string::npos) << err;
    // Counting line breaks proves that a single damage gives a single line, with no summary or
    // other output on stderr.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    // Usage and description errors: exit code 2.
    testing::internal::CaptureStderr();
    // Three ways to the same code: no --out, an unknown section in the description, and a table
    // row with two fields.
    EXPECT_EQ(run({"zoo_resgen", desc}), 2);
    EXPECT_EQ(run({"zoo_resgen", "--out", out, dir.write("bad.json", "{\"imagez\": []}")}), 2);
    EXPECT_EQ(run({"zoo_resgen", "--sound-table", dir.write("bad.txt", "T:a | t_a\n"), "--out", out, desc}), 2);
    // Ends the capture and drops the text; gtest allows one stderr capture at a time.
    testing::internal::GetCapturedStderr();
}

TEST(ResgenCheck, WritingAgainRemovesWhatIsNoLongerDescribedAndNothingElse) {
    zt::TempDir dir;
    const std::string out = dir.file("out");
    {
        Generator gen;
        writeTree(variant({{"/*TREE*/", ", \"Sprite extra 40x40\""}}), out, gen);
    }
    ASSERT_TRUE(fs::exists(out + "/game/t/extra.png"));
    // Put into the output tree by the test and not by the generator, so the second write must
    // leave it alone.
    dir.write("out/notes.txt", "kept");
    {
        // A new object that holds nothing of the first run, so "extra.png" cannot be recognised as
        // stale from its members.
        Generator gen;
        writeTree(kBase, out, gen);
        // Also shows that a foreign file in the tree does not count as a miss.
        EXPECT_TRUE(gen.check(out).empty()) << join(gen.check(out));
    }
    EXPECT_FALSE(fs::exists(out + "/game/t/extra.png"));
    EXPECT_TRUE(fs::exists(out + "/game/t/bg.png"));
    EXPECT_TRUE(fs::exists(out + "/notes.txt"));
}

TEST(ResgenCheck, BraceGroupsExpandLinesAndZipThroughChildren) {
    struct Case {
        const char* line;
        std::vector<std::string> expected;
    };
    // Several groups in one line advance together, so "{a|b}_{1..2}" gives two lines and not four.
    // Leading zeros set the width, the part after ":" is the step, and a range may run downwards.
    // Whole results drop the fraction, as in "1" between "0.5" and "1.5". Braces with neither ".."
    // nor "|" stay as text.
    for (const Case& c : std::initializer_list<Case>{
             {"a", {"a"}},
             {"n{1..3}", {"n1", "n2", "n3"}},
             {"n{01..03}", {"n01", "n02", "n03"}},
             {"x{0..40:20}", {"x0", "x20", "x40"}},
             {"{a|b}_{1..2}", {"a_1", "b_2"}},
             {"{3..1}", {"3", "2", "1"}},
             {"{0.5..1.5:0.5}", {"0.5", "1", "1.5"}},
             {"{x,y} stays", {"{x,y} stays"}}}) {
        std::vector<std::string> out;
        std::string err;
        ASSERT_TRUE(zoo::resgen::expandBraces(c.line, out, err)) << c.line << ": " << err;
        EXPECT_EQ(out, c.expected) << c.line;
    }
    // A child's group that is written like its parent's takes the parent's
    // item; any other group expands on its own.
    Generator gen;
    ASSERT_TRUE(gen.loadText(R"({"documents": [{"path": "d.json", "tree": [
        "Layer sign{01..02}",
        "  Marker pos{01..02}",
        "  Marker dot{1..3}"]}]})", "zip.json"));
    zt::TempDir dir;
    ASSERT_TRUE(gen.write(dir.path(), zoo::resgen::WriteOptions{false, 1})) << join(gen.errors());
    const auto& nodes = gen.model().documents[0].nodes;
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1].name, "sign02");
    // One "pos" and three "dot" children. Had "pos{01..02}" expanded on its own, there would be
    // five.
    ASSERT_EQ(nodes[1].children.size(), 4u);
    EXPECT_EQ(nodes[1].children[0].name, "pos02");
    EXPECT_EQ(nodes[1].children[3].name, "dot3");
}
