#include "ima_trellis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ima_adpcm.h"
#include "test_support.h"

namespace quellory::ima {

void PrintTo(TrellisSearch::Lanes lanes, std::ostream* out) { *out << TrellisSearch::LanesName(lanes); }

namespace {

using rgbmovie::testing::DecayingNotes;
using rgbmovie::testing::EncodeImaStream;
using rgbmovie::testing::QuietTonesWithTremolo;
using rgbmovie::testing::SweepWithNoise;
using Lanes = TrellisSearch::Lanes;

// The search's own account of a path must be what the two decoders make
// of the codes it hands back, clamping at the rails included.
TEST(ImaTrellis, ReportedCostIsWhatBothDecodersMakeOfTheCodes) {
    const int frames = SamplesPerBlock(1024, 2);
    auto loud = SweepWithNoise(22050, 2, 0.1, 1.0);
    for (std::size_t i = 0; i < loud.size(); i += 37) loud[i] = i % 2 ? 32767 : -32768;
    const std::vector<int16_t> signals[] = {loud, QuietTonesWithTremolo(22050, 2, 0.1)};
    TrellisSearch search(2, frames);
    for (const auto& pcm : signals) {
        for (int start : {0, 30, 88}) {
            std::vector<uint8_t> block(1024, 0), nibbles(std::size_t(2) * frames);
            int startIndex[2] = {start, start}, endIndex[2];
            int64_t cost[2];
            search.Search(pcm.data(), frames, startIndex, nibbles.data(), std::size_t(frames), endIndex, cost);
            // Pack the codes into a block and decode it both ways.
            for (int c = 0; c < 2; ++c) {
                block[4 * c] = uint8_t(pcm[c]);
                block[4 * c + 1] = uint8_t(uint16_t(pcm[c]) >> 8);
                block[4 * c + 2] = uint8_t(start);
            }
            for (int g = 0; g < (frames - 1) / 8; ++g)
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < 4; ++k)
                        block[8 + 8 * g + 4 * c + k] = uint8_t(nibbles[std::size_t(c) * frames + 8 * g + 2 * k] |
                                                               nibbles[std::size_t(c) * frames + 8 * g + 2 * k + 1] << 4);
            std::vector<int16_t> ref(std::size_t(2) * frames), exact(ref.size());
            std::array<int, kMaxChannels> refEnd{}, exactEnd{};
            DecodeBlock(block.data(), 2, 1024, ref.data(), &refEnd);
            DecodeBlock(block.data(), 2, 1024, exact.data(), &exactEnd, Arithmetic::kExactMultiply);
            for (int c = 0; c < 2; ++c) {
                int64_t expected = 0;
                for (int i = 1; i < frames; ++i) {
                    const int64_t x = pcm[std::size_t(i) * 2 + c];
                    const int64_t r = x - ref[std::size_t(i) * 2 + c], e = x - exact[std::size_t(i) * 2 + c];
                    expected += TrellisSearch::kReferenceWeight * r * r + e * e;
                }
                EXPECT_EQ(cost[c], expected) << "channel " << c << ", start " << start;
                EXPECT_EQ(endIndex[c], refEnd[c]);
                EXPECT_EQ(endIndex[c], exactEnd[c]) << "the step index is the same in both arithmetics";
            }
        }
    }
}

// The encoder computes in integers only, so the 64-bit and the 32-bit
// builds (and the Windows one, whose files the Windows tests compare with
// the 32-bit build's) write the same bytes; this digest of one stream
// pins them.
// The sound is made of integers too (libm's sine differs between builds):
// loud noise over a sweeping triangle, the triangle quiet, then decaying.
TEST(ImaTrellis, EveryBuildWritesTheSameStream) {
    constexpr int kFrames = 19 * 1017;
    std::vector<int16_t> pcm(2 * kFrames);
    uint32_t seed = 1;
    uint32_t phase = 0;
    for (int n = 0; n < kFrames; ++n) {
        phase += 2000 + uint32_t(n) / 4;
        const int saw = int(phase & 0xFFFF) - 32768;
        const int triangle = 2 * std::abs(saw) - 32768;
        for (int c = 0; c < 2; ++c) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 16) - 32768;
            const int part = 3 * n / kFrames;
            const int value = part == 0   ? (7 * triangle + 3 * noise) / 10
                              : part == 1 ? triangle / 100
                                          : triangle >> (1 + (n % 3000) / 400);
            pcm[std::size_t(2 * n + c)] = int16_t(c ? value : std::min(-value, 32767));
        }
    }
    const auto blocks = rgbmovie::testing::EncodeImaStream(pcm, 2, 1024, CodeSearch::kTrellis);
    ASSERT_EQ(blocks.size(), 19u * 1024);
    uint64_t digest = 0xcbf29ce484222325;  // FNV-1a
    for (uint8_t byte : blocks) digest = (digest ^ byte) * 0x100000001b3;
    EXPECT_EQ(digest, 0x5caa35abeaa4009fu) << std::hex << digest;
}

// Stereo signals where the forms could part: the benchmark's three, the
// rails, silence, and a jump from one rail to the other at a block boundary.
struct Signal {
    std::string name;
    std::vector<int16_t> pcm;
};

std::vector<int16_t> Squares(int frames, int period0, int period1) {
    std::vector<int16_t> pcm(2 * std::size_t(frames));
    for (int n = 0; n < frames; ++n) {
        pcm[2 * std::size_t(n)] = (n / period0) % 2 ? 32767 : -32768;
        pcm[2 * std::size_t(n) + 1] = (n / period1) % 2 ? -32768 : 32767;
    }
    return pcm;
}

const std::vector<Signal>& StereoSignals() {
    static const std::vector<Signal> signals = [] {
        constexpr int kRate = 22050, kBlock = 1017;  // frames of a 1024-byte stereo block
        std::vector<Signal> out = {
            {"loud sweep + noise", SweepWithNoise(kRate, 2, 0.5, 1.0)},
            {"quiet tones, tremolo", QuietTonesWithTremolo(kRate, 2, 0.5)},
            {"decaying notes", DecayingNotes(kRate, 2, 0.5)},
            {"full-scale squares", Squares(4 * kBlock, 1, 3)},
            {"slow full-scale squares", Squares(4 * kBlock, 37, kBlock)},
            {"silence", std::vector<int16_t>(2 * 4 * kBlock, 0)},
        };
        // Each channel at one rail for a block, then at the other: the next
        // block starts with the jump in its header and a small step index.
        std::vector<int16_t> jump(2 * 3 * kBlock);
        for (std::size_t n = 0; n < jump.size() / 2; ++n) {
            const bool after = n >= kBlock;
            jump[2 * n] = after ? 32767 : -32768;
            jump[2 * n + 1] = after ? -32768 : 32767;
        }
        out.push_back({"rail to rail at a block boundary", jump});
        return out;
    }();
    return signals;
}

// The identity tests run once per form of the lanes; a form this
// processor lacks is skipped and says so.
class TrellisForm : public ::testing::TestWithParam<Lanes> {
protected:
    void SetUp() override {
        if (!TrellisSearch::LanesRun(GetParam()))
            GTEST_SKIP() << "this processor has no " << TrellisSearch::LanesName(GetParam())
                         << ": that form compiled but is not run here";
    }
};

INSTANTIATE_TEST_SUITE_P(EveryForm, TrellisForm,
                         ::testing::Values(Lanes::kSse2, Lanes::kAvx2, Lanes::kFastest),
                         [](const auto& info) { return std::string(TrellisSearch::LanesName(info.param)); });

// Whole streams through the encoder (the first block's index search runs
// the search on short blocks too), in the plugin's 1024-byte blocks, in
// 2048-byte ones and in 40-byte ones of 33 frames, whose blocks end off
// the rhythm of the signals.
TEST_P(TrellisForm, EncodesTheStreamThePortableLanesEncode) {
    for (const Signal& signal : StereoSignals())
        for (int blockAlign : {1024, 2048, 40}) {
            SCOPED_TRACE(::testing::Message() << signal.name << ", " << blockAlign << "-byte blocks");
            const auto expected = EncodeImaStream(signal.pcm, 2, blockAlign, CodeSearch::kTrellis, Lanes::kPortable);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(EncodeImaStream(signal.pcm, 2, blockAlign, CodeSearch::kTrellis, GetParam()), expected);
        }
}

// The search alone: the same codes, end index and cost for every channel
// count (a wide form leaves all but stereo to SSE2), on blocks shorter than
// the look-ahead and from any start index.
TEST_P(TrellisForm, ChoosesWhatThePortableLanesChoose) {
    for (int channels : {1, 2, 3}) {
        auto loud = SweepWithNoise(22050, channels, 0.1, 1.0);
        for (std::size_t i = 0; i < loud.size(); i += 29) loud[i] = i % 2 ? 32767 : -32768;
        const std::vector<int16_t> signals[] = {loud, QuietTonesWithTremolo(22050, channels, 0.1),
                                                DecayingNotes(22050, channels, 0.1)};
        const int frames = 1017;
        TrellisSearch form(channels, frames, GetParam()), portable(channels, frames, Lanes::kPortable);
        for (const auto& pcm : signals)
            for (int count : {1, 2, 3, 4, 63, frames})
                for (int start : {0, 40, 88}) {
                    SCOPED_TRACE(::testing::Message() << channels << " channels, " << count << " samples from index "
                                                    << start);
                    std::vector<uint8_t> a(std::size_t(channels) * frames), b(a.size());
                    int startIndex[kMaxChannels], endA[kMaxChannels], endB[kMaxChannels];
                    int64_t costA[kMaxChannels], costB[kMaxChannels];
                    std::fill_n(startIndex, channels, start);
                    form.Search(pcm.data(), count, startIndex, a.data(), frames, endA, costA);
                    portable.Search(pcm.data(), count, startIndex, b.data(), frames, endB, costB);
                    EXPECT_EQ(a, b);
                    EXPECT_TRUE(std::equal(endA, endA + channels, endB));
                    EXPECT_TRUE(std::equal(costA, costA + channels, costB));
                }
    }
}

}  // namespace
}  // namespace quellory::ima
