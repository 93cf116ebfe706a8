#include "launch_arguments.h"

#include <gtest/gtest.h>

namespace quellory::heron {
namespace {

TEST(LaunchArguments, KindFolderAndFiles) {
    struct Case {
        std::vector<std::string> args;
        std::optional<OutputKind> kind;
        std::optional<std::filesystem::path> dir;
        std::vector<std::filesystem::path> files;
    };
    const Case cases[] = {
        {{}, {}, {}, {}},
        {{"a.mp4", "b c.mkv"}, {}, {}, {"a.mp4", "b c.mkv"}},
        {{"--to", "ac3", "a.mp4"}, OutputKind::Ac3, {}, {"a.mp4"}},
        {{"a.mp4", "--to=VOB", "-o", "out"}, OutputKind::Copy, "out", {"a.mp4"}},
        {{"-oout", "--output-dir=o2", "x"}, {}, "o2", {"x"}},
        {{"--", "--to", "-o"}, {}, {}, {"--to", "-o"}},
    };
    for (const Case& c : cases) {
        LaunchArguments parsed = ParseLaunchArguments(c.args);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.outputDir, c.dir);
        EXPECT_EQ(parsed.files, c.files);
    }
}

TEST(LaunchArguments, UsageErrors) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--to", "mp4"}, {"--to"}, {"-o"}, {"--bogus"}, {"-o", ""}}) {
        LaunchArguments parsed = ParseLaunchArguments(args);
        EXPECT_NE(parsed.error, "") << args[0];
        EXPECT_TRUE(parsed.files.empty());
    }
    EXPECT_TRUE(ParseLaunchArguments({"--help"}).help);
}

}  // namespace
}  // namespace quellory::heron
