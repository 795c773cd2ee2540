// Strings across the bridge: UTF-8 to UTF-16 and back without loss for
// well-formed text (NUL and characters beyond the basic plane included), one
// U+FFFD for each maximal ill-formed part of malformed input, and the copies
// through an environment's UTF-16 functions.
#include <gtest/gtest.h>

#include <string>

#include "framework/QXJniStrings.h"
#include "platform/DesktopPlatform.h"

namespace {

TEST(JniStringsTest, WellFormedTextCrossesBothWaysUnchanged) {
    // Strings with an embedded NUL are built with an explicit length, as a plain literal would
    // stop there. The split before "e" keeps that letter out of the hex escape.
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"zoo", u"zoo"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"Gr\xc3\xbc\xc3\x9f" "e", u"Gr\u00fc\u00dfe"},
        {"\xe5\x8a\xa8\xe7\x89\xa9", u"\u52a8\u7269"},
        {"\xf0\x9f\xa6\x81!", u"\U0001F981!"},
        {"\xef\xbf\xbf\xf4\x8f\xbf\xbf", u"\uffff\U0010FFFF"},
        {"\xed\x9f\xbf\xee\x80\x80", u"\ud7ff\ue000"},  // either side of the surrogates
    };
    // Each row is checked in both directions. For U+1F981, subtracting 0x10000 leaves 0xF981,
    // whose upper ten bits give D83E and lower ten DD81; the way back must rebuild the four bytes
    // F0 9F A6 81.
    for (const Case& c : cases) {
        EXPECT_EQ(QXJniStrings::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(QXJniStrings::utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(JniStringsTest, MalformedUtf8BecomesReplacementCharacters) {
    // A valid but unfinished start counts as one part: E2 82 at the end gives one U+FFFD, and F0
    // 9F A6 before "z" gives one and keeps the "z". In E0 80 AF the second byte cannot follow E0,
    // so each byte is replaced separately.
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"stray continuation", "a\x80z", u"a\ufffdz"},
        {"bytes never used", "\xc0\xc1\xf5\xff", u"\ufffd\ufffd\ufffd\ufffd"},
        {"cut off at the end", "z\xe2\x82", u"z\ufffd"},
        {"cut off by ASCII", "\xf0\x9f\xa6z", u"\ufffdz"},
        {"overlong NUL (modified UTF-8)", std::string("\xc0\x80", 2), u"\ufffd\ufffd"},
        {"overlong three bytes", "\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},
        {"encoded surrogate pair (modified UTF-8)", "\xed\xa0\xbd\xed\xb8\x80",
         u"\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
        {"lead byte followed by a lead byte", "\xe2\xe2\x82\xac", u"\ufffd\u20ac"},
    };
    for (const Case& c : cases) EXPECT_EQ(QXJniStrings::utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

TEST(JniStringsTest, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string r = "\xef\xbf\xbd";
    // A high surrogate pairs only with a low one directly after it. In the last row the first D83E
    // is replaced, while the second joins DD81 to make U+1F981.
    struct Case {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"lone high", u"a\xd83e" u"b", "a" + r + "b"},
        {"lone low", u"a\xdd81", "a" + r},
        {"high at the end", u"\xd83e", r},
        {"reversed pair", u"\xdd81\xd83e", r + r},
        {"two highs then a low", u"\xd83e\xd83e\xdd81", r + "\xf0\x9f\xa6\x81"},
    };
    for (const Case& c : cases) EXPECT_EQ(QXJniStrings::utf16ToUtf8(c.utf16), c.utf8) << c.what;
}

TEST(JniStringsTest, JavaStringsAreCopiedThroughTheirUtf16Characters) {
    JNIEnv* env = zoo::platform::DesktopPlatform::jniEnvironment();
    // Nine bytes: three letters, the NUL, a space and a four-byte emoji. In UTF-16 that is 3 + 1 +
    // 1 + 2 = 7 units.
    const std::string text("nul\0 \xf0\x9f\xa6\x92", 9);
    jstring java = QXJniStrings::toJava(env, text);
    ASSERT_NE(java, nullptr);
    EXPECT_EQ(env->GetStringLength(java), 7) << "the emoji is two UTF-16 characters";
    EXPECT_EQ(QXJniStrings::fromJava(env, java), text);
    env->DeleteLocalRef(java);
    // A null string reads as empty, even when there is no environment to ask.
    EXPECT_EQ(QXJniStrings::fromJava(env, nullptr), "");
    EXPECT_EQ(QXJniStrings::fromJava(nullptr, nullptr), "");
}

} // namespace
