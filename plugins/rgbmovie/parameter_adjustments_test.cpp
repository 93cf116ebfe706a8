#include "parameter_adjustments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace quellory::rgbmovie {
namespace {

TEST(AdjustImaAudioParams, KeepsTableRatesAndMonoOrStereo) {
    struct Case {
        int32_t rate, channels, wantRate, wantChannels;
    } cases[] = {{48000, 6, 22050, 2}, {44100, 1, 44100, 1}, {8000, 2, 8000, 2},
                 {11025, 1, 11025, 1}, {32000, 0, 22050, 2}, {22050, -1, 22050, 2},
                 {0, 3, 22050, 2}};
    for (const Case& c : cases) {
        AudioParams audio{};
        audio.sampleRate = c.rate;
        audio.channels = c.channels;
        audio.bitsPerSample = 8;
        ASSERT_EQ(AdjustImaAudioParams(&audio), 1);
        EXPECT_EQ(audio.sampleRate, c.wantRate) << c.rate;
        EXPECT_EQ(audio.channels, c.wantChannels) << c.channels;
        EXPECT_EQ(audio.fourcc, FourCC("APCM"));
        EXPECT_EQ(audio.bitsPerSample, 16);
        EXPECT_EQ(audio.bitRate, 22050);
        EXPECT_EQ(audio.hostField10, 0);
        EXPECT_EQ(audio.hostField14, 22050);
        AudioParams twice = audio;
        AdjustImaAudioParams(&twice);
        EXPECT_EQ(std::memcmp(&twice, &audio, sizeof audio), 0) << "applying it twice changes nothing";
    }
    EXPECT_EQ(AdjustImaAudioParams(nullptr), 0);
}

TEST(AdjustRgb565VideoParams, CapsTheRateAtFifteen) {
    struct Case {
        double rate, want;
    } cases[] = {{29.97, 15.0}, {15.0, 15.0}, {60.0, 15.0}, {12.5, 12.5}, {14.985, 14.985}};
    for (const Case& c : cases) {
        VideoParams video{};
        video.width = 321;
        video.height = 239;
        video.frameRate = c.rate;
        video.hostField1C = 7;
        ASSERT_EQ(AdjustRgb565VideoParams(&video), 1);
        EXPECT_EQ(video.frameRate, c.want);
        EXPECT_EQ(video.fourcc, FourCC("565 "));
        EXPECT_EQ(video.hostField1C, 0);
        EXPECT_EQ(video.width, 321);
        EXPECT_EQ(video.height, 239);
    }
    VideoParams nan{};
    nan.frameRate = std::numeric_limits<double>::quiet_NaN();
    AdjustRgb565VideoParams(&nan);
    EXPECT_TRUE(std::isnan(nan.frameRate));
    EXPECT_EQ(AdjustRgb565VideoParams(nullptr), 0);
}

}  // namespace
}  // namespace quellory::rgbmovie
