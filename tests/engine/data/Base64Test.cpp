#include "engine/data/Base64.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    bool ok;
    const char* bytes;   // what is decoded when ok
};

TEST(Base64, DecodesGroupsAndPaddingAndRefusesStrayInput) {
    const Case cases[] = {
        {"", true, ""},
        {"SGVsbG8=", true, "Hello"},
        {"SGVs\n bG8h\r\n", true, "Hello!"},   // blanks anywhere
        {"SGk", true, "Hi"},                   // padding may be left out
        {"SGVsbG8=\n", true, "Hello"},
        {"SGV*bG8=", false, ""},               // a stray character
        {"SGk=SGk=", false, ""},               // digits after the padding
        {"SGVsb", false, ""},                  // one digit of a group
        {"SGk===", false, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(ze::decodeBase64(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
    std::string out = "left over";
    EXPECT_TRUE(ze::decodeBase64(static_cast<const char*>(nullptr), out));
    EXPECT_TRUE(out.empty());
}

} // namespace
