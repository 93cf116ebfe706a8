#include "audio_feed.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace quellory::convhost {
namespace {

FramePtr Tone(int rate, int channels, int samples, int16_t value) {
    FramePtr frame = AllocFrame();
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = rate;
    av_channel_layout_default(&frame->ch_layout, channels);
    frame->nb_samples = samples;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    auto* data = reinterpret_cast<int16_t*>(frame->data[0]);
    std::fill_n(data, samples * channels, value);
    return frame;
}

struct Collected {
    std::vector<std::size_t> blocks;
    std::vector<int16_t> samples;
};

AudioFeed::Writer Collect(Collected& into) {
    return [&into](std::span<const uint8_t> bytes) {
        into.blocks.push_back(bytes.size());
        auto* s = reinterpret_cast<const int16_t*>(bytes.data());
        into.samples.insert(into.samples.end(), s, s + bytes.size() / 2);
    };
}

TEST(AudioFeed, HandsOnFixedBlocksAndPadsTheEnd) {
    Collected got;
    AudioFeed feed(48000, 2, Collect(got));
    for (int i = 0; i < 5; ++i) feed.Push(*Tone(48000, 2, 1000, 1000), i * 1000 / 48000.0);
    feed.Finish(6000);
    const std::size_t block = AudioFeed::kBlockFrames * 4;
    EXPECT_EQ(got.blocks, (std::vector<std::size_t>{block, 6000 * 4 - block}));
    ASSERT_EQ(got.samples.size(), 12000u);
    EXPECT_EQ(got.samples[0], 1000);
    EXPECT_EQ(got.samples[9999], 1000);
    EXPECT_EQ(got.samples[10000], 0);  // the padding is silence
    EXPECT_EQ(feed.FramesProduced(), 6000);
}

TEST(AudioFeed, LateStartAndGapsAreFilledWithSilence) {
    Collected got;
    AudioFeed feed(8000, 1, Collect(got));
    feed.Push(*Tone(8000, 1, 800, 500), 0.25);
    feed.Push(*Tone(8000, 1, 800, 600), 0.35);  // where the first one ends
    feed.Push(*Tone(8000, 1, 800, 700), 0.85);  // after a gap of 0.4 s
    feed.Push(*Tone(8000, 1, 800, 800), 0.96);  // 10 ms late: time stamp rounding
    feed.Finish(0);
    ASSERT_EQ(got.samples.size(), 2000u + 800 + 800 + 3200 + 800 + 800);
    EXPECT_EQ(got.samples[1999], 0);
    EXPECT_EQ(got.samples[2000], 500);
    EXPECT_EQ(got.samples[3600], 0);
    EXPECT_EQ(got.samples[6799], 0);
    EXPECT_EQ(got.samples[6800], 700);
    EXPECT_EQ(got.samples[7600], 800);
}

TEST(AudioFeed, ResamplesAndMixesToTheNegotiatedForm) {
    Collected got;
    AudioFeed feed(22050, 2, Collect(got));
    for (int i = 0; i < 10; ++i) feed.Push(*Tone(44100, 6, 4410, 0), i * 0.1);
    feed.Finish(0);
    // One second in, one second out, within the resampler's rounding.
    EXPECT_NEAR(double(got.samples.size()) / 2, 22050, 2);
    EXPECT_EQ(got.samples.size() % 2, 0u);
}

}  // namespace
}  // namespace quellory::convhost
