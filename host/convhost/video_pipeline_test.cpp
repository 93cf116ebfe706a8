#include "video_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "errors.h"

namespace quellory::convhost {
namespace {

// A grey 16x16 picture whose luma value tells which source picture it is.
FramePtr Numbered(int number, int width = 16) {
    FramePtr frame = AllocFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = 16;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    for (int plane = 0; plane < 3; ++plane)
        std::fill_n(frame->data[plane], frame->linesize[plane] * (plane ? 8 : 16), plane ? 128 : 16 + number);
    return frame;
}

PicturePlan Plan(double rate) { return {{16, 16}, {16, 16}, rate, 0, Deinterlace::Auto, ChromaMode::Raw}; }

// 30 pictures a second for a second, into `rate` frames a second: the
// pipeline writes the frames the feed alone writes, each exactly `depth`
// pictures later than the feed would, so every run interleaves them with
// the sound in the same way.
TEST(VideoPipeline, WritesWhatTheFeedWritesAFixedNumberOfPicturesLater) {
    constexpr int kDepth = 3, kPictures = 30;
    for (double rate : {15.0, 30.0, 50.0}) {
        SCOPED_TRACE(rate);
        int pushed = 0;
        std::vector<int> direct, directAt;
        {
            VideoFeed feed(Plan(rate), [&](std::span<const uint8_t> f) {
                direct.push_back(f[0] - 16);
                directAt.push_back(pushed);
            });
            for (; pushed < kPictures; ++pushed) feed.Push(*Numbered(pushed), pushed / 30.0, 1 / 30.0);
            feed.Flush();
        }
        std::vector<int> numbers, at;
        pushed = 0;
        VideoPipeline pipeline(Plan(rate), [&](const VideoPipeline::Frame& f) {
            numbers.push_back((*f)[0] - 16);
            at.push_back(pushed);
        }, kDepth);
        for (; pushed < kPictures; ++pushed) pipeline.Push(*Numbered(pushed), pushed / 30.0, 1 / 30.0);
        pipeline.Finish(int64_t(rate) + 3);
        ASSERT_EQ(numbers.size(), direct.size() + 3);  // the last frame repeated to the count asked for
        EXPECT_TRUE(std::equal(direct.begin(), direct.end(), numbers.begin()));
        EXPECT_EQ(pipeline.FramesWritten(), int64_t(numbers.size()));
        EXPECT_DOUBLE_EQ(pipeline.EndSeconds(), 1.0);
        for (std::size_t i = 0; i < direct.size(); ++i)
            EXPECT_EQ(at[i], std::min(directAt[i] + kDepth, kPictures)) << "frame " << i;
    }
}

TEST(VideoPipeline, AStillShownForLongStaysBounded) {
    // One picture for 60 s makes 900 frames; the chain waits for the writer
    // instead of keeping them all.
    int written = 0;
    VideoPipeline pipeline(Plan(15), [&](const VideoPipeline::Frame&) { ++written; }, 1);
    pipeline.Push(*Numbered(0), 0, 60);
    pipeline.Push(*Numbered(1), 60, 1);
    pipeline.Finish(915);
    EXPECT_EQ(written, 915);
}

TEST(VideoPipeline, AFailureOfTheChainIsThrownByALaterCall) {
    // A picture too wide to scale, after a good one.
    VideoPipeline pipeline(Plan(15), [](const VideoPipeline::Frame&) {}, 2);
    pipeline.Push(*Numbered(0), 0, 0.1);
    FramePtr wide = AllocFrame();
    wide->format = AV_PIX_FMT_YUV420P;
    wide->width = 699115;
    wide->height = 2;
    ASSERT_EQ(av_frame_get_buffer(wide.get(), 0), 0);
    EXPECT_THROW(
        {
            pipeline.Push(*wide, 0.1, 0.1);
            for (int k = 0; k < 10; ++k) pipeline.Push(*Numbered(k), 0.2 + k * 0.1, 0.1);
            pipeline.Finish(30);
        },
        ConversionError);
}

TEST(VideoPipeline, AWriterThatFailsEndsThePipelineCleanly) {
    int calls = 0;
    auto pipeline = std::make_unique<VideoPipeline>(
        Plan(30), [&](const VideoPipeline::Frame&) {
            if (++calls == 3) throw std::runtime_error("no space left on device");
        },
        1);
    EXPECT_THROW(
        {
            for (int k = 0; k < 30; ++k) pipeline->Push(*Numbered(k), k / 30.0, 1 / 30.0);
        },
        std::runtime_error);
    pipeline.reset();  // the worker ends though the chain still had pictures
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace quellory::convhost
