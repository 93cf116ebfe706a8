#include "settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shared_test_support.h"

namespace quellory::heron {
namespace {

Settings Changed() {
    Settings s;
    s.options.kind = OutputKind::Ac3;
    s.options.screen = ScreenSize::Custom;
    s.options.customWidth = 176;
    s.options.customHeight = 144;
    s.options.fill = ScreenFill::Stretch;
    s.options.bitRate = 384000;
    s.options.channels = Channels::Mono;
    s.options.replaceExisting = true;
    s.besideInput = false;
    s.outputDir = "/home/ann/Vidéos = out";
    s.jobs = 3;
    s.windowWidth = 900;
    s.windowHeight = 640;
    return s;
}

TEST(Settings, RoundTrip) {
    for (const Settings& s : {Settings{}, Changed()}) {
        SettingsRead read = ParseSettings(FormatSettings(s));
        EXPECT_EQ(read.settings, s);
        EXPECT_TRUE(read.problems.empty());
    }
}

TEST(Settings, DamageGivesDefaultsForWhatItTouches) {
    SettingsRead read = ParseSettings(
        "[Video Heron]\nkind=ac3\nscreen=huge\nbitrate=12345\njobs=-1\nwindow_size=0x0\ncustom_size=1x99999\n"
        "garbage line\n[Other]\nkind=vob\nnew_key=kept quietly\n");
    EXPECT_EQ(read.settings.options.kind, OutputKind::Ac3);  // the other section's value is not ours
    Settings defaults;
    EXPECT_EQ(read.settings.options.screen, defaults.options.screen);
    EXPECT_EQ(read.settings.options.bitRate, defaults.options.bitRate);
    EXPECT_EQ(read.settings.jobs, 0);
    EXPECT_EQ(read.settings.windowWidth, 0);
    EXPECT_EQ(read.settings.options.customWidth, defaults.options.customWidth);
    EXPECT_EQ(read.problems.size(), 6u);
    // A chosen folder with no folder named is the folder beside the input.
    EXPECT_TRUE(ParseSettings("[Video Heron]\nfolder=chosen\n").settings.besideInput);
}

TEST(Settings, FilesMissingDamagedAndSaved) {
    quellory::testing::ScratchFolder dir("heron-settings");
    std::filesystem::path file = dir / "sub/video-heron.conf";
    SettingsRead missing = LoadSettings(file);
    EXPECT_EQ(missing.settings, Settings{});
    EXPECT_TRUE(missing.problems.empty());

    std::string error;
    ASSERT_TRUE(SaveSettings(file, Changed(), error)) << error;
    EXPECT_EQ(LoadSettings(file).settings, Changed());
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));

    std::ofstream(file, std::ios::binary) << std::string("\0\x89PNG\r\n", 7);
    SettingsRead damaged = LoadSettings(file);
    EXPECT_EQ(damaged.settings, Settings{});
    EXPECT_EQ(damaged.problems.size(), 1u);

    // A folder where the file should be cannot be read and is not replaced.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(SaveSettings(file, Changed(), error));
    EXPECT_EQ(LoadSettings(file).settings, Settings{});
}

}  // namespace
}  // namespace quellory::heron
