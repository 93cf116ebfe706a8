#include "options.h"

#include <getopt.h>
#include <gtest/gtest.h>

namespace quellory::convhost {
namespace {

Options Parsed(const std::vector<std::string>& args) {
    ParsedCommandLine parsed = ParseCommandLine(args);
    EXPECT_TRUE(parsed.options) << parsed.usageError;
    return parsed.options.value_or(Options{});
}

TEST(ParseCommandLine, ConversionWithEveryOption) {
    Options o = Parsed({"-f", "ZAVI", "--size=320x240", "--bitrate", "384000", "--audio-encoder", "APCM",
                        "--video-encoder=565", "--no-audio", "--raw-chroma", "-qy", "--plugins", "p", "--deinterlace=off",
                        "--video-track", "2", "--verbose", "in.mkv", "out.avi"});
    EXPECT_EQ(o.mode, Options::Mode::Convert);
    EXPECT_EQ(o.input, "in.mkv");
    EXPECT_EQ(o.output, "out.avi");
    EXPECT_EQ(o.format, "ZAVI");
    EXPECT_EQ(o.size, (FrameSize{320, 240}));
    EXPECT_EQ(o.bitRate, 384000);
    EXPECT_EQ(o.audioEncoder, "APCM");
    EXPECT_EQ(o.videoEncoder, "565");
    EXPECT_EQ(o.deinterlace, Deinterlace::Off);
    EXPECT_EQ(o.videoTrack, 2);
    EXPECT_TRUE(o.noAudio && o.rawChroma && o.quiet && o.overwrite && o.verbose && !o.noVideo);
    EXPECT_EQ(o.pluginDir, "p");
}

TEST(ParseCommandLine, ModesDefaultsAndConventions) {
    EXPECT_EQ(Parsed({"--list"}).mode, Options::Mode::List);
    EXPECT_EQ(Parsed({"--help", "x"}).mode, Options::Mode::Help);
    EXPECT_EQ(Parsed({"-V"}).mode, Options::Mode::Version);
    Options demo = Parsed({"--demo", "out/"});
    EXPECT_EQ(demo.mode, Options::Mode::Demo);
    EXPECT_EQ(demo.output, "out/");
    Options plain = Parsed({"a.mp4", "b.ac3"});
    EXPECT_EQ(plain.BitRate(), Options::kDefaultBitRate);
    EXPECT_FALSE(plain.format || plain.size || plain.fit || plain.bitRate || plain.deinterlace || plain.overwrite);
    // Options after the files, abbreviations, and a name that begins with
    // a dash after "--".
    Options late = Parsed({"a.mp4", "b.avi", "--fit", "320x240", "--over", "--audio-tr=2"});
    EXPECT_EQ(late.fit, (FrameSize{320, 240}));
    EXPECT_TRUE(late.overwrite);
    EXPECT_EQ(late.audioTrack, 2);
    EXPECT_EQ(Parsed({"--", "-in.mp4", "b.ac3"}).input, "-in.mp4");
}

TEST(ParseCommandLine, TakesTheFilesWhereverTheOptionsStand) {
    struct Case {
        std::vector<std::string> args;
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        {{"--size", "320x240", "in.mp4", "out.avi"}, "in.mp4", "out.avi"},
        {{"in.mp4", "--size", "320x240", "out.avi"}, "in.mp4", "out.avi"},
        {{"in.mp4", "out.avi", "--size", "320x240"}, "in.mp4", "out.avi"},
        {{"in.mp4", "out.avi", "--size=320x240"}, "in.mp4", "out.avi"},
        {{"in.mp4", "out.avi", "-f", "COPY"}, "in.mp4", "out.avi"},
        {{"in.mp4", "-fCOPY", "out.avi", "-qy"}, "in.mp4", "out.avi"},
        {{"old.avi", "new.avi", "-y"}, "old.avi", "new.avi"},
        {{"-y", "old.avi", "--bitrate", "96000", "new.avi", "--verbose"}, "old.avi", "new.avi"},
        {{"in.mp4", "--", "-out.avi"}, "in.mp4", "-out.avi"},
        {{"--size", "320x240", "--", "-in.mp4", "-out.avi"}, "-in.mp4", "-out.avi"},
    };
    for (const Case& c : cases) {
        ParsedCommandLine parsed = ParseCommandLine(c.args);
        ASSERT_TRUE(parsed.options) << parsed.usageError << " for " << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.options->input, c.input) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.options->output, c.output) << testing::PrintToString(c.args);
    }
    EXPECT_EQ(Parsed({"in.mp4", "out.avi", "-f", "COPY"}).format, "COPY");
    EXPECT_TRUE(Parsed({"old.avi", "new.avi", "-y"}).overwrite);
}

TEST(ParseCommandLine, DashAcIsChannelsWhereItIsAnOption) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> channels;
        std::optional<std::string> format;
        const char* plugins;
    };
    const Case cases[] = {
        {{"-ac", "2", "a", "b"}, 2, std::nullopt, ""},
        {{"a", "b", "-ac", "1"}, 1, std::nullopt, ""},
        {{"a", "--chan=6", "b"}, 6, std::nullopt, ""},
        {{"-f", "-ac", "a", "b"}, std::nullopt, "-ac", ""},
        {{"-qf", "-ac", "a", "b"}, std::nullopt, "-ac", ""},
        {{"--plug", "-ac", "a", "b"}, std::nullopt, std::nullopt, "-ac"},
        {{"--plugins=x", "-ac", "2", "a", "b"}, 2, std::nullopt, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Options o = Parsed(c.args);
        EXPECT_EQ(o.channels, c.channels);
        EXPECT_EQ(o.format, c.format);
        EXPECT_EQ(o.pluginDir, c.plugins);
        EXPECT_EQ(o.input, "a");
        EXPECT_EQ(o.output, "b");
    }
    // After "--" it is a file name.
    EXPECT_EQ(ParseCommandLine({"a", "--", "-ac"}).options->output, "-ac");
}

TEST(ParseCommandLine, TheBatchFormTakesEveryOperandAsAnInput) {
    Options o = Parsed({"--to", "avi", "a.mp4", "-j", "3", "b c.mkv", "-o", "out/", "--fit=320x240", "-qy",
                        "--plug", "p"});
    EXPECT_EQ(o.mode, Options::Mode::Batch);
    EXPECT_EQ(o.inputs, (std::vector<std::filesystem::path>{"a.mp4", "b c.mkv"}));
    EXPECT_EQ(o.outputExtension, ".avi");
    EXPECT_EQ(o.outputDir, "out/");
    EXPECT_EQ(o.jobs, 3);
    // What each job is given: every option but the batch's own, spelt out.
    EXPECT_EQ(o.perFileOptions, (std::vector<std::string>{"--fit=320x240", "--quiet", "--overwrite", "--plugins=p"}));
    // A job parses them as the batch did.
    std::vector<std::string> job = o.perFileOptions;
    job.insert(job.end(), {"--", "-a.mp4", "out/-a.avi"});
    Options one = Parsed(job);
    EXPECT_EQ(one.mode, Options::Mode::Convert);
    EXPECT_EQ(one.fit, o.fit);
    EXPECT_EQ(one.pluginDir, "p");
    EXPECT_TRUE(one.quiet && one.overwrite);
    EXPECT_EQ(one.input, "-a.mp4");

    EXPECT_EQ(Parsed({"--to=.AC3", "x", "--jobs=0"}).outputExtension, ".AC3");
    EXPECT_EQ(Parsed({"--to=.AC3", "x", "--jobs=0"}).jobs, 0);
    EXPECT_EQ(Parsed({"--to", "ac3", "-ac", "2", "x"}).perFileOptions, std::vector<std::string>{"--channels=2"});
}

TEST(ParseCommandLine, LeavesGetoptAsItWas) {
    optind = 5;
    opterr = 1;
    ParseCommandLine({"--frobnicate"});
    ParseCommandLine({"-qy", "a", "b"});
    EXPECT_EQ(optind, 5);
    EXPECT_EQ(opterr, 1);
    optind = 1;
}

TEST(ParseCommandLine, UsageErrorsNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{}, "an input and an output file are needed"},
        {{"a.mp4"}, "an input and an output file are needed"},
        {{"a", "b", "c"}, "unexpected argument 'c'"},
        {{"-q", "a", "b", "-y", "c"}, "unexpected argument 'c'"},
        {{"a", "--size", "2x2", "--", "--fit", "b"}, "unexpected argument 'b'"},
        {{"--frobnicate", "a", "b"}, "unknown or ambiguous option '--frobnicate'"},
        {{"--no-", "a", "b"}, "unknown or ambiguous option '--no-'"},
        {{"-x", "a", "b"}, "unknown option '-x'"},
        {{"a", "b", "--size", "320"}, "--size takes WIDTHxHEIGHT"},
        {{"a", "b", "--fit=0x240"}, "--fit takes a positive whole number"},
        {{"a", "b", "--size", "99999x2"}, "larger than 16384x16384"},
        {{"a", "b", "--size", "2x2", "--fit", "3x3"}, "--size and --fit cannot be combined"},
        {{"a", "b", "--bitrate", "-5"}, "--bitrate takes a positive whole number"},
        {{"a", "b", "--bitrate", "12k"}, "--bitrate takes a positive whole number"},
        {{"a", "b", "--audio-track", "0"}, "--audio-track takes a positive whole number"},
        {{"a", "b", "--deinterlace", "yes"}, "--deinterlace takes auto, on or off"},
        {{"a", "b", "-f"}, "-f needs a value"},
        {{"a", "b", "--size"}, "--size needs a value"},
        {{"a", "b", "-f", "TOOLONG"}, "one to four characters"},
        {{"a", "b", "--quiet=1"}, "--quiet takes no value"},
        {{"a", "b", "--no-audio", "--no-video"}, "leave nothing to convert"},
        {{"a", "b", "--no-audio", "--audio-track", "1"}, "--audio-track and --no-audio"},
        {{"a", "b", "--no-audio", "-ac", "1"}, "--channels and --no-audio"},
        {{"a", "b", "--channels", "0"}, "--channels takes a positive whole number"},
        {{"a", "b", "-ac"}, "--channels needs a value"},
        {{"--list", "--demo", "d"}, "cannot be combined"},
        {{"--demo", "d", "extra"}, "unexpected argument 'extra'"},
        {{"--to", "avi"}, "--to needs at least one input file"},
        {{"--to", "", "a"}, "--to takes a file extension"},
        {{"--to", "a/b", "a"}, "--to takes a file extension"},
        {{"--to", "avi", "-j", "-1", "a"}, "-j takes a whole number"},
        {{"a", "b", "-o", "out"}, "-o and -j belong to the batch form"},
        {{"a", "b", "-j", "2"}, "-o and -j belong to the batch form"},
        {{"--to", "avi", "--list"}, "--to and --list cannot be combined"},
        {{"--to", "avi", "-o", "", "a"}, "-o takes a folder"},
        {{"--probe"}, "--probe needs at least one file"},
        {{"--probe", "a", "--size", "2x2"}, "--size cannot be used with --probe"},
        {{"--probe", "a", "-y"}, "--overwrite cannot be used with --probe"},
        {{"--probe", "--to", "avi", "a"}, "--to and --probe cannot be combined"},
        {{"--still", "1", "a"}, "--still needs an input and an output .bmp file"},
        {{"--still", "1", "a", "b", "c"}, "unexpected argument 'c'"},
        {{"--still", "-1", "a", "b"}, "--still takes a time in seconds"},
        {{"--still", "1:30", "a", "b"}, "--still takes a time in seconds"},
        {{"--still", "nan", "a", "b"}, "--still takes a time in seconds"},
        {{"--still", "", "a", "b"}, "--still takes a time in seconds"},
        {{"--still", "1", "--no-video", "a", "b"}, "--no-video cannot be used with --still"},
        {{"--still", "1", "--probe", "a", "b"}, "--probe and --still cannot be combined"},
    };
    for (const Case& c : cases) {
        ParsedCommandLine parsed = ParseCommandLine(c.args);
        EXPECT_FALSE(parsed.options) << "accepted: " << testing::PrintToString(c.args);
        EXPECT_NE(parsed.usageError.find(c.message), std::string::npos)
            << parsed.usageError << " for " << testing::PrintToString(c.args);
    }
}

TEST(ParseCommandLine, ProbeAndStill) {
    Options probe = Parsed({"--probe", "a.mp4", "-q", "b c.mkv", "--", "-odd.avi"});
    EXPECT_EQ(probe.mode, Options::Mode::Probe);
    EXPECT_EQ(probe.inputs, (std::vector<std::filesystem::path>{"a.mp4", "b c.mkv", "-odd.avi"}));
    // Picture options go with the still as with a conversion.
    Options still = Parsed({"a.mp4", "--still=12.5", "--fit", "320x240", "--deinterlace", "on", "out.bmp", "-y"});
    EXPECT_EQ(still.mode, Options::Mode::Still);
    EXPECT_EQ(still.stillSeconds, 12.5);
    EXPECT_EQ(still.input, "a.mp4");
    EXPECT_EQ(still.output, "out.bmp");
    EXPECT_EQ(still.fit, (FrameSize{320, 240}));
    EXPECT_EQ(still.deinterlace, Deinterlace::On);
    EXPECT_TRUE(still.overwrite);
    EXPECT_EQ(Parsed({"--still", "0", "a", "b"}).stillSeconds, 0);
}

TEST(HelpText, EndsWithANewline) {
    std::string help = HelpText();
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.back(), '\n');
}

}  // namespace
}  // namespace quellory::convhost
