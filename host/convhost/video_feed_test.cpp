#include "video_feed.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace quellory::convhost {
namespace {

FramePtr Picture(AVPixelFormat format, int width, int height) {
    FramePtr frame = AllocFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    return frame;
}

// A grey picture whose luma value tells which source frame it is.
FramePtr Numbered(int number) {
    FramePtr frame = Picture(AV_PIX_FMT_YUV420P, 16, 16);
    for (int plane = 0; plane < 3; ++plane)
        std::fill_n(frame->data[plane], frame->linesize[plane] * (plane ? 8 : 16), plane ? 128 : 16 + number);
    return frame;
}

// Feeds pictures at the given times and returns the numbers of the frames
// written, in order.
std::vector<int> Resample(double outRate, const std::vector<double>& times, int64_t total) {
    std::vector<int> written;
    VideoFeed feed(16, 16, outRate, ChromaMode::Raw,
                   [&](std::span<const uint8_t> frame) { written.push_back(frame[0] - 16); });
    for (std::size_t i = 0; i < times.size(); ++i) feed.Push(*Numbered(int(i)), times[i], 0);
    feed.Finish(total);
    EXPECT_EQ(feed.FramesWritten(), int64_t(written.size()));
    return written;
}

TEST(VideoFeed, DropsAndRepeatsByTime) {
    std::vector<double> ntsc, ten, jittery;
    for (int k = 0; k < 30; ++k) ntsc.push_back(k * 1001 / 30000.0);
    for (int k = 0; k < 10; ++k) ten.push_back(k / 10.0);
    // Millisecond time stamps, as Matroska stores them.
    for (int k = 0; k < 30; ++k) jittery.push_back(std::round(k * 1001 / 30.0) / 1000);

    std::vector<int> everyOther;
    for (int k = 0; k < 30; k += 2) everyOther.push_back(k);
    EXPECT_EQ(Resample(15, ntsc, 15), everyOther);
    EXPECT_EQ(Resample(15, ten, 15), (std::vector<int>{0, 0, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9}));
    std::vector<int> all(30);
    for (int k = 0; k < 30; ++k) all[k] = k;
    EXPECT_EQ(Resample(30000.0 / 1001, jittery, 30), all);
    // A late first picture fills the slots before it; the end repeats the last.
    EXPECT_EQ(Resample(10, {0.5, 0.6}, 9), (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1}));
}

TEST(PictureConverter, PacksOddSizesWithoutPadding) {
    FramePtr source = Picture(AV_PIX_FMT_YUV420P, 5, 3);
    for (int plane = 0; plane < 3; ++plane)
        std::fill_n(source->data[plane], source->linesize[plane] * (plane ? 2 : 3), plane ? 100 + plane : 50);
    PictureConverter converter(5, 3, ChromaMode::Raw);
    auto frame = converter.Convert(*source);
    ASSERT_EQ(frame.size(), 5u * 3 + 2 * 3 * 2);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.begin() + 15, [](uint8_t y) { return y == 50; }));
    EXPECT_TRUE(std::all_of(frame.begin() + 15, frame.begin() + 21, [](uint8_t u) { return u == 101; }));
    EXPECT_TRUE(std::all_of(frame.begin() + 21, frame.end(), [](uint8_t v) { return v == 102; }));
}

struct Rgb {
    int r, g, b;
};

// The RGB565 plugin's fixed-point conversion: bits 15-11 from the first
// chroma plane with the blue coefficient, bits 4-0 from the second.
Rgb PluginPixel(int y, int c1, int c2) {
    int l = (y - 16) * 9576;
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    int high = clamp((l + (c1 - 128) * 16591) / 8192);
    int mid = clamp((l - (c1 - 128) * 3218 - (c2 - 128) * 6686) / 8192);
    int low = clamp((l + (c2 - 128) * 13123) / 8192);
    // As a player reads the pixel through the file's red mask 0xF800.
    return {high & 0xF8, mid & 0xFC, low & 0xF8};
}

std::vector<Rgb> ShownColours(ChromaMode mode, const std::vector<Rgb>& bars) {
    const int barWidth = 8, width = barWidth * int(bars.size()), height = 8;
    FramePtr source = Picture(AV_PIX_FMT_RGB24, width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = source->data[0] + row * source->linesize[0] + 3 * x;
            const Rgb& c = bars[x / barWidth];
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
        }
    PictureConverter converter(width, height, mode);
    auto frame = converter.Convert(*source);
    const uint8_t* u = frame.data() + width * height;
    const uint8_t* v = u + (width / 2) * (height / 2);
    std::vector<Rgb> shown;
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        int x = int(bar) * barWidth + barWidth / 2, row = height / 2;
        int chroma = (row / 2) * (width / 2) + x / 2;
        shown.push_back(PluginPixel(frame[row * width + x], u[chroma], v[chroma]));
    }
    return shown;
}

const std::vector<Rgb> kBars = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {16, 16, 16}};

TEST(PictureConverter, PreparedPlanesShowTheSourceColours) {
    auto shown = ShownColours(ChromaMode::SwapForRgb565, kBars);
    for (std::size_t i = 0; i < kBars.size(); ++i) {
        // RGB565 keeps five or six bits; limited-range YUV costs a little more.
        EXPECT_NEAR(shown[i].r, kBars[i].r, 12) << "bar " << i;
        EXPECT_NEAR(shown[i].g, kBars[i].g, 8) << "bar " << i;
        EXPECT_NEAR(shown[i].b, kBars[i].b, 12) << "bar " << i;
    }
}

TEST(PictureConverter, TheLastColumnOfAnOddWidthKeepsItsColour) {
    const int width = 9, height = 4, chromaWidth = 5;
    FramePtr source = Picture(AV_PIX_FMT_RGB24, width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = source->data[0] + row * source->linesize[0] + 3 * x;
            p[0] = 191, p[1] = 0, p[2] = 0;
        }
    PictureConverter converter(width, height, ChromaMode::SwapForRgb565);
    auto frame = converter.Convert(*source);
    const uint8_t* u = frame.data() + width * height;
    const uint8_t* v = u + chromaWidth * (height / 2);
    for (int x : {0, chromaWidth - 1}) {
        Rgb shown = PluginPixel(frame[2 * x], u[x], v[x]);
        EXPECT_NEAR(shown.r, 191, 12) << "chroma column " << x;
        EXPECT_NEAR(shown.b, 0, 12) << "chroma column " << x;
    }
}

TEST(PictureConverter, RawPlanesShowRedAsBlue) {
    auto shown = ShownColours(ChromaMode::Raw, {{191, 0, 0}});
    EXPECT_LT(shown[0].r, 40);
    EXPECT_GT(shown[0].b, 150);
}

}  // namespace
}  // namespace quellory::convhost
