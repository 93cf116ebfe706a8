#include "encoder_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <set>
#include <ostream>
#include <vector>

#include "test_support.h"

namespace a52enc {
namespace {

using testing::AudioStream;
using testing::SinePcm;

using Bytes = std::vector<uint8_t>;

constexpr int32_t kBlock = EncoderState::kStereoBlockBytes;

// What the library alone makes of the PCM, one whole frame at a time.
Bytes ReferenceStream(const std::vector<int16_t>& pcm, const MediaParams& params) {
    std::vector<uint8_t> output(EncoderState::kOutputBufferBytes);
    Ac3FrameEncoder library;
    EXPECT_TRUE(library.Open(params.audio.sampleRate, params.audio.channels, params.audio.bitRate,
                             output.data(), output.size()));
    const std::size_t frameSamples = std::size_t(Ac3FrameEncoder::kSamplesPerFrame) * params.audio.channels;
    Bytes stream;
    for (std::size_t at = 0; at + frameSamples <= pcm.size(); at += frameSamples) {
        const int length = library.EncodeFrame(pcm.data() + at);
        stream.insert(stream.end(), output.begin(), output.begin() + length);
    }
    return stream;
}

class EncoderStateTest : public ::testing::Test {
protected:
    // Feeds `calls` bytes of `pcm` in turn and returns what each call wrote.
    std::vector<Bytes> Feed(const std::vector<int16_t>& pcm, const std::vector<int32_t>& calls,
                            std::size_t from = 0) {
        std::vector<Bytes> results;
        const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data()) + from;
        for (int32_t n : calls) {
            std::vector<uint8_t> out(std::size_t(n / 1536 + 4) * 3840);
            const int32_t written = state.Encode(bytes, n, out.data());
            EXPECT_GE(written, 0);
            results.emplace_back(out.begin(), out.begin() + std::max(written, 0));
            bytes += n;
        }
        return results;
    }

    static Bytes Joined(const std::vector<Bytes>& parts) {
        Bytes all;
        for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    MediaParams stereo = AudioStream(48000, 2, 192000);
    std::vector<int16_t> pcm = SinePcm(2, 48000, 48000);
    EncoderState state;
};

struct StagingCase {
    const char* name;
    std::vector<int32_t> calls;
    std::vector<int> framesPerCall;
    int32_t stagedAfter;
    std::size_t capacityAfter;
};

std::ostream& operator<<(std::ostream& out, const StagingCase& c) { return out << c.name; }

class StagingTest : public EncoderStateTest, public ::testing::WithParamInterface<StagingCase> {};

TEST_P(StagingTest, WholeBlocksBecomeFramesAndTheRestWaits) {
    const StagingCase& c = GetParam();
    ASSERT_EQ(state.Open(&stereo), 100);
    const std::vector<Bytes> results = Feed(pcm, c.calls);

    ASSERT_EQ(results.size(), c.framesPerCall.size());
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].size(), std::size_t(c.framesPerCall[i]) * 768) << "call " << i;
    EXPECT_EQ(state.stagedBytes(), c.stagedAfter);
    EXPECT_EQ(state.stagingCapacity(), c.capacityAfter);

    // The frames are those of the PCM cut into whole blocks, in order, and
    // what is left waits at the start of the staging buffer.
    const Bytes expected = ReferenceStream(pcm, stereo);
    const Bytes produced = Joined(results);
    ASSERT_LE(produced.size(), expected.size());
    EXPECT_TRUE(std::equal(produced.begin(), produced.end(), expected.begin()));
    const int32_t fed = std::accumulate(c.calls.begin(), c.calls.end(), 0);
    EXPECT_EQ(std::memcmp(state.staging(),
                          reinterpret_cast<const uint8_t*>(pcm.data()) + fed - c.stagedAfter,
                          std::size_t(c.stagedAfter)),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StagingTest,
    // The first call sizes the staging buffer to its length plus two blocks.
    ::testing::Values(
        StagingCase{"BelowOneBlock", {5000}, {0}, 5000, 5000 + 2 * kBlock},
        StagingCase{"ExactlyOneBlock", {kBlock}, {1}, 0, 3 * kBlock},
        StagingCase{"ThreeBlocksAndAHundred", {3 * kBlock + 100}, {3}, 100, 5 * kBlock + 100},
        StagingCase{"SevenCallsOf1000", {1000, 1000, 1000, 1000, 1000, 1000, 1000},
                    {0, 0, 0, 0, 0, 0, 1}, 856, 1000 + 2 * kBlock},
        StagingCase{"FillsTheCapacityExactly", {1000, 2 * kBlock}, {0, 2}, 1000, 1000 + 2 * kBlock},
        StagingCase{"EmptyCalls", {0, kBlock, 0}, {0, 1, 0}, 0, 2 * kBlock},
        // Longer than the first call's capacity: the buffer grows to fit.
        StagingCase{"LaterCallPastCapacity", {100, 3 * kBlock + 100}, {0, 3}, 200, 5 * kBlock + 200}),
    [](const auto& info) { return info.param.name; });

struct FrameLengthCase {
    const char* name;
    int32_t sampleRate;
    int32_t bitRate;
    std::set<int32_t> lengths;
};

std::ostream& operator<<(std::ostream& out, const FrameLengthCase& c) { return out << c.name; }

class FrameLengthTest : public EncoderStateTest,
                        public ::testing::WithParamInterface<FrameLengthCase> {};

TEST_P(FrameLengthTest, EachBlockGivesOneFrameOfTheRateLength) {
    const FrameLengthCase& c = GetParam();
    const MediaParams params = AudioStream(c.sampleRate, 2, c.bitRate);
    ASSERT_EQ(state.Open(&params), 100);
    std::set<int32_t> seen;
    for (const Bytes& frame : Feed(SinePcm(2, c.sampleRate, 40 * 1536), std::vector<int32_t>(40, kBlock))) {
        ASSERT_GE(frame.size(), 2u);
        EXPECT_EQ(frame[0], 0x0B);  // sync word
        EXPECT_EQ(frame[1], 0x77);
        seen.insert(int32_t(frame.size()));
    }
    EXPECT_EQ(seen, c.lengths);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FrameLengthTest,
    ::testing::Values(FrameLengthCase{"At48k192", 48000, 192000, {768}},
                      FrameLengthCase{"At48k448", 48000, 448000, {1792}},
                      FrameLengthCase{"At32k192", 32000, 192000, {1152}},
                      // A/52 pads some 44.1 kHz frames by one word.
                      FrameLengthCase{"At44k192", 44100, 192000, {834, 836}}),
    [](const auto& info) { return info.param.name; });

TEST_F(EncoderStateTest, GetOutputShowsTheBufferOfTheOpenStream) {
    void* buffer = reinterpret_cast<void*>(1);
    int32_t bytes = 0;
    state.GetOutput(&buffer, &bytes);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(bytes, 6144);

    state.Open(&stereo);
    state.GetOutput(&buffer, &bytes);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer, state.outputBuffer());
    EXPECT_EQ(bytes, 6144);

    // After a call that completed frames the buffer holds the last of them.
    const Bytes written = Feed(pcm, {2 * kBlock}).front();
    ASSERT_EQ(written.size(), 2u * 768);
    EXPECT_EQ(std::memcmp(buffer, written.data() + 768, 768), 0);

    state.Close();
    state.GetOutput(&buffer, &bytes);
    EXPECT_EQ(buffer, nullptr);
    state.GetOutput(nullptr, nullptr);  // nowhere to store: nothing happens
}

TEST_F(EncoderStateTest, CloseDropsStagedPcmAndTheNextStreamStartsAfresh) {
    state.Open(&stereo);
    Feed(pcm, {5000});
    state.Close();
    EXPECT_EQ(state.stagedBytes(), 0);
    EXPECT_EQ(state.staging(), nullptr);

    state.Open(&stereo);
    EXPECT_EQ(state.staging(), nullptr);
    const Bytes first = Feed(pcm, {kBlock + 10}).front();
    EXPECT_EQ(state.stagingCapacity(), std::size_t(kBlock + 10 + 2 * kBlock));
    const Bytes expected = ReferenceStream(pcm, stereo);
    EXPECT_EQ(first, Bytes(expected.begin(), expected.begin() + 768));
}

TEST_F(EncoderStateTest, OpenDuringAStreamAbandonsIt) {
    state.Open(&stereo);
    Feed(pcm, {kBlock + 5000});
    const MediaParams other = AudioStream(44100, 2, 192000);
    EXPECT_EQ(state.Open(&other), 100);
    EXPECT_EQ(state.stagedBytes(), 0);
    EXPECT_EQ(state.staging(), nullptr);

    const std::vector<int16_t> pcm44 = SinePcm(2, 44100, 4 * 1536);
    const Bytes frames = Joined(Feed(pcm44, {4 * kBlock}));
    EXPECT_EQ(frames, ReferenceStream(pcm44, other));
}

TEST_F(EncoderStateTest, EncodeWithoutAnOpenStreamWritesNothing) {
    std::vector<uint8_t> out(4 * 3840);
    EXPECT_EQ(state.Encode(pcm.data(), kBlock, out.data()), 0);
    state.Open(&stereo);
    state.Close();
    EXPECT_EQ(state.Encode(pcm.data(), kBlock, out.data()), 0);
}

TEST_F(EncoderStateTest, ArgumentsThatCannotBeHonouredLeaveTheStreamAsItWas) {
    state.Open(&stereo);
    Feed(pcm, {1000});
    std::vector<uint8_t> out(4 * 3840);
    EXPECT_EQ(state.Encode(pcm.data(), -1, out.data()), 0);
    EXPECT_EQ(state.Encode(nullptr, kBlock, out.data()), 0);
    EXPECT_EQ(state.Encode(pcm.data(), kBlock, nullptr), 0);
    EXPECT_EQ(state.stagedBytes(), 1000);
    // Without an output area a call may still stage what completes no frame.
    EXPECT_EQ(state.Encode(pcm.data(), 100, nullptr), 0);
    EXPECT_EQ(state.stagedBytes(), 1100);
}

TEST(EncoderStateRefused, ParametersTheLibraryRefusesNeverReachIt) {
    const MediaParams refused[] = {AudioStream(22050, 2, 192000), AudioStream(48000, 0, 192000),
                                   AudioStream(48000, 7, 192000), AudioStream(48000, -2, 192000),
                                   AudioStream(0, 2, 192000)};
    const std::vector<int16_t> pcm = SinePcm(2, 48000, 3 * 1536);
    std::vector<uint8_t> out(4 * 3840);
    for (const MediaParams& params : refused) {
        EncoderState state;
        EXPECT_EQ(state.Open(&params), 100);
        EXPECT_FALSE(state.library().isOpen());
        EXPECT_NE(state.outputBuffer(), nullptr);
        EXPECT_EQ(state.Encode(pcm.data(), 3 * kBlock, out.data()), 0);
        EXPECT_EQ(state.stagedBytes(), 0);
    }
    EncoderState state;
    EXPECT_EQ(state.Open(nullptr), 100);
    EXPECT_EQ(state.Encode(pcm.data(), 3 * kBlock, out.data()), 0);
}

TEST(EncoderStateLibrary, ABlockTheLibraryCannotEncodeYieldsNoBytesAndTheStreamGoesOn) {
    // Full-scale noise on six channels does not always fit a 40 kbit/s
    // frame; silence does. Ten silent blocks, ten of noise, ten silent.
    const MediaParams params = AudioStream(48000, 6, 40000);
    constexpr int kFrameBytes = 160;
    const std::size_t blockSamples = 1536 * 6;
    std::vector<int16_t> pcm(30 * blockSamples, 0);
    uint32_t seed = 1;
    for (std::size_t i = 10 * blockSamples; i < 20 * blockSamples; ++i) {
        seed = seed * 1664525u + 1013904223u;
        pcm[i] = int16_t(seed >> 16);
    }
    EncoderState state;
    state.Open(&params);
    ASSERT_TRUE(state.library().isOpen());
    std::vector<uint8_t> out(31 * 3840);
    const int32_t written = state.Encode(pcm.data(), int32_t(pcm.size() * 2), out.data());
    EXPECT_EQ(state.stagedBytes(), 0);

    // The count is what was really written: whole frames only, fewer than
    // the blocks given, and the silent blocks after the noise still encode.
    ASSERT_EQ(written % kFrameBytes, 0);
    EXPECT_LT(written, 30 * kFrameBytes);
    EXPECT_GE(written, 20 * kFrameBytes);
    for (int32_t at = 0; at < written; at += kFrameBytes) {
        EXPECT_EQ(out[at], 0x0B) << "frame at " << at;
        EXPECT_EQ(out[at + 1], 0x77) << "frame at " << at;
    }
}

struct ChannelCase {
    int32_t channels;
    int32_t bitRate;
};

class ChannelCountTest : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelCountTest, ABlockIsOneFrameOfEveryChannel) {
    const auto [channels, bitRate] = GetParam();
    const MediaParams params = AudioStream(48000, channels, bitRate);
    const std::vector<int16_t> pcm = SinePcm(channels, 48000, 3 * 1536);
    const int32_t block = 1536 * channels * 2;
    EncoderState state;
    state.Open(&params);
    ASSERT_TRUE(state.library().isOpen());
    EXPECT_EQ(state.blockBytes(), block);

    std::vector<uint8_t> out(4 * 3840);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    EXPECT_EQ(state.Encode(bytes, block - 2, out.data()), 0);
    const int32_t length = state.Encode(bytes + block - 2, block + 2, out.data());
    EXPECT_EQ(state.stagedBytes(), 0);
    EXPECT_EQ(state.stagingCapacity(), std::size_t(3 * block - 2));

    const Bytes expected = ReferenceStream(pcm, params);
    ASSERT_GT(length, 0);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + length), Bytes(expected.begin(), expected.begin() + length));
    EXPECT_EQ(std::size_t(length), expected.size() / 3 * 2);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ChannelCountTest,
                         ::testing::Values(ChannelCase{1, 96000}, ChannelCase{3, 256000},
                                           ChannelCase{6, 448000}));

// Fails every allocation after the first `budget` ones.
int gAllocationBudget = 0;
uint8_t* RationedAllocate(std::size_t bytes) {
    return gAllocationBudget-- > 0 ? EncoderState::AllocateBytes(bytes) : nullptr;
}

TEST(EncoderStateMemory, FailedAllocationsWriteNothingAndKeepNothing) {
    const MediaParams stereo = AudioStream(48000, 2, 192000);
    const std::vector<int16_t> pcm = SinePcm(2, 48000, 4 * 1536);
    std::vector<uint8_t> out(8 * 3840);

    gAllocationBudget = 0;  // no output buffer
    EncoderState noOutput(RationedAllocate);
    EXPECT_EQ(noOutput.Open(&stereo), 100);
    EXPECT_EQ(noOutput.Encode(pcm.data(), 2 * kBlock, out.data()), 0);

    gAllocationBudget = 1;  // no staging buffer
    EncoderState noStaging(RationedAllocate);
    noStaging.Open(&stereo);
    EXPECT_EQ(noStaging.Encode(pcm.data(), 2 * kBlock, out.data()), 0);
    EXPECT_EQ(noStaging.stagedBytes(), 0);

    gAllocationBudget = 2;  // the staging buffer cannot grow: staged bytes stay
    EncoderState noGrowth(RationedAllocate);
    noGrowth.Open(&stereo);
    EXPECT_EQ(noGrowth.Encode(pcm.data(), 100, out.data()), 0);
    EXPECT_EQ(noGrowth.Encode(pcm.data() + 50, 3 * kBlock, out.data()), 0);
    EXPECT_EQ(noGrowth.stagedBytes(), 100);
}

}  // namespace
}  // namespace a52enc
