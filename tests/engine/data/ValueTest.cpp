/*
 * Pins down how a value converts between types, survives a trip through text, and behaves when
 * copied, moved and compared. A table drives the conversions: what cannot be read as a number
 * gives 0, and reals are truncated and clamped to the range of int. The other tests build small
 * values and trees directly, and failures print them as property-list text through the included
 * printer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/data/Value.h"
#include "tests/engine/data/ValuePrinter.h"

namespace {

using ze::Value;

struct Conversion {
    const char* what;
    Value value;
    int i;
    double d;
    bool b;
    const char* s;
};

TEST(Value, ConversionsBetweenTypes) {
    // Truth is judged on the value itself, not on its int form: 0.25 is true although it truncates
    // to 0, and NaN is true although it gives 0. Text is true if it reads as a nonzero number or
    // is the word "true", so "0.0" and "abc" are both false.
    const Conversion cases[] = {
        {"none", Value(), 0, 0.0, false, ""},
        {"true", Value(true), 1, 1.0, true, "true"},
        {"false", Value(false), 0, 0.0, false, "false"},
        {"int", Value(-42), -42, -42.0, true, "-42"},
        {"zero int", Value(0), 0, 0.0, false, "0"},
        {"float truncates", Value(2.75f), 2, 2.75, true, "2.75"},
        {"negative double truncates toward zero", Value(-3.7), -3, -3.7, true, "-3.7"},
        {"small double is still true", Value(0.25), 0, 0.25, true, "0.25"},
        {"huge double clamps", Value(1e12), INT_MAX, 1e12, true, "1e+12"},
        {"NaN gives zero", Value(std::nan("")), 0, std::nan(""), true, "nan"},
        {"integral text", Value("12"), 12, 12.0, true, "12"},
        {"real text truncates", Value("-3.7"), -3, -3.7, true, "-3.7"},
        {"exponent text", Value("1e3"), 1000, 1000.0, true, "1e3"},
        {"blanks and plus", Value("  +7"), 7, 7.0, true, "  +7"},
        {"trailing text ignored", Value("5px"), 5, 5.0, true, "5px"},
        {"text true", Value("true"), 0, 0.0, true, "true"},
        {"text false", Value("false"), 0, 0.0, false, "false"},
        {"text zero", Value("0.0"), 0, 0.0, false, "0.0"},
        {"not a number", Value("abc"), 0, 0.0, false, "abc"},
        {"words like inf are not numbers", Value("inf"), 0, 0.0, false, "inf"},
        {"hex is not read", Value("0x10"), 0, 0.0, false, "0x10"},
        {"long integral text clamps", Value("99999999999"), INT_MAX, 99999999999.0, true, "99999999999"},
        {"empty text", Value(""), 0, 0.0, false, ""},
        {"vector", Value(ze::ValueVector{Value(1)}), 0, 0.0, false, ""},
        {"map", Value(ze::ValueMap{{"a", Value(1)}}), 0, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.asInt(), c.i);
        // NaN is unequal even to itself, so an equality check would fail on the right answer.
        if (std::isnan(c.d)) EXPECT_TRUE(std::isnan(c.value.asDouble()));
        else EXPECT_DOUBLE_EQ(c.value.asDouble(), c.d);
        EXPECT_EQ(c.value.asBool(), c.b);
        EXPECT_EQ(c.value.asString(), c.s);
    }
}

TEST(Value, NumberTextReadsBackExactly) {
    for (float f : {0.1f, 1.0f / 3.0f, 123456.78f, -1e-7f, 3.4e38f}) {
        Value text(Value(f).asString());
        EXPECT_EQ(text.asFloat(), f) << Value(f).asString();
    }
    // The last entry is the largest finite double; text rounded upward even slightly would read
    // back as infinity.
    for (double d : {0.1, 1.0 / 3.0, -2.5e-300, 1.7976931348623157e308}) {
        Value text(Value(d).asString());
        EXPECT_EQ(text.asDouble(), d) << Value(d).asString();
    }
    // The lowest int has no positive counterpart, so writing or reading it by way of its absolute
    // value would overflow.
    EXPECT_EQ(Value(INT_MIN).asString(), "-2147483648");
    EXPECT_EQ(Value(std::to_string(INT_MIN)).asInt(), INT_MIN);
}

TEST(Value, ContainersCopyMoveAndCompare) {
    ze::ValueMap inner{{"x", Value(1.5)}, {"name", Value("bird")}};
    Value tree(ze::ValueVector{Value(inner), Value(true), Value()});
    Value copy = tree;
    EXPECT_EQ(copy, tree);
    EXPECT_EQ(copy.asValueVector()[0].asValueMap().at("name").asString(), "bird");

    // The moved-from value is required to be null, which is more than the language promises for
    // moved objects in general.
    Value moved = std::move(copy);
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(moved, tree);

    // Assigning a value its own element must not read freed memory.
    moved = moved.asValueVector()[0];
    EXPECT_EQ(moved, Value(inner));
    EXPECT_NE(moved, tree);

    // Keys are ordered; lookups of missing keys answer none.
    EXPECT_EQ(moved.asValueMap().begin()->first, "name");
    EXPECT_TRUE(ze::valueForKey(moved.asValueMap(), "missing").isNull());
    EXPECT_EQ(ze::valueForKey(moved.asValueMap(), "x").asFloat(), 1.5f);

    // Wrong-type container access answers an empty container; a temporary's
    // container is moved out.
    EXPECT_TRUE(Value(3).asValueMap().empty());
    EXPECT_TRUE(Value("a").asValueVector().empty());
    // The temporary value dies at the end of this statement. The reference stays usable because
    // the map is handed out as an object of its own, whose life the const reference extends.
    const ze::ValueMap& taken = Value(inner).asValueMap();
    EXPECT_EQ(taken.size(), 2u);

    // Same number, different type: not equal.
    EXPECT_NE(Value(1), Value(1.0));
}

} // namespace
