#include "preview.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_job_runner.h"
#include "shared_test_support.h"

namespace quellory::heron {
namespace {

using Args = std::vector<std::string>;

TEST(StillArguments, TheAviGetsItsPictureOptionsTheOthersTheInputsPicture) {
    ConversionOptions avi;
    avi.screen = ScreenSize::Wqvga480;
    avi.fill = ScreenFill::Stretch;
    avi.replaceExisting = false;
    EXPECT_EQ(StillArguments(avi, "in.mp4", 12.5, "/tmp/p.bmp"),
              (Args{"--still", "12.500", "--size", "480x272", "-y", "in.mp4", "/tmp/p.bmp"}));
    ConversionOptions ac3;
    ac3.kind = OutputKind::Ac3;
    ac3.channels = Channels::Mono;
    EXPECT_EQ(StillArguments(ac3, "in.mp4", -1, "p.bmp"), (Args{"--still", "0.000", "-y", "in.mp4", "p.bmp"}));
    avi.fill = ScreenFill::Fit;
    EXPECT_EQ(StillArguments(avi, "-in.mp4", 1, "p.bmp"),
              (Args{"--still", "1.000", "--fit", "480x272", "-y", "--", "-in.mp4", "p.bmp"}));
}

TEST(PreviewMaker, ALaterRequestReplacesTheEarlierAndFailuresCarryTheReason) {
    quellory::testing::ScratchFolder dir("heron-preview");
    FakeRunner runner;
    PreviewMaker preview(runner, dir.path());
    preview.Request("a.mp4", 1, {});
    preview.Request("b.mp4", 2, {});
    ASSERT_EQ(runner.started.size(), 2u);
    EXPECT_TRUE(runner.started[0]->interrupted);  // given up
    EXPECT_EQ(preview.Current(), PreviewMaker::State::Making);
    EXPECT_FALSE(preview.Tick());

    std::filesystem::path written = runner.started[1]->args.back();
    std::ofstream(written) << "BM";
    runner.started[1]->End(0);
    EXPECT_TRUE(preview.Tick());
    EXPECT_EQ(preview.Current(), PreviewMaker::State::Ready);
    EXPECT_EQ(preview.Picture(), written);

    preview.Request("c.mp3", 0, {});
    EXPECT_FALSE(std::filesystem::exists(written));  // the old picture is gone
    runner.started[2]->errors = "convhost: 'c.mp3' has no video to show\n";
    runner.started[2]->End(1);
    EXPECT_TRUE(preview.Tick());
    EXPECT_EQ(preview.Current(), PreviewMaker::State::Failed);
    EXPECT_EQ(preview.Error(), "'c.mp3' has no video to show");
}

}  // namespace
}  // namespace quellory::heron
