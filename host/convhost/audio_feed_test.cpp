#include "audio_feed.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace quellory::convhost {
namespace {

FramePtr Tone(int rate, const AVChannelLayout& layout, int samples, int16_t value) {
    FramePtr frame = AllocFrame();
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = rate;
    EXPECT_EQ(av_channel_layout_copy(&frame->ch_layout, &layout), 0);
    frame->nb_samples = samples;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    auto* data = reinterpret_cast<int16_t*>(frame->data[0]);
    std::fill_n(data, samples * layout.nb_channels, value);
    return frame;
}

FramePtr Tone(int rate, int channels, int samples, int16_t value) {
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    return Tone(rate, layout, samples, value);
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

TEST(AudioFeed, SoundStaysWithItsTimeStamps) {
    // A late start, a gap of 0.4 s, a gap of 30 ms (smaller than any audio
    // frame, still filled) and an overlap of 30 ms (dropped).
    Collected got;
    AudioFeed feed(8000, 1, Collect(got));
    feed.Push(*Tone(8000, 1, 800, 500), 0.25);
    feed.Push(*Tone(8000, 1, 800, 600), 0.35);
    feed.Push(*Tone(8000, 1, 800, 700), 0.85);
    feed.Push(*Tone(8000, 1, 800, 800), 0.98);
    feed.Push(*Tone(8000, 1, 800, 900), 1.05);
    feed.Finish(0);
    auto at = [&](double seconds) { return got.samples.at(std::size_t(seconds * 8000)); };
    EXPECT_EQ(at(0.249), 0);
    EXPECT_EQ(at(0.251), 500);
    EXPECT_EQ(at(0.36), 600);
    EXPECT_EQ(at(0.6), 0);
    EXPECT_EQ(at(0.86), 700);
    EXPECT_EQ(at(0.97), 0);
    EXPECT_EQ(at(0.99), 800);
    // The overlap is gone: the last frame loses its first 30 ms and ends
    // where its stamp says.
    EXPECT_EQ(at(1.07), 800);
    EXPECT_EQ(at(1.09), 900);
    EXPECT_NEAR(double(got.samples.size()) / 8000, 1.15, 0.0021);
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

TEST(AudioFeed, KeepsEachSpeakerInItsChannelOfTheDefaultLayout) {
    // 3.0 into four channels (4.0: FL FR FC BC) and quad into five (5.0:
    // FL FR FC BL BR): every channel lands where its speaker is, the extra
    // ones silent.
    struct Case {
        uint64_t mask;
        int outChannels;
        std::vector<int> where;  // output channel of each input channel
    };
    for (const Case& c : {Case{AV_CH_LAYOUT_SURROUND, 4, {0, 1, 2}}, Case{AV_CH_LAYOUT_QUAD, 5, {0, 1, 3, 4}},
                          Case{AV_CH_LAYOUT_2POINT1, 3, {0, 1, 2}}}) {
        SCOPED_TRACE(c.outChannels);
        AVChannelLayout in{};
        ASSERT_EQ(av_channel_layout_from_mask(&in, c.mask), 0);
        Collected got;
        AudioFeed feed(48000, c.outChannels, Collect(got));
        FramePtr frame = Tone(48000, in, 4800, 0);
        auto* data = reinterpret_cast<int16_t*>(frame->data[0]);
        for (int i = 0; i < 4800; ++i)
            for (int ch = 0; ch < in.nb_channels; ++ch) data[i * in.nb_channels + ch] = int16_t(1000 * (ch + 1));
        feed.Push(*frame, 0);
        feed.Finish(0);
        ASSERT_GE(got.samples.size(), std::size_t(c.outChannels) * 2400);
        const int16_t* middle = &got.samples[std::size_t(2400) * c.outChannels];
        std::vector<int> expected(std::size_t(c.outChannels), 0);
        for (std::size_t ch = 0; ch < c.where.size(); ++ch) expected[std::size_t(c.where[ch])] = 1000 * int(ch + 1);
        for (int ch = 0; ch < c.outChannels; ++ch) EXPECT_NEAR(middle[ch], expected[std::size_t(ch)], 2) << ch;
    }
}

}  // namespace
}  // namespace quellory::convhost
