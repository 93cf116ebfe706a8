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

PicturePlan Plan(int width, int height, ChromaMode mode, double rate = 15) {
    return {{width, height}, {width, height}, rate, 0, Deinterlace::Auto, mode};
}

// Feeds pictures at the given times and returns the numbers of the frames
// written, in order.
std::vector<int> Resample(double outRate, const std::vector<double>& times, int64_t total) {
    std::vector<int> written;
    VideoFeed feed(Plan(16, 16, ChromaMode::Raw, outRate),
                   [&](std::span<const uint8_t> frame) { written.push_back(frame[0] - 16); });
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Each picture lasts until the next; the last as long as the one before.
        double length = i + 1 < times.size() ? times[i + 1] - times[i] : i > 0 ? times[i] - times[i - 1] : 0;
        feed.Push(*Numbered(int(i)), times[i], length);
    }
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

TEST(VideoFeed, ASizeChangeMidStreamKeepsTheTimeLine) {
    std::vector<int> written;
    VideoFeed feed(Plan(16, 16, ChromaMode::Raw, 10),
                   [&](std::span<const uint8_t> frame) { written.push_back(frame[0] - 16); });
    feed.Push(*Numbered(0), 0, 0.2);
    FramePtr wide = Picture(AV_PIX_FMT_YUV420P, 32, 16);
    for (int plane = 0; plane < 3; ++plane)
        std::fill_n(wide->data[plane], wide->linesize[plane] * (plane ? 8 : 16), plane ? 128 : 16 + 1);
    feed.Push(*wide, 0.2, 0.2);
    feed.Finish(0);
    EXPECT_EQ(written, (std::vector<int>{0, 0, 1, 1}));
}

TEST(VideoFeed, TinyPicturesPassWithoutTheDeinterlacer) {
    // Chroma planes under 3 columns or 4 lines are more than the
    // deinterlacer takes; the pictures still go through, even when asked.
    for (FrameSize size : {FrameSize{2, 2}, FrameSize{7, 5}, FrameSize{8, 6}, FrameSize{9, 7}})
        for (Deinterlace mode : {Deinterlace::Auto, Deinterlace::On}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            PicturePlan plan = Plan(size.width, size.height, ChromaMode::SwapForRgb565);
            plan.deinterlace = mode;
            int64_t frames = 0;
            VideoFeed feed(plan, [&](std::span<const uint8_t>) { ++frames; });
            feed.Push(*Picture(AV_PIX_FMT_YUV420P, size.width, size.height), 0, 1 / 15.0);
            feed.Finish(2);
            EXPECT_EQ(frames, 2);
        }
}

TEST(VideoFilters, DeinterlaceOnlyWhereItCanAndShould) {
    struct Case {
        Deinterlace mode;
        bool progressive;
        int width, height, format;
        const char* deint;  // the deinterlacer's deint= setting, or nullptr for none
    };
    const Case cases[] = {
        {Deinterlace::Auto, false, 16, 16, AV_PIX_FMT_YUV420P, "interlaced"},
        {Deinterlace::Auto, true, 16, 16, AV_PIX_FMT_YUV420P, nullptr},
        {Deinterlace::On, true, 16, 16, AV_PIX_FMT_YUV420P, "all"},
        {Deinterlace::Off, false, 16, 16, AV_PIX_FMT_YUV420P, nullptr},
        {Deinterlace::On, false, 9, 7, AV_PIX_FMT_YUV420P, "all"},     // chroma 5x4
        {Deinterlace::On, false, 8, 6, AV_PIX_FMT_YUV420P, nullptr},   // chroma 4x3
        {Deinterlace::On, false, 2, 6, AV_PIX_FMT_YUV444P, nullptr},   // 2 columns
        {Deinterlace::On, false, 4, 4, AV_PIX_FMT_YUV444P, "all"},
        {Deinterlace::On, false, 5, 8, AV_PIX_FMT_YUV411P, nullptr},   // chroma 2x8
    };
    for (const Case& c : cases) {
        PicturePlan plan = Plan(16, 16, ChromaMode::Raw);
        plan.deinterlace = c.mode;
        plan.progressive = c.progressive;
        std::string chain = VideoFilters(plan, c.width, c.height, c.format, 0);
        SCOPED_TRACE(chain);
        if (c.deint)
            EXPECT_NE(chain.find(std::string("bwdif=mode=send_frame:parity=auto:deint=") + c.deint), std::string::npos);
        else
            EXPECT_EQ(chain.find("bwdif"), std::string::npos);
    }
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
// chroma plane with the blue coefficient, bits 4-0 from the second; as a
// player reads the pixel through the file's red mask 0xF800, or before
// the cut to 5/6/5 bits.
Rgb PluginPixel(int y, int c1, int c2, bool cut = true) {
    int l = (y - 16) * 9576;
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    int high = clamp((l + (c1 - 128) * 16591) / 8192);
    int mid = clamp((l - (c1 - 128) * 3218 - (c2 - 128) * 6686) / 8192);
    int low = clamp((l + (c2 - 128) * 13123) / 8192);
    if (!cut) return {high, mid, low};
    return {high & 0xF8, mid & 0xFC, low & 0xF8};
}

// One frame through the whole picture path; the colour the plugin makes of
// the middle of each bar of `barWidth` pixels.
std::vector<Rgb> Shown(const AVFrame& source, ChromaMode mode, int bars, bool cut = true) {
    const int width = source.width, height = source.height, barWidth = width / bars;
    std::vector<uint8_t> frame;
    VideoFeed feed(Plan(width, height, mode), [&](std::span<const uint8_t> f) {
        if (frame.empty()) frame.assign(f.begin(), f.end());
    });
    feed.Push(source, 0, 1 / 15.0);
    feed.Finish(1);
    EXPECT_EQ(frame.size(), std::size_t(width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2)));
    const int chromaWidth = (width + 1) / 2;
    const uint8_t* u = frame.data() + width * height;
    const uint8_t* v = u + chromaWidth * ((height + 1) / 2);
    std::vector<Rgb> shown;
    for (int bar = 0; bar < bars; ++bar) {
        int x = bar * barWidth + barWidth / 2, row = height / 2;
        int chroma = (row / 2) * chromaWidth + x / 2;
        shown.push_back(PluginPixel(frame[row * width + x], u[chroma], v[chroma], cut));
    }
    return shown;
}

FramePtr RgbBars(const std::vector<Rgb>& bars, int barWidth = 8, int height = 8) {
    const int width = barWidth * int(bars.size());
    FramePtr source = Picture(AV_PIX_FMT_RGB24, width, height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = source->data[0] + row * source->linesize[0] + 3 * x;
            const Rgb& c = bars[x / barWidth];
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
        }
    return source;
}

const std::vector<Rgb> kBars = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {16, 16, 16}};

TEST(VideoFeed, PreparedPlanesShowTheSourceColours) {
    auto shown = Shown(*RgbBars(kBars), ChromaMode::SwapForRgb565, int(kBars.size()));
    for (std::size_t i = 0; i < kBars.size(); ++i) {
        // RGB565 keeps five or six bits; limited-range YUV costs a little more.
        EXPECT_NEAR(shown[i].r, kBars[i].r, 12) << "bar " << i;
        EXPECT_NEAR(shown[i].g, kBars[i].g, 8) << "bar " << i;
        EXPECT_NEAR(shown[i].b, kBars[i].b, 12) << "bar " << i;
    }
}

TEST(VideoFeed, EveryChromaLayoutIsReadWithItsOwnMatrix) {
    // A BT.709 green of (14, 222, 4), limited range, in 4:2:0, 4:2:2 and 4:4:4.
    const double r = 14, g = 222, b = 4;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    auto limited = [](double value, double scale) { return uint8_t(std::lround(value * scale / 255)); };
    uint8_t Y = uint8_t(16 + limited(y, 219));
    uint8_t U = uint8_t(128 + std::lround((b - y) / 1.8556 * 224 / 255));
    uint8_t V = uint8_t(128 + std::lround((r - y) / 1.5748 * 224 / 255));
    for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P}) {
        SCOPED_TRACE(format);
        FramePtr source = Picture(format, 16, 16);
        source->colorspace = AVCOL_SPC_BT709;
        source->color_range = AVCOL_RANGE_MPEG;
        int chromaRows = format == AV_PIX_FMT_YUV420P ? 8 : 16;
        std::fill_n(source->data[0], source->linesize[0] * 16, Y);
        std::fill_n(source->data[1], source->linesize[1] * chromaRows, U);
        std::fill_n(source->data[2], source->linesize[2] * chromaRows, V);
        Rgb shown = Shown(*source, ChromaMode::SwapForRgb565, 1, false)[0];
        EXPECT_NEAR(shown.r, r, 8);
        EXPECT_NEAR(shown.g, g, 8);
        EXPECT_NEAR(shown.b, b, 8);
    }
}

TEST(VideoFeed, TheLastColumnOfAnOddWidthKeepsItsColour) {
    const int width = 9, height = 4, chromaWidth = 5;
    std::vector<uint8_t> frame;
    VideoFeed feed(Plan(width, height, ChromaMode::SwapForRgb565),
                   [&](std::span<const uint8_t> f) { frame.assign(f.begin(), f.end()); });
    feed.Push(*RgbBars({{191, 0, 0}}, width, height), 0, 1 / 15.0);
    feed.Finish(1);
    const uint8_t* u = frame.data() + width * height;
    const uint8_t* v = u + chromaWidth * (height / 2);
    for (int x : {0, chromaWidth - 1}) {
        Rgb shown = PluginPixel(frame[2 * x], u[x], v[x]);
        EXPECT_NEAR(shown.r, 191, 12) << "chroma column " << x;
        EXPECT_NEAR(shown.b, 0, 12) << "chroma column " << x;
    }
}

TEST(VideoFeed, RawPlanesShowRedAsBlue) {
    auto shown = Shown(*RgbBars({{191, 0, 0}}), ChromaMode::Raw, 1);
    EXPECT_LT(shown[0].r, 40);
    EXPECT_GT(shown[0].b, 150);
}

TEST(VideoFeed, TurnsAndFitsThePicture) {
    // 32x16: the left half bright, the right half dark. Turned clockwise it
    // stands 16x32 with the bright half on top; fitted into 16x16 it is 8x16
    // with black columns of 4 on each side.
    FramePtr source = Picture(AV_PIX_FMT_YUV420P, 32, 16);
    for (int row = 0; row < 16; ++row)
        for (int x = 0; x < 32; ++x) source->data[0][row * source->linesize[0] + x] = x < 16 ? 200 : 60;
    std::fill_n(source->data[1], source->linesize[1] * 8, 128);
    std::fill_n(source->data[2], source->linesize[2] * 8, 128);
    PicturePlan plan{{16, 16}, {8, 16}, 15, 90, Deinterlace::Off, ChromaMode::Raw};
    std::vector<uint8_t> frame;
    VideoFeed feed(plan, [&](std::span<const uint8_t> f) { frame.assign(f.begin(), f.end()); });
    feed.Push(*source, 0, 1 / 15.0);
    feed.Finish(1);
    ASSERT_EQ(frame.size(), 16u * 16 + 2 * 8 * 8);
    auto luma = [&](int x, int row) { return int(frame[row * 16 + x]); };
    EXPECT_NEAR(luma(0, 8), 16, 2);   // border
    EXPECT_NEAR(luma(15, 8), 16, 2);  // border
    EXPECT_NEAR(luma(8, 2), 200, 4);  // the bright half, now on top
    EXPECT_NEAR(luma(8, 13), 60, 4);
}

}  // namespace
}  // namespace quellory::convhost
