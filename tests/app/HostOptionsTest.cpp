/*
 * Checks the command line parser: good arguments fill a HostOptions, and bad ones make
 * parseOptions return false and put the reason in its error string. The argument list holds the
 * options alone, without the program's name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/host/HostOptions.h"

namespace {

using zoo::host::HostOptions;

TEST(HostOptions, ReadsEveryOption) {
    HostOptions o;
    std::string error;
    // All options go in at once except --frames, which may not stand beside --seconds.
    ASSERT_TRUE(zoo::host::parseOptions({"--resources", "res", "--data-dir", "data", "--size", "2048x1536",
                                         "--headless", "--seconds", "2.5", "--script", "s.txt", "--record", "r.txt",
                                         "--shots", "out", "--log", "log.txt", "--dump-settings", "--seed", "42",
                                         "--demo", "--scenes"},
                                        o, error))
        << error;
    EXPECT_EQ(o.resources, "res");
    EXPECT_EQ(o.dataDir, "data");
    EXPECT_EQ(o.width, 2048);
    EXPECT_EQ(o.height, 1536);
    EXPECT_TRUE(o.headless);
    // Frames start 16667 microseconds apart: frame 149 at 2.483383 s still counts, frame 150 at
    // 2.500050 s does not, which leaves 0 to 149.
    EXPECT_EQ(o.frames, 150);  // every frame whose virtual time is below 2.5 s
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.record, "r.txt");
    EXPECT_EQ(o.shots, "out");
    EXPECT_EQ(o.log, "log.txt");
    EXPECT_TRUE(o.dumpSettings);
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.demo);
    EXPECT_TRUE(o.listScenes);

    // A fresh object, so that the flags not given here show their defaults and not what the first
    // parse set.
    HostOptions f;
    ASSERT_TRUE(zoo::host::parseOptions({"--frames", "7"}, f, error));
    EXPECT_EQ(f.frames, 7);
    EXPECT_FALSE(f.demo);  // the game by default
    EXPECT_FALSE(f.listScenes);
    EXPECT_EQ(zoo::host::framesForSeconds(1.0), 60);
    EXPECT_EQ(zoo::host::framesForSeconds(0), 0);
}

TEST(HostOptions, BadCommandLinesSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each row breaks one rule, some just past the edge: 4294967296 is 2^32, one more than a
    // 32-bit seed can hold.
    const std::vector<Case> cases = {
        {{"--size", "1363"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "0x768"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "-5x768"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "99999x768"}, "--size needs WIDTHxHEIGHT"},
        {{"--frames", "1.5"}, "--frames needs a whole number"},
        {{"--frames", "-3"}, "--frames needs a whole number"},
        {{"--seconds", "soon"}, "--seconds needs a number"},
        {{"--seconds", "-1"}, "--seconds needs a number"},
        {{"--frames", "5", "--seconds", "1"}, "not both"},
        {{"--seed", "4294967296"}, "--seed needs a whole number"},
        {{"--script"}, "--script needs a value"},
        {{"--log", ""}, "--log needs a non-empty value"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
    };
    for (const Case& c : cases) {
        HostOptions o;
        std::string error;
        EXPECT_FALSE(zoo::host::parseOptions(c.args, o, error)) << c.args[0];
        // Looks for the message anywhere in the error, so the parser may put more text around it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.args[0] << " -> " << error;
    }
}

} // namespace
