#include "ima_adpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ima_codec.h"
#include "ima_trellis.h"
#include "test_support.h"

namespace quellory::ima {
namespace {

using rgbmovie::testing::DecayingNotes;
using rgbmovie::testing::QuietTonesWithTremolo;
using rgbmovie::testing::SnrDb;
using rgbmovie::testing::SweepWithNoise;

TEST(ImaAdpcm, SamplesPerBlockFollowTheLayout) {
    struct Case {
        int blockAlign, channels, samples;
    } cases[] = {{256, 1, 505}, {512, 2, 505}, {1024, 2, 1017}, {2048, 2, 2041}, {1024, 1, 2041},
                 {0, 2, 0},     {8, 2, 0},     {1022, 2, 0},    {256, 0, 0},     {256, 9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SamplesPerBlock(c.blockAlign, c.channels), c.samples)
            << c.blockAlign << " bytes, " << c.channels << " channels";
}

class ImaEncoder : public ::testing::TestWithParam<CodeSearch> {};

INSTANTIATE_TEST_SUITE_P(BothSearches, ImaEncoder, ::testing::Values(CodeSearch::kTrellis, CodeSearch::kNearest),
                         [](const auto& info) { return info.param == CodeSearch::kTrellis ? "Trellis" : "Nearest"; });

TEST_P(ImaEncoder, BlockHeadersHoldFirstSampleAndCarriedStepIndex) {
    BlockEncoder encoder(2, 1024, GetParam());
    const auto pcm = SweepWithNoise(22050, 2, 0.2, 1.0);
    const int frames = encoder.samplesPerBlock();
    std::vector<uint8_t> block(1024);
    std::vector<int16_t> decoded(std::size_t(frames) * 2);
    std::array<int, kMaxChannels> endIndex{};
    for (int b = 0; b < 3; ++b) {
        const int16_t* in = &pcm[std::size_t(b) * frames * 2];
        encoder.EncodeBlock(in, block.data());
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(int16_t(block[4 * c] | block[4 * c + 1] << 8), in[c]);
            EXPECT_LE(block[4 * c + 2], kMaxStepIndex);
            EXPECT_EQ(block[4 * c + 3], 0) << "ffmpeg rejects a block otherwise";
            // A decoder ends a block where the encoder starts the next.
            if (b > 0) {
                EXPECT_EQ(block[4 * c + 2], endIndex[c]) << "block " << b;
            }
        }
        DecodeBlock(block.data(), 2, 1024, decoded.data(), &endIndex);
        EXPECT_GT(SnrDb(std::vector<int16_t>(in, in + decoded.size()), decoded), 15.0);
    }
}

TEST_P(ImaEncoder, SilenceAndFullScaleSquareStayClean) {
    BlockEncoder encoder(1, 256, GetParam());
    const int frames = encoder.samplesPerBlock();
    std::vector<int16_t> square(std::size_t(frames) * 4);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 40) % 2 ? 32767 : -32768;
    std::vector<uint8_t> block(256);
    std::vector<int16_t> decoded(static_cast<std::size_t>(frames));
    for (int b = 0; b < 4; ++b) {
        encoder.EncodeBlock(&square[std::size_t(b) * frames], block.data());
        DecodeBlock(block.data(), 1, 256, decoded.data());
        // The reconstruction clamps instead of wrapping at full scale: once
        // it has caught up with a jump it stays on the right side.
        for (int i = 0; i < frames; ++i) {
            const std::size_t n = std::size_t(b) * frames + i;
            if (n % 40 >= 20) {
                EXPECT_EQ(decoded[i] > 0, square[n] > 0) << "sample " << n;
            }
        }
    }
    BlockEncoder quiet(1, 256, GetParam());
    std::vector<int16_t> silence(std::size_t(frames), 0);
    quiet.EncodeBlock(silence.data(), block.data());
    DecodeBlock(block.data(), 1, 256, decoded.data());
    EXPECT_EQ(decoded, silence);
}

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

// The SIMD lanes and the portable ones compute the same integers: the
// same codes, end index and cost, for every channel count, at the rails,
// on blocks shorter than the look-ahead and from any start index.
TEST(ImaTrellis, PortableLanesChooseWhatTheSimdLanesChoose) {
    for (int channels : {1, 2, 3}) {
        auto loud = SweepWithNoise(22050, channels, 0.1, 1.0);
        for (std::size_t i = 0; i < loud.size(); i += 29) loud[i] = i % 2 ? 32767 : -32768;
        const std::vector<int16_t> signals[] = {loud, QuietTonesWithTremolo(22050, channels, 0.1),
                                                DecayingNotes(22050, channels, 0.1)};
        const int frames = 1017;
        TrellisSearch fast(channels, frames), portable(channels, frames, TrellisSearch::Lanes::kPortable);
        for (const auto& pcm : signals)
            for (int count : {1, 2, 3, 64, frames})
                for (int start : {0, 40, 88}) {
                    SCOPED_TRACE(::testing::Message() << channels << " channels, " << count << " samples from index "
                                                    << start);
                    std::vector<uint8_t> a(std::size_t(channels) * frames), b(a.size());
                    int startIndex[kMaxChannels], endA[kMaxChannels], endB[kMaxChannels];
                    int64_t costA[kMaxChannels], costB[kMaxChannels];
                    std::fill_n(startIndex, channels, start);
                    fast.Search(pcm.data(), count, startIndex, a.data(), frames, endA, costA);
                    portable.Search(pcm.data(), count, startIndex, b.data(), frames, endB, costB);
                    EXPECT_EQ(a, b);
                    EXPECT_TRUE(std::equal(endA, endA + channels, endB));
                    EXPECT_TRUE(std::equal(costA, costA + channels, costB));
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

int CountDrivers(DriverId, void* instance, uint32_t support) {
    EXPECT_EQ(support & kSupportConverter, kSupportConverter);
    ++*static_cast<int*>(instance);
    return 0;  // stop after the first
}

TEST(ImaCodec, DriverTableOffersAnImaEncoder) {
    int seen = 0;
    EnumerateDrivers(CountDrivers, &seen);
    EXPECT_EQ(seen, 1);
    ASSERT_FALSE(InstalledDrivers().empty());
    DriverId id = &InstalledDrivers()[0];
    DriverDetails details;
    ASSERT_TRUE(GetDriverDetails(id, &details));
    EXPECT_NE(details.longName.find("IMA"), std::string::npos);
    DriverDescription stranger{"x", "IMA", true};
    EXPECT_FALSE(GetDriverDetails(&stranger, &details));
    EXPECT_EQ(OpenDriver(&stranger), nullptr);
}

struct Formats {
    rgbmovie::WaveFormatEx pcm{rgbmovie::kWaveFormatPcm, 2, 22050, 88200, 4, 16, 0};
    rgbmovie::ImaAdpcmWaveFormat ima{{rgbmovie::kWaveFormatImaAdpcm, 2, 22050, 22201, 1024, 4, 2}, 1017};
};

TEST(ImaCodec, ConversionRefusesFormatsItCannotMake) {
    Driver* driver = OpenDriver(&InstalledDrivers()[0]);
    ASSERT_NE(driver, nullptr);
    auto refused = [&](auto change) {
        Formats f;
        change(f);
        ConversionStream* stream = OpenConversion(driver, f.pcm, f.ima);
        CloseConversion(stream);
        return stream == nullptr;
    };
    EXPECT_FALSE(refused([](Formats&) {}));
    EXPECT_TRUE(refused([](Formats& f) { f.ima.wfx.nBlockAlign = 0; }));
    EXPECT_TRUE(refused([](Formats& f) { f.ima.wSamplesPerBlock = 1000; }));
    EXPECT_TRUE(refused([](Formats& f) { f.pcm.nSamplesPerSec = 44100; }));
    EXPECT_TRUE(refused([](Formats& f) { f.pcm.wBitsPerSample = 8; }));
    EXPECT_TRUE(refused([](Formats& f) { f.ima.wfx.nChannels = f.pcm.nChannels = 0; }));
    CloseDriver(driver);
}

TEST(ImaCodec, ConvertsWholeBlocksOnly) {
    Driver* driver = OpenDriver(&InstalledDrivers()[0]);
    Formats f;
    ConversionStream* stream = OpenConversion(driver, f.pcm, f.ima);
    ASSERT_NE(stream, nullptr);
    std::vector<uint8_t> pcm(88200, 0x10), out(10240);
    struct Case {
        uint32_t source, destination, used, produced;
    } cases[] = {{4096, 10240, 4068, 1024},
                 {4067, 10240, 0, 0},
                 {88200, 10240, 40680, 10240},
                 {88200, 3000, 8136, 2048}};
    for (const Case& c : cases) {
        ConversionHeader header;
        header.source = pcm.data();
        header.sourceLength = c.source;
        header.destination = out.data();
        header.destinationLength = c.destination;
        ASSERT_TRUE(ConvertBlocks(stream, &header));
        EXPECT_EQ(header.sourceLengthUsed, c.used) << c.source << " into " << c.destination;
        EXPECT_EQ(header.destinationLengthUsed, c.produced) << c.source << " into " << c.destination;
    }
    CloseConversion(stream);
    CloseDriver(driver);
}

}  // namespace
}  // namespace quellory::ima
