/*
 * Runs the plist reader and writer on in-memory text and checks the values, the log lines and the
 * round trip. Most inputs are bodies wrapped by the plist helper, which then go through
 * readPlistData; the round trip instead reads what writePlistText produced. The file test writes a
 * plist into a temporary directory and finds it through the shared FileUtils instance, whose
 * search paths it must put back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Plist.h"
#include "tests/engine/data/ValuePrinter.h"
#include "tests/support/TempDir.h"

namespace {

using ze::Value;
using ze::ValueMap;
using ze::ValueVector;

// The body goes in unescaped, so callers write entities such as &amp; themselves. The text added
// after it is 10 characters long, which the truncation case below counts on.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist SYSTEM \"PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

TEST(Plist, ReadsEveryElementType) {
    const std::string text = plist(R"(<dict>
    <key>name</key><string>  spaced &amp; &lt;escaped&gt; </string>
    <key>empty</key><string/>
    <key>count</key><integer> -12 </integer>
    <key>hex</key><integer>0x1F</integer>
    <key>wide</key><integer>5000000000</integer>
    <key>scale</key><real>0.25</real>
    <key>exp</key><real>-1.5e3</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>bytes</key><data>
        SGVs
        bG8A/w==
    </data>
    <key>when</key><date>2024-05-01T10:00:00Z</date>
    <key>list</key><array><integer>1</integer><dict/><array/></array>
    <key>inner</key><dict><key>x</key><real>1</real></dict>
    <!-- comments are skipped -->
</dict>)");
    Value root = ze::readPlistData(text, "types.plist");
    ASSERT_EQ(root.getType(), Value::Type::Map);
    const ValueMap& m = root.asValueMap();
    EXPECT_EQ(m.size(), 13u);
    // Entities are decoded, but the spaces around a string stay; the integer below loses its own.
    EXPECT_EQ(m.at("name"), Value("  spaced & <escaped> "));
    EXPECT_EQ(m.at("empty"), Value(""));
    EXPECT_EQ(m.at("count"), Value(-12));
    EXPECT_EQ(m.at("hex"), Value(31));
    // 5000000000 is above the int limit of 2147483647, so the integer element comes back as a
    // double.
    EXPECT_EQ(m.at("wide"), Value(5000000000.0));
    EXPECT_EQ(m.at("scale"), Value(0.25));
    EXPECT_EQ(m.at("exp"), Value(-1500.0));
    EXPECT_EQ(m.at("on"), Value(true));
    EXPECT_EQ(m.at("off"), Value(false));
    // The base64 is split over two indented lines, and that whitespace is ignored. It decodes to
    // seven bytes, the last two being 0x00 and 0xFF; without the explicit length the string would
    // end at the zero.
    EXPECT_EQ(m.at("bytes"), Value(std::string("Hello\0\xFF", 7)));
    EXPECT_EQ(m.at("when"), Value("2024-05-01T10:00:00Z"));
    EXPECT_EQ(m.at("list"), Value(ValueVector{Value(1), Value(ValueMap{}), Value(ValueVector{})}));
    EXPECT_EQ(m.at("inner").asValueMap().at("x").asFloat(), 1.0f);

    Value array = ze::readPlistData(plist("<array><string>a</string><true/></array>"));
    EXPECT_EQ(array, Value(ValueVector{Value("a"), Value(true)}));
}

TEST(Plist, MalformedDocumentsAnswerNoneWithOneLogLine) {
    // The truncated case drops 16 characters: the 10 of the helper's ending and 6 of the 7 in
    // </dict>, so the text stops right after a lone "<".
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    } cases[] = {
        {"empty", "", "empty document"},
        {"binary header", std::string("bplist00\xD1\x01\x02", 11), "binary"},
        {"truncated XML", [] {
             std::string t = plist("<dict><key>a</key><string>x</string></dict>");
             return t.substr(0, t.size() - 16);   // cut inside the closing </dict>
         }(),
         "malformed XML"},
        {"not XML", "hello", "malformed XML"},
        {"root is not plist", "<dict><key>a</key><true/></dict>", "not <plist>"},
        {"plist holds a string", plist("<string>x</string>"), "one dict or array"},
        {"plist holds two roots", plist("<dict/><dict/>"), "one dict or array"},
        {"empty plist", plist(""), "one dict or array"},
        {"key without value", plist("<dict><key>a</key></dict>"), "key without a value"},
        {"two keys in a row", plist("<dict><key>a</key><key>b</key><true/></dict>"), "key without a value"},
        {"value without key", plist("<dict><true/></dict>"), "without a key"},
        {"unknown element", plist("<array><uid>1</uid></array>"), "unknown element <uid>"},
        {"bad integer", plist("<array><integer>12a</integer></array>"), "bad integer"},
        {"empty integer", plist("<array><integer/></array>"), "bad integer"},
        {"bad real", plist("<array><real>1,5</real></array>"), "bad real"},
        {"bad base64", plist("<array><data>SGV*bG8=</data></array>"), "bad base64"},
        {"deep error", plist("<dict><key>a</key><array><dict><key>b</key><integer>x</integer></dict></array></dict>"),
         "bad integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Capturing starts anew for each case, before the read, so the count below belongs to one
        // document alone.
        ze::LogCapture log;
        Value v = ze::readPlistData(c.text, "bad.plist");
        EXPECT_TRUE(v.isNull());
        // An ASSERT, because the messages below index the first line, which must exist.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("bad.plist")) << log.lines()[0];
        EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0];
    }
}

TEST(Plist, WrittenTextReadsBackToTheSameValue) {
    ValueMap m;
    // An XML parser turns a raw CR LF into a single LF, so the carriage return survives only if
    // the writer encodes it.
    m["text"] = Value(" a < b && c > d\r\n\ttabbed ");
    m["unicode"] = Value("\xC3\xA9l\xC3\xA9phant \xF0\x9F\x90\x98");
    // XML 1.0 cannot hold bytes 0x07 and 0x00 even as character references, so this text needs
    // another form in the file. The length 14 keeps what follows the zero.
    m["control"] = Value(std::string("bell\x07 nul\0 end", 14));
    // 0xC3 opens a two-byte UTF-8 sequence, but "(" cannot continue it.
    m["invalid utf8"] = Value("\xC3(\xFF");
    m["blank"] = Value("   ");
    m["empty"] = Value("");
    m["  "] = Value("\n");
    // The smallest int, written as a subtraction because 2147483648 does not fit an int literal.
    m["int"] = Value(-2147483647 - 1);
    m["double"] = Value(0.1);
    // Far below the range of a float, so passing through one would give zero.
    m["tiny"] = Value(-2.5e-300);
    m["flag"] = Value(true);
    m["nested"] = Value(ValueVector{Value(ValueMap{{"k", Value(false)}}), Value(ValueVector{}), Value(ValueMap{})});
    m["Key & <odd>"] = Value(1);
    const Value original(m);

    const std::string text = ze::writePlistText(original);
    EXPECT_EQ(ze::readPlistData(text), original) << text;

    // Floats come back as doubles of the same float value.
    Value f = ze::readPlistData(ze::writePlistText(Value(ValueVector{Value(0.1f)})));
    EXPECT_EQ(f.asValueVector().at(0).asFloat(), 0.1f);

    // None is written as an empty string; a key XML cannot carry is left out.
    ze::LogCapture log;
    Value odd = ze::readPlistData(
        ze::writePlistText(Value(ValueMap{{"none", Value()}, {std::string("bad\x01key"), Value(1)}})));
    EXPECT_EQ(odd, Value(ValueMap{{"none", Value("")}}));
    // The capture spans both writing and reading, so the dropped key accounts for the single line
    // and None is written silently.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Plist, ReadFileThroughSearchPaths) {
    zt::TempDir dir;
    dir.write("particles/fire.plist", plist("<dict><key>maxParticles</key><integer>50</integer></dict>"));
    auto* fu = ze::FileUtils::getInstance();
    fu->setSearchPaths({dir.path()});
    const ValueMap& m = ze::readPlistFile("particles/fire.plist").asValueMap();
    EXPECT_EQ(ze::valueForKey(m, "maxParticles").asInt(), 50);
    EXPECT_TRUE(ze::readPlistFile("particles/none.plist").isNull());
    // The instance outlives this test, and later tests would otherwise search the temporary
    // directory. The checks above are EXPECTs, so a failed one still gets here.
    fu->reset();
}

} // namespace
