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
