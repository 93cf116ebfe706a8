#include "options.h"

#include <gtest/gtest.h>

#include "errors.h"

namespace quellory::convhost {
namespace {

TEST(ParseOptions, ConversionWithEveryOption) {
    Options o = ParseOptions({"-f", "ZAVI", "--size=320x240", "--bitrate", "384000", "--audio-encoder", "APCM",
                              "--video-encoder=565", "--no-audio", "--raw-chroma", "-q", "-y", "--plugins", "p",
                              "in.mkv", "out.avi"});
    EXPECT_EQ(o.mode, Options::Mode::Convert);
    EXPECT_EQ(o.input, "in.mkv");
    EXPECT_EQ(o.output, "out.avi");
    EXPECT_EQ(o.format, "ZAVI");
    ASSERT_TRUE(o.size);
    EXPECT_EQ(o.size->width, 320);
    EXPECT_EQ(o.size->height, 240);
    EXPECT_EQ(o.bitRate, 384000);
    EXPECT_EQ(o.audioEncoder, "APCM");
    EXPECT_EQ(o.videoEncoder, "565");
    EXPECT_TRUE(o.noAudio && o.rawChroma && o.quiet && o.overwrite && !o.noVideo);
    EXPECT_EQ(o.pluginDir, "p");
}

TEST(ParseOptions, ModesAndDefaults) {
    EXPECT_EQ(ParseOptions({"--list"}).mode, Options::Mode::List);
    EXPECT_EQ(ParseOptions({"--help", "x"}).mode, Options::Mode::Help);
    Options demo = ParseOptions({"--demo", "out/"});
    EXPECT_EQ(demo.mode, Options::Mode::Demo);
    EXPECT_EQ(demo.output, "out/");
    Options plain = ParseOptions({"a.mp4", "b.ac3"});
    EXPECT_EQ(plain.bitRate, 192000);
    EXPECT_FALSE(plain.format || plain.size || plain.overwrite);
    // A name that begins with a dash, after "--".
    EXPECT_EQ(ParseOptions({"--", "-in.mp4", "b.ac3"}).input, "-in.mp4");
}

TEST(ParseOptions, UsageErrorsNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{}, "an input and an output file are needed"},
        {{"a.mp4"}, "an input and an output file are needed"},
        {{"a", "b", "c"}, "unexpected argument 'c'"},
        {{"--frobnicate", "a", "b"}, "unknown option '--frobnicate'"},
        {{"a", "b", "--size", "320"}, "--size takes WIDTHxHEIGHT"},
        {{"a", "b", "--size", "0x240"}, "--size takes a positive whole number"},
        {{"a", "b", "--size", "99999x2"}, "larger than 16384x16384"},
        {{"a", "b", "--bitrate", "-5"}, "--bitrate takes a positive whole number"},
        {{"a", "b", "--bitrate", "12k"}, "--bitrate takes a positive whole number"},
        {{"a", "b", "-f"}, "-f needs a value"},
        {{"a", "b", "-f", "TOOLONG"}, "one to four characters"},
        {{"a", "b", "-q=1"}, "unknown option '-q=1'"},
        {{"a", "b", "--quiet=1"}, "--quiet takes no value"},
        {{"a", "b", "--no-audio", "--no-video"}, "leave nothing to convert"},
        {{"--list", "--demo", "d"}, "cannot be combined"},
        {{"--demo", "d", "extra"}, "unexpected argument 'extra'"},
    };
    for (const Case& c : cases) {
        try {
            ParseOptions(c.args);
            ADD_FAILURE() << "accepted: " << testing::PrintToString(c.args);
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << error.what() << " for " << testing::PrintToString(c.args);
        }
    }
}

}  // namespace
}  // namespace quellory::convhost
