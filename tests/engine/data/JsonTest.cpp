#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Json.h"
#include "tests/support/TempDir.h"

namespace {

using ze::JsonDocument;
using ze::JsonType;
using ze::JsonValue;

std::unique_ptr<JsonDocument> parseOk(const std::string& text) {
    auto doc = JsonDocument::parse(text);
    EXPECT_TRUE(doc) << text;
    return doc;
}

TEST(Json, LookupIgnoresCaseAndAnswersTheFirstMatch) {
    auto doc = parseOk(R"({"Name":"first","name":"second","NAME":3,"tag":7,"TAG":8,"x":{"Y":1}})");
    JsonValue root = doc->root();
    struct Case {
        const char* key;
        const char* string;
        int number;
    } cases[] = {
        {"name", "first", -1},   // the first match is a string, even for getInt
        {"NAME", "first", -1},
        {"nAmE", "first", -1},
        {"tag", nullptr, 7},
        {"Tag", nullptr, 7},
        {"ta", nullptr, -1},     // no prefix matches
        {"tags", nullptr, -1},
        {"", nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const char* s = root.getString(c.key, nullptr);
        if (c.string) EXPECT_STREQ(s, c.string);
        else EXPECT_EQ(s, nullptr);
        EXPECT_EQ(root.getInt(c.key, -1), c.number);
    }
    EXPECT_EQ(root.member("X").getInt("y", 0), 1);
    EXPECT_FALSE(root.member("missing").member("deeper").valid());
    EXPECT_EQ(root.member("missing").getInt("y", 5), 5);
}

// The lookup rule spelled out: the first member, in document order, whose
// name has the key's length and equals it without regard to ASCII case.
JsonValue firstMatch(const JsonValue& object, const std::string& key) {
    for (int i = 0; i < object.size(); ++i) {
        const std::string name = object.nameAt(i);
        if (name.size() != key.size()) continue;
        bool same = true;
        for (size_t k = 0; k < key.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(name[k])) ==
                   std::tolower(static_cast<unsigned char>(key[k]));
        if (same) return object.at(i);
    }
    return {};
}

// Objects of many members, as scene documents' nodes have, with names that
// differ only in case, share their lengths, their beginnings or their ends,
// bytes that differ from letters only in the high bit, and names longer than
// thirty characters; once as they are, once with so many
// more members after them that they are searched without an index.
TEST(Json, LookupInObjectsOfManyMembersAnswersTheFirstMatch) {
    const std::string longName(40, 'q');
    const std::vector<std::string> names = {
        "Position", "Scale", "position", "ScaleX", "ScaleY", "SCALEX", "Rotation", "RotationSkewX",
        "RotationSkewY", "rotationskewx", "Tag", "tag", "TAG", "A", "a", "", "Name", "nAME",
        longName, longName + "r", "Q" + longName.substr(1), longName + "R", "x\xC3\xA9", "X\xC3\x89", "@", "`",
        "[", "{", "Z", "z", "CColor", "Alpha",
        // Bytes past 0x7f whose low seven bits are letters, beside the letters.
        "\xC1" "b", "\xE1" "B", "aB", "\xDA", "RotationSkew\xD8", "ROTATIONSKEW\xF8"};
    std::vector<std::string> keys = names;
    for (const std::string& n : names) {
        std::string upper = n, lower = n;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        keys.push_back(upper);
        keys.push_back(lower);
        if (!n.empty()) keys.push_back(n.substr(0, n.size() - 1));
        keys.push_back(n + "s");
    }
    keys.insert(keys.end(), {"absent", "ROTATIONSKEWY", "scaley", "x\xC3\xA9", "X\xC3\xA9", "\xC3\xA9", "pad7"});
    for (int padding : {0, 100}) {
        SCOPED_TRACE(padding);
        std::string text = "{";
        for (size_t i = 0; i < names.size(); ++i) text += (i ? ",\"" : "\"") + names[i] + "\":" + std::to_string(i);
        for (int i = 0; i < padding; ++i) text += ",\"pad" + std::to_string(i) + "\":0";
        auto doc = parseOk(text + "}");
        JsonValue root = doc->root();
        ASSERT_EQ(root.size(), static_cast<int>(names.size()) + padding);
        for (int pass = 0; pass < 2; ++pass)   // the second pass finds an index made
            for (const std::string& key : keys) {
                SCOPED_TRACE(key);
                EXPECT_EQ(root.member(key), firstMatch(root, key));
            }
        EXPECT_EQ(root.getInt("scalex", -1), 3);
        EXPECT_EQ(root.getInt("TAG", -1), 10);
        EXPECT_EQ(root.getInt("", -1), 15);
        EXPECT_EQ(root.getInt("z", -1), 28);
        EXPECT_FALSE(root.member(std::string(41, 'Q') + "x").valid());
    }
}

// Lookups alternate between more large objects than a thread keeps indexes
// for, and a document freed and parsed again in the same memory answers its
// own members.
TEST(Json, LookupStaysRightAcrossObjectsAndDocuments) {
    auto objectText = [](int tag, bool flipCase) {
        std::string text = "{";
        for (int i = 0; i < 12; ++i) {
            std::string name = "member" + std::to_string(i);
            if (flipCase) name[0] = 'M';
            text += (i ? ",\"" : "\"") + name + "\":" + std::to_string(tag * 100 + i);
        }
        return text + "}";
    };
    std::string text = "[";
    for (int k = 0; k < 9; ++k) text += (k ? "," : "") + objectText(k, k % 2 == 1);
    text += "]";
    auto doc = parseOk(text);
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 12; ++i)
            for (int k = 0; k < 9; ++k) {
                const std::string key = (round == 1 ? "MEMBER" : "member") + std::to_string(i);
                EXPECT_EQ(doc->root().at(k).getInt(key.c_str(), -1), k * 100 + i) << key << " of object " << k;
            }

    // Each document puts names of other lengths at the places of the last one's.
    for (int generation = 0; generation < 20; ++generation) {
        auto nameOf = [generation](int i) {
            return std::string(1 + (i + generation) % 12, static_cast<char>('a' + i));
        };
        std::string shifted = "{";
        for (int i = 0; i < 12; ++i) shifted += (i ? ",\"" : "\"") + nameOf(i) + "\":" + std::to_string(i);
        auto again = parseOk(shifted + "}");
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(again->root().getInt(nameOf(i).c_str(), -1), i)
                << "generation " << generation << " key " << nameOf(i);
    }
}

TEST(Json, TypedGettersAnswerTheDefaultForOtherTypes) {
    auto doc = parseOk(R"({"s":"text","n":"12","i":42,"neg":-3.9,"r":2.5,"big":1e20,"u":4294967296,
                          "t":true,"f":false,"z":null,"a":[1],"o":{"k":1}})");
    JsonValue root = doc->root();
    struct Case {
        const char* key;
        JsonType type;
        const char* string;   // getString with default "def"
        int integer;          // getInt with default -1
        float real;           // getFloat with default -1
        bool flag;            // getBool with default true
    } cases[] = {
        {"s", JsonType::String, "text", -1, -1.0f, false},
        {"n", JsonType::String, "12", -1, -1.0f, false},   // numeric text is not a number
        {"i", JsonType::Number, "def", 42, 42.0f, false},
        {"neg", JsonType::Number, "def", -3, -3.9f, false},
        {"r", JsonType::Number, "def", 2, 2.5f, false},
        {"big", JsonType::Number, "def", INT_MAX, 1e20f, false},
        {"u", JsonType::Number, "def", INT_MAX, 4294967296.0f, false},
        {"t", JsonType::True, "def", -1, -1.0f, true},
        {"f", JsonType::False, "def", -1, -1.0f, false},
        {"z", JsonType::Null, "def", -1, -1.0f, false},
        {"a", JsonType::Array, "def", -1, -1.0f, false},
        {"o", JsonType::Object, "def", -1, -1.0f, false},
        {"absent", JsonType::Null, "def", -1, -1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(root.member(c.key).type(), c.type);
        EXPECT_STREQ(root.getString(c.key, "def"), c.string);
        EXPECT_EQ(root.getInt(c.key, -1), c.integer);
        EXPECT_FLOAT_EQ(root.getFloat(c.key, -1.0f), c.real);
        EXPECT_EQ(root.getBool(c.key, true), c.flag);
        EXPECT_EQ(root.isTrue(c.key), c.type == JsonType::True);
    }
    EXPECT_TRUE(root.member("z").valid());       // a JSON null is a value
    EXPECT_FALSE(root.member("absent").valid());
}

TEST(Json, ChildrenInDocumentOrderWithDuplicates) {
    auto doc = parseOk(R"({"b":1,"a":2,"b":3,"list":[10,"x",[],{}]})");
    JsonValue root = doc->root();
    ASSERT_EQ(root.size(), 4);
    const char* names[] = {"b", "a", "b", "list"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(root.nameAt(i), names[i]);
        EXPECT_EQ(root.at(i).asInt(), i + 1);
    }
    EXPECT_STREQ(root.nameAt(3), "list");
    EXPECT_FALSE(root.at(4).valid());
    EXPECT_FALSE(root.at(-1).valid());
    EXPECT_EQ(root.nameAt(4), nullptr);

    JsonValue list = root.member("list");
    EXPECT_EQ(list, root.at(3));
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.at(0).asInt(), 10);
    EXPECT_STREQ(list.at(1).asString(), "x");
    EXPECT_EQ(list.at(2).type(), JsonType::Array);
    EXPECT_EQ(list.at(2).size(), 0);
    EXPECT_EQ(list.at(3).type(), JsonType::Object);
    EXPECT_FALSE(list.at(4).valid());
    EXPECT_EQ(list.nameAt(0), nullptr);
    EXPECT_FALSE(list.member("0").valid());
    EXPECT_EQ(list.at(1).size(), 0);   // scalars have no children
    // Prefetching reads nothing: any handle takes it, the tree stays as it is.
    for (JsonValue v : {root, list, list.at(0), list.at(2), list.at(3), list.at(4)}) v.prefetch();
    EXPECT_EQ(list.at(0).asInt(), 10);
}

TEST(Json, MalformedTextAnswersNullWithOffsetAndMessage) {
    struct Case {
        const char* what;
        std::string text;
        size_t offset;
    } cases[] = {
        {"empty", "", 0},
        {"blank", "  \n", 3},
        {"trailing comma", R"({"a":1,})", 7},
        {"missing colon", R"({"a" 1})", 5},
        {"unclosed array", "[1,2", 4},
        {"text after the root", R"({"a":1} x)", 8},
        {"truncated after a byte-order mark", "\xEF\xBB\xBF{\"a\":", 8},
        {"NUL inside", std::string("{\"a\":1}\0{", 9), 7},
        {"bare word", "nope", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ze::LogCapture log;
        ze::JsonError error;
        auto doc = JsonDocument::parse(c.text, &error, "fixture.json");
        EXPECT_FALSE(doc);
        EXPECT_EQ(error.offset, c.offset);
        EXPECT_FALSE(error.message.empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("fixture.json")) << log.lines()[0];
        EXPECT_TRUE(log.contains("offset " + std::to_string(c.offset))) << log.lines()[0];
    }
}

TEST(Json, ByteOrderMarkAndDeepNesting) {
    auto bom = parseOk("\xEF\xBB\xBF{\"k\":\"v\"}");
    EXPECT_STREQ(bom->root().getString("k"), "v");

    // Nesting far deeper than a call stack could take parses and frees.
    const int depth = 200000;
    auto deep = parseOk(std::string(depth, '[') + std::string(depth, ']'));
    EXPECT_EQ(deep->root().size(), 1);
    ze::LogCapture log;
    EXPECT_FALSE(JsonDocument::parse(std::string(depth, '[')));
}

TEST(Json, ParseFileThroughSearchPaths) {
    zt::TempDir dir;
    dir.write("game/json/p041_main.json", R"({"nodeTree":{"children":[{"name":"bird"}]}})");
    auto* fu = ze::FileUtils::getInstance();
    fu->setSearchPaths({dir.path()});
    auto doc = JsonDocument::parseFile("game/json/p041_main.json");
    ASSERT_TRUE(doc);
    EXPECT_STREQ(doc->root().member("nodetree").member("children").at(0).getString("NAME"), "bird");

    ze::LogCapture log;
    ze::JsonError error;
    EXPECT_FALSE(JsonDocument::parseFile("game/json/p999_none.json", &error));
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(log.lines().size(), 1u);
    fu->reset();
}

} // namespace
