// Numbered names, file suffixes and the string helpers.
#include <gtest/gtest.h>

#include <string>

#include "framework/QXUtils.h"

namespace {

// Checks the naming and text helpers of QXUtils, mostly as tables of inputs and expected results,
// so that a further case is a further row. Some helpers return their result, others write into a
// string, vector or floats of the caller. Where a vector or float is passed in, it often starts
// with a marker value, which shows whether the helper appends, overwrites or leaves it alone.
TEST(QXUtilsNames, StringAddIntPadsToAtLeastTheDigits) {
    // The minus sign takes one of the digits, so -1 in three places is "-01". A number wider than
    // the padding stays whole, and zero or negative digits mean no padding.
    const struct {
        const char* prefix;
        int n, digits;
        const char* expected;
    } cases[] = {
        {"bird_", 1, 3, "bird_001"},   {"bird_", 1234, 3, "bird_1234"}, {"p", 41, 3, "p041"},
        {"x", 7, 0, "x7"},             {"x", 0, 2, "x00"},             {"", 5, 1, "5"},
        {"n", -1, 3, "n-01"},          {"n", 12, -4, "n12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QXUtils::stringAddInt(c.prefix, c.n, c.digits), c.expected) << c.prefix << c.n << "/" << c.digits;
        std::string inPlace = c.prefix;
        QXUtils::stringAddInt(inPlace, c.n, c.digits);
        EXPECT_EQ(inPlace, c.expected);
    }
    // No fixed buffer: a long prefix and a wide padding come through whole.
    const std::string longPrefix(300, 'a');
    EXPECT_EQ(QXUtils::stringAddInt(longPrefix, 9, 200), longPrefix + std::string(199, '0') + "9");
}

TEST(QXUtilsNames, RemoveAndAddFileSuffix) {
    // Adding works on the result of removing: "a/b_s.png" is cut to "a/b.png", then the suffix and
    // the new text go in before the last ".", giving "a/b_sX.png". A path without the suffix just
    // gains both.
    const struct {
        const char* path;
        const char* suffix;
        const char* removed;
        const char* addedX;  // addFileSuffix(path, suffix, "X")
    } cases[] = {
        {"a/b_s.png", "_s", "a/b.png", "a/b_sX.png"},
        {"a/b.png", "_s", "a/b.png", "a/b_sX.png"},
        {"a/b_s_s.png", "_s", "a/b_s.png", "a/b_s_sX.png"},     // the last occurrence goes
        {"a/b_s1.png", "_s", "a/b.png", "a/b_sX.png"},          // up to the last "."
        {"a_s/b.png", "_s", "a_s/b.png", "a_s/b_sX.png"},       // only after the last "/"
        {"a/b.png_s", "_s", "a/b.png", "a/b_sX.png"},           // "." before it: cut to the end
        {"a/b_s", "_s", "a/b_s", "a/b_s"},                      // no ".": unchanged, nothing inserted
        {"b_s.png", "_s", "b.png", "b_sX.png"},
        {"a/b.png", "", "a/b.png", "a/bX.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QXUtils::removeFileSuffix(c.path, c.suffix), c.removed) << c.path << " " << c.suffix;
        EXPECT_EQ(QXUtils::addFileSuffix(c.path, c.suffix, "X"), c.addedX) << c.path << " " << c.suffix;
    }
    // This is how a number is exchanged: everything from "_" up to the "." goes, then "_" and 3
    // come in.
    EXPECT_EQ(QXUtils::addFileSuffix("btn/play_2.png", "_", 3), "btn/play_3.png");
}

} // namespace

namespace {

TEST(QXUtilsNames, NumberedFileNamesAndLists) {
    EXPECT_EQ(QXUtils::createFileName("ani/fly_", 7, 2), "ani/fly_07.png");
    EXPECT_EQ(QXUtils::createFileName("ani/fly_", 7, 2, ".jpg"), "ani/fly_07.jpg");
    EXPECT_EQ(QXUtils::createFileName("a", 7, 2, ""), "a07");
    // Both numbers are padded to the same two digits and joined with "-".
    EXPECT_EQ(QXUtils::createFileNameSuffix("star", 1, 12, 2), "star01-12.png");

    // Names longer than any old fixed buffer come through whole.
    const std::string folder = "game/" + std::string(120, 'f') + "/frame_";
    // Three names from 9 on, so the padding has to shrink when the number reaches 10.
    char** list = QXUtils::createFileList(folder, 3, 9, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list[0]), folder + "009.png");
    EXPECT_EQ(std::string(list[1]), folder + "010.png");
    EXPECT_EQ(std::string(list[2]), folder + "011.png");
    // The list is a bare pointer without a length, so the count used to create it is handed back
    // with it.
    QXUtils::deleteFileList(list, 3);
    // A count of 0 gives no list at all, and deleting that null is allowed.
    EXPECT_EQ(QXUtils::createFileList("x", 0, 1, 1), nullptr);
    QXUtils::deleteFileList(nullptr, 0);
}

TEST(QXUtilsStrings, ReplaceFirstAndAll) {
    std::string s = "a-b-c";
    EXPECT_TRUE(QXUtils::replace(s, "-", "+"));
    EXPECT_EQ(s, "a+b-c");
    EXPECT_FALSE(QXUtils::replace(s, "x", "y"));
    EXPECT_EQ(s, "a+b-c");
    // This form returns the changed text, and the second "two" stays as only the first match is
    // replaced.
    EXPECT_EQ(QXUtils::replace("one two two", "two", "2"), "one 2 two");

    // The search goes on behind each inserted piece. "xxxx" is two matches and becomes "xx";
    // searching the result again would shrink it to "x".
    const struct {
        const char *text, *pattern, *replacement, *expected;
    } cases[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"a.b", ".", "..", "a..b"},            // replacement holding the pattern: no endless loop
        {"xxxx", "xx", "x", "xx"},             // inserted text is not searched again
        {"%d of %d", "%d", "%d%d", "%d%d of %d%d"},
        {"none", "q", "w", "none"},
        {"abc", "", "z", "abc"},               // an empty pattern changes nothing
        {"", "a", "b", ""},
        {"aaa", "a", "", ""},
    };
    for (const auto& c : cases) {
        std::string t = c.text;
        QXUtils::replaceAll(t, c.pattern, c.replacement);
        EXPECT_EQ(t, c.expected) << c.text << " / " << c.pattern << " / " << c.replacement;
    }
}

TEST(QXUtilsStrings, StartEndAndEquals) {
    // The ending is judged by the first place where the part occurs: in "abab" that is 0, and 0 +
    // 2 is not the length 4. By the same rule an empty part ends only an empty text.
    const struct {
        const char *text, *part;
        bool starts, ends;
    } cases[] = {
        {"bird.png", "bird", true, false},
        {"bird.png", ".png", false, true},
        {"bird.png.png", ".png", false, false},  // the first ".png" does not end the text
        {"abab", "ab", true, false},
        {"ab", "abc", false, false},
        {"abc", "", true, false},
        {"", "", true, true},
        {"P041:sfx", "p041", false, false},      // case-sensitive
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QXUtils::startWith(c.text, c.part), c.starts) << c.text << " / " << c.part;
        EXPECT_EQ(QXUtils::endWith(c.text, c.part), c.ends) << c.text << " / " << c.part;
    }
    EXPECT_TRUE(QXUtils::equals("Common:button", "Common:button"));
    EXPECT_FALSE(QXUtils::equals("Common:button", "common:button"));
}

TEST(QXUtilsStrings, SplitTable) {
    using V = std::vector<std::string>;
    // A leading separator gives an empty first piece, a trailing one gives nothing, and a run
    // counts once: ",a,,b," makes "", "a" and "b". There is at least one piece even for an empty
    // text.
    const struct {
        const char *text, *delimiters;
        V pieces;
    } cases[] = {
        {",a,,b,", ",", {"", "a", "b"}},
        {"a,b", ",", {"a", "b"}},
        {"", ",", {""}},
        {",,,", ",", {""}},
        {"a", ",", {"a"}},
        {"a b|c", " |", {"a", "b", "c"}},     // any delimiter character separates
        {"a| |b", " |", {"a", "b"}},           // a mixed run is one separator
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        // The marker in front shows that split appends and does not clear the vector.
        V out{"kept"};
        QXUtils::split(c.text, c.delimiters, out);
        V expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << "'" << c.text << "' on '" << c.delimiters << "'";
    }
}

TEST(QXUtilsStrings, ParseIntsPositionsAndColours) {
    std::vector<int> ints{99};
    // Each piece is read as far as it is a number: "4x" gives 4 and "y" gives 0. The 99 stays in
    // front.
    QXUtils::parseIntString("1,22,-3,4x,y", ints);
    EXPECT_EQ(ints, (std::vector<int>{99, 1, 22, -3, 4, 0}));
    ints.clear();
    // Unlike split, an empty text adds nothing here, not even a 0.
    QXUtils::parseIntString("", ints);
    EXPECT_TRUE(ints.empty());

    // An empty side of the comma reads as 0 and a third number is ignored. Without a comma both
    // outputs keep their -9.
    const struct {
        const char* text;
        float x, y;
    } positions[] = {
        {"{10,20}", 10, 20},   {"{-1.5,2.25}", -1.5f, 2.25f}, {"[3,4]", 3, 4},  // braces are not checked
        {"{5,}", 5, 0},        {"{,7}", 0, 7},                {"{1,2,3}", 1, 2},
        {"no comma", -9, -9},  {"", -9, -9},
    };
    for (const auto& p : positions) {
        float x = -9, y = -9;
        QXUtils::parsePositionString(p.text, x, y);
        EXPECT_FLOAT_EQ(x, p.x) << p.text;
        EXPECT_FLOAT_EQ(y, p.y) << p.text;
        // The first call has overwritten the markers, so they are set again before the other form
        // runs.
        x = y = -9;
        QXUtils::parsePositionCString(p.text, x, y);
        EXPECT_FLOAT_EQ(x, p.x) << p.text;
        EXPECT_FLOAT_EQ(y, p.y) << p.text;
    }
    float x = 1, y = 2;
    QXUtils::parsePositionCString(nullptr, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);

    // Each number keeps its low eight bits: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
    // Fewer than three parts give black, while an empty part between two bars counts as 0 and is
    // not merged as in split.
    const struct {
        const char* text;
        ze::Color3B colour;
    } colours[] = {
        {"255|128|0", {255, 128, 0}}, {"256|300|-1", {0, 44, 255}}, {"1|2", {0, 0, 0}},
        {"", {0, 0, 0}},             {"1||3", {1, 0, 3}},          {"7|8|9|10", {7, 8, 9}},
    };
    for (const auto& c : colours) EXPECT_EQ(QXUtils::parseColorString(c.text), c.colour) << c.text;
}

} // namespace
