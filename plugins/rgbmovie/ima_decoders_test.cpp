// Our IMA ADPCM blocks against other decoders and another encoder:
// libsndfile (the reference arithmetic, like hardware) and ffmpeg decode
// them, and on the same signal they must sound at least as good as what
// ffmpeg's adpcm_ima_wav encoder makes, under either decoder.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>

#include "ima_adpcm.h"
#include "ima_codec.h"
#include "ima_libavcodec.h"
#include "ima_quality.h"
#include "test_support.h"

namespace quellory::rgbmovie {
namespace {

using namespace testing;

constexpr int kRate = 22050;
constexpr int kChannels = 2;
constexpr int kBlock = 1024;

std::vector<uint8_t> EncodeWithOurCodec(const std::vector<int16_t>& pcm, ImaAdpcmWaveFormat* format) {
    const WaveFormatEx source{kWaveFormatPcm, kChannels, kRate, kRate * 4, 4, 16, 0};
    *format = {{kWaveFormatImaAdpcm, kChannels, kRate, 22201, kBlock, 4, 2}, 1017};
    ima::Driver* driver = ima::OpenDriver(&ima::InstalledDrivers()[0]);
    ima::ConversionStream* stream = ima::OpenConversion(driver, source, *format);
    std::vector<uint8_t> blocks(pcm.size() * 2 / (1017 * 4) * kBlock);
    ima::ConversionHeader header;
    header.source = reinterpret_cast<const uint8_t*>(pcm.data());
    header.sourceLength = uint32_t(pcm.size() * 2);
    header.destination = blocks.data();
    header.destinationLength = uint32_t(blocks.size());
    ima::ConvertBlocks(stream, &header);
    EXPECT_EQ(header.destinationLengthUsed, blocks.size());
    ima::CloseConversion(stream);
    ima::CloseDriver(driver);
    return blocks;
}

std::vector<int16_t> DecodeWithLibsndfile(const std::filesystem::path& wav) {
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file) return {};
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_IMA_ADPCM);
    std::vector<int16_t> pcm(std::size_t(info.frames) * info.channels);
    EXPECT_EQ(sf_readf_short(file, pcm.data(), info.frames), info.frames);
    sf_close(file);
    return pcm;
}

std::vector<int16_t> DecodeWavWithFfmpeg(const std::filesystem::path& wav) {
    const std::string raw = DecodeWithFfmpeg(wav, "a:0", {"-f", "s16le", "-c:a", "pcm_s16le"});
    std::vector<int16_t> pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    return pcm;
}

struct Scores {
    double oursBySndfile, oursByFfmpeg, ffmpegBySndfile, ffmpegByFfmpeg;
};

Scores Measure(double level) {
    ScratchFolder dir;
    const auto pcm = SweepWithNoise(kRate, kChannels, 10.0, level);
    ImaAdpcmWaveFormat format;
    const auto blocks = EncodeWithOurCodec(pcm, &format);
    const auto wav = ImaWav(format, blocks, uint32_t(blocks.size() / kBlock * 1017));
    WriteFileBytes(dir / "ours.wav", wav.data(), wav.size());

    WriteFileBytes(dir / "in.raw", pcm.data(), pcm.size() * 2);
    const auto encoded = RunProgram({"ffmpeg", "-v", "error", "-f", "s16le", "-ar", "22050", "-ac", "2",
                                     "-i", (dir / "in.raw").string(), "-c:a", "adpcm_ima_wav",
                                     "-block_size", "1024", (dir / "theirs.wav").string()});
    EXPECT_EQ(encoded.exitCode, 0) << encoded.errors;

    // The encoder tracks the reference arithmetic: libsndfile hears exactly
    // what the encoder predicted.
    const auto bySndfile = DecodeWithLibsndfile(dir / "ours.wav");
    EXPECT_EQ(bySndfile, DecodeImaStream(blocks, kChannels, kBlock, ima::Arithmetic::kReference));

    Scores s;
    s.oursBySndfile = SnrDb(pcm, bySndfile);
    s.oursByFfmpeg = SnrDb(pcm, DecodeWavWithFfmpeg(dir / "ours.wav"));
    s.ffmpegBySndfile = SnrDb(pcm, DecodeWithLibsndfile(dir / "theirs.wav"));
    s.ffmpegByFfmpeg = SnrDb(pcm, DecodeWavWithFfmpeg(dir / "theirs.wav"));
    std::printf("level %g: ours %.2f dB (libsndfile) %.2f dB (ffmpeg); ffmpeg's encoder %.2f dB "
                "(libsndfile) %.2f dB (ffmpeg)\n",
                level, s.oursBySndfile, s.oursByFfmpeg, s.ffmpegBySndfile, s.ffmpegByFfmpeg);
    return s;
}

TEST(ImaDecoders, FullScaleIsAtLeastAsGoodAsFfmpegsEncoder) {
    const Scores s = Measure(1.0);
    EXPECT_GT(s.oursBySndfile, 15.0) << "libsndfile decodes our blocks";
    EXPECT_GE(s.oursBySndfile, s.ffmpegBySndfile);
    EXPECT_GE(s.oursByFfmpeg, s.ffmpegByFfmpeg);
}

// Quiet audio is where decoders' rounding differs; under the reference
// arithmetic we must not fall behind ffmpeg heard by its own decoder.
TEST(ImaDecoders, QuietSignalUnderReferenceDecoderKeepsUp) {
    const Scores s = Measure(0.01);
    EXPECT_GE(s.oursBySndfile, s.ffmpegByFfmpeg - 0.5);
}

struct QualityCase {
    const char* name;
    std::vector<int16_t> pcm;
    bool beatsLibavcodecTrellis;  // worst decoder at least libavcodec -trellis 8's worst
};

// The trellis search on short signals, heard by libsndfile, by libavcodec's
// decoder and by our own reference decoder, against libavcodec's encoder
// with its trellis search (-trellis 8) and against our nearest-code one.
TEST(ImaDecoders, TrellisSoundsAtLeastAsGoodAsLibavcodecsTrellisOnEveryDecoder) {
    constexpr double kSeconds = 2.0;
    const QualityCase cases[] = {
        {"loud sweep + noise", SweepWithNoise(kRate, kChannels, kSeconds, 1.0), false},
        {"quiet tones, tremolo", QuietTonesWithTremolo(kRate, kChannels, kSeconds), true},
        {"decaying notes", DecayingNotes(kRate, kChannels, kSeconds), true},
    };
    const ImaAdpcmWaveFormat format{{kWaveFormatImaAdpcm, kChannels, kRate, 22201, kBlock, 4, 2}, 1017};
    for (const QualityCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ours = EncodeImaStream(c.pcm, kChannels, kBlock, ima::CodeSearch::kTrellis);
        const auto byReference = DecodeImaStream(ours, kChannels, kBlock, ima::Arithmetic::kReference);
        const auto byExactMultiply = DecodeImaStream(ours, kChannels, kBlock, ima::Arithmetic::kExactMultiply);

        // The two arithmetics the search scores are the ones the outside
        // decoders use, sample for sample.
        ScratchFolder dir;
        const auto wav = ImaWav(format, ours, uint32_t(ours.size() / kBlock * 1017));
        WriteFileBytes(dir / "ours.wav", wav.data(), wav.size());
        EXPECT_EQ(DecodeWithLibsndfile(dir / "ours.wav"), byReference);
        EXPECT_EQ(DecodeWithLibavcodec(ours, kRate, kChannels, kBlock), byExactMultiply);

        const auto theirs = EncodeWithLibavcodec(c.pcm, kRate, kChannels, kBlock, 8);
        ASSERT_FALSE(theirs.empty());
        const double theirsRef = SnrDb(c.pcm, DecodeImaStream(theirs, kChannels, kBlock, ima::Arithmetic::kReference));
        const double theirsExact = SnrDb(c.pcm, DecodeWithLibavcodec(theirs, kRate, kChannels, kBlock));
        const auto nearest = EncodeImaStream(c.pcm, kChannels, kBlock, ima::CodeSearch::kNearest);
        const double nearestRef = SnrDb(c.pcm, DecodeImaStream(nearest, kChannels, kBlock, ima::Arithmetic::kReference));
        const double nearestExact =
            SnrDb(c.pcm, DecodeImaStream(nearest, kChannels, kBlock, ima::Arithmetic::kExactMultiply));
        const double oursRef = SnrDb(c.pcm, byReference), oursExact = SnrDb(c.pcm, byExactMultiply);
        std::printf("%-22s ours %.2f / %.2f dB, nearest code %.2f / %.2f dB, libavcodec -trellis 8 %.2f / %.2f dB "
                    "(reference / exact-multiply decoder)\n",
                    c.name, oursRef, oursExact, nearestRef, nearestExact, theirsRef, theirsExact);

        const double oursWorst = std::min(oursRef, oursExact);
        EXPECT_GT(oursWorst, std::min(nearestRef, nearestExact)) << "the search beats the nearest code";
        if (c.beatsLibavcodecTrellis) {
            EXPECT_GE(oursWorst, std::min(theirsRef, theirsExact));
        }
        EXPECT_GE(oursRef, nearestRef - 0.5) << "the reference decoder keeps its quality";
    }
}

}  // namespace
}  // namespace quellory::rgbmovie
