// Numbered names, file suffixes and the string helpers.
#include <gtest/gtest.h>

#include <string>

#include "framework/QXUtils.h"

namespace {

TEST(QXUtilsNames, StringAddIntPadsToAtLeastTheDigits) {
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
    EXPECT_EQ(QXUtils::addFileSuffix("btn/play_2.png", "_", 3), "btn/play_3.png");
}

} // namespace
