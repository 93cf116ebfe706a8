#include "conversion_options.h"

#include <gtest/gtest.h>

namespace quellory::heron {
namespace {

using Args = std::vector<std::string>;

struct OptionsCase {
    const char* name;
    ConversionOptions options;
    std::optional<int> track;
    Args expected;
};

ConversionOptions Avi(ScreenSize screen, ScreenFill fill = ScreenFill::Fit) {
    ConversionOptions options;
    options.screen = screen;
    options.fill = fill;
    return options;
}
ConversionOptions Ac3(int rate, Channels channels) {
    ConversionOptions options;
    options.kind = OutputKind::Ac3;
    options.bitRate = rate;
    options.channels = channels;
    return options;
}

TEST(ConvhostOptions, EachChoiceIsOneOption) {
    ConversionOptions custom = Avi(ScreenSize::Custom, ScreenFill::Stretch);
    custom.customWidth = 176;
    custom.customHeight = 144;
    ConversionOptions copy;
    copy.kind = OutputKind::Copy;
    copy.replaceExisting = true;
    ConversionOptions replacing = Avi(ScreenSize::Keep);
    replacing.replaceExisting = true;
    const OptionsCase cases[] = {
        {"avi keeps its size", Avi(ScreenSize::Keep), {}, {}},
        {"avi fitted", Avi(ScreenSize::Qvga), {}, {"--fit", "320x240"}},
        {"avi 400x240", Avi(ScreenSize::Wqvga400), {}, {"--fit", "400x240"}},
        {"avi 480x272 stretched", Avi(ScreenSize::Wqvga480, ScreenFill::Stretch), {}, {"--size", "480x272"}},
        {"avi vga", Avi(ScreenSize::Vga), {}, {"--fit", "640x480"}},
        {"avi custom stretched", custom, {}, {"--size", "176x144"}},
        {"avi second track, replacing", replacing, 2, {"--audio-track", "2", "-y"}},
        {"ac3 keeps channels", Ac3(192000, Channels::Keep), {}, {"--bitrate", "192000"}},
        {"ac3 stereo", Ac3(384000, Channels::Stereo), {}, {"--bitrate", "384000", "--channels", "2"}},
        {"ac3 mono, track 3", Ac3(96000, Channels::Mono), 3, {"--bitrate", "96000", "--channels", "1", "--audio-track", "3"}},
        // The copy takes no sound option: a chosen track is not passed on.
        {"copy", copy, 2, {"-y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ConvhostOptions(c.options, c.track), c.expected) << c.name;
}

TEST(ConvhostArguments, FilesFollowTheOptionsAndDashNamesAreProtected) {
    EXPECT_EQ(ConvhostArguments(Avi(ScreenSize::Qvga), {}, "in.mp4", "out/in.avi"),
              (Args{"--fit", "320x240", "in.mp4", "out/in.avi"}));
    EXPECT_EQ(ConvhostArguments(Avi(ScreenSize::Keep), {}, "-odd.mp4", "-odd.avi"), (Args{"--", "-odd.mp4", "-odd.avi"}));
}

TEST(ConvhostBatchArguments, NamesTheKindFolderAndJobs) {
    EXPECT_EQ(ConvhostBatchArguments(Ac3(192000, Channels::Keep), {"a.mp4", "b.mkv"}, "out", 2),
              (Args{"--bitrate", "192000", "--to", "ac3", "-o", "out", "-j", "2", "a.mp4", "b.mkv"}));
    EXPECT_EQ(ConvhostBatchArguments(Avi(ScreenSize::Keep), {"a.mp4"}, "", 1), (Args{"--to", "avi", "-j", "1", "a.mp4"}));
}

TEST(CommandLineText, QuotesWhatAShellWouldSplitOrExpand) {
    EXPECT_EQ(CommandLineText("convhost", {"--fit", "320x240", "a b.mp4", "it's.avi"}),
              "convhost --fit 320x240 'a b.mp4' 'it'\\''s.avi'");
    EXPECT_EQ(CommandLineText("convhost", {"$HOME*.mp4", ""}), "convhost '$HOME*.mp4' ''");
    EXPECT_EQ(CommandLineText("C:\\Program Files\\convhost.exe", {"C:\\My Videos\\a.mp4", "say \"hi\"", "x\\"}, true),
              "\"C:\\Program Files\\convhost.exe\" \"C:\\My Videos\\a.mp4\" \"say \\\"hi\\\"\" x\\");
}

TEST(OutputKind, ExtensionsBothWays) {
    for (OutputKind kind : {OutputKind::Avi, OutputKind::Ac3, OutputKind::Copy})
        EXPECT_EQ(OutputKindFromExtension(OutputExtension(kind)), kind);
    EXPECT_EQ(OutputKindFromExtension("AC3"), OutputKind::Ac3);
    EXPECT_EQ(OutputKindFromExtension("mp4"), std::nullopt);
    EXPECT_EQ(OutputKindFromExtension(""), std::nullopt);
}

}  // namespace
}  // namespace quellory::heron
