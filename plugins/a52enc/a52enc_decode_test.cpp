// Streams written through the plugin's slots, checked by decoders that we did
// not write: FFmpeg's command-line tools and liba52's a52dec.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <ostream>
#include <vector>

#include "plugin_library.h"
#include "test_support.h"

namespace {

using a52enc::testing::AudioStream;
using a52enc::testing::ReadFileBytes;
using a52enc::testing::ScratchFolder;
using a52enc::testing::SinePcm;
using quellory::host::PluginLibrary;

// The encoder's priming delay: decoded audio lags the input by this much.
constexpr int kDelaySamples = 256;
constexpr int kFrameSamples = 1536;

std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes, std::size_t from = 0) {
    std::vector<int16_t> samples((bytes.size() - std::min(from, bytes.size())) / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + from, samples.size() * 2);
    return samples;
}

// The samples of a 16-bit PCM WAV file; its channel count goes to `channels`.
std::vector<int16_t> ReadWav(const std::filesystem::path& path, int* channels) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    *channels = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 12 <= bytes.size())
            *channels = bytes[at + 10] | bytes[at + 11] << 8;
        // The samples run to the end of the file, whatever the data size says.
        if (std::memcmp(&bytes[at], "data", 4) == 0) return AsSamples(bytes, at + 8);
        if (size > bytes.size() - at - 8) break;
        at += 8 + size;
    }
    return {};
}

// Signal-to-noise ratio in dB of one channel of `decoded` against the sine
// that was encoded, after the priming delay and past the first frame.
double SineSnr(const std::vector<int16_t>& decoded, int channels, int channel) {
    const std::size_t frames = decoded.size() / channels;
    double signal = 0, noise = 0;
    for (std::size_t i = kFrameSamples; i + kDelaySamples < frames; ++i) {
        const double expected = a52enc::testing::SineSample(channel, 48000, int64_t(i));
        const double error = decoded[(i + kDelaySamples) * channels + channel] - expected;
        signal += expected * expected;
        noise += error * error;
    }
    return 10.0 * std::log10(signal / noise);
}

class A52encDecode : public ::testing::Test {
protected:
    // Encodes `seconds` of sines through the slots in 4096-byte calls.
    std::filesystem::path Encode(const MediaParams& params, int seconds, const char* name) {
        pcm = SinePcm(params.audio.channels, params.audio.sampleRate, params.audio.sampleRate * seconds);
        const auto path = folder / name;
        EXPECT_TRUE(a52enc::testing::EncodeToFile(encoder, format, params, pcm, 4096, path));
        return path;
    }

    // Runs a decoder; what it says on standard error shows when it fails.
    int RunTool(const std::vector<std::string>& argv, const std::string& in = "", const std::string& out = "") {
        const auto result = quellory::testing::RunProgram(argv, {in, out});
        if (result.exitCode != 0) ADD_FAILURE() << argv[0] << ": " << result.errors;
        return result.exitCode;
    }

    ScratchFolder folder;
    PluginLibrary plugin = PluginLibrary::Open(A52ENC_PLUGIN_PATH);
    const EncoderDescriptor& encoder = *plugin.FindEncoder(FourCC("AC3 "));
    const FileFormatDescriptor& format = *plugin.FindFormat(FourCC("ac3 "));
    std::vector<int16_t> pcm;
};

TEST_F(A52encDecode, TenSecondsOfStereoDecodeCleanlyWithFfmpegAndLiba52) {
    const auto ac3 = Encode(AudioStream(48000, 2, 192000), 10, "sine.ac3");
    // Close drops the PCM that never filled a frame.
    const std::size_t frames = 48000 * 10 / kFrameSamples;
    ASSERT_EQ(std::filesystem::file_size(ac3), frames * 768);

    const auto raw = folder / "ffmpeg.raw";
    ASSERT_EQ(RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", ac3.string(), "-f", "s16le",
                         "-c:a", "pcm_s16le", raw.string()}),
              0);
    const std::vector<int16_t> byFfmpeg = AsSamples(ReadFileBytes(raw));

    const auto wav = folder / "a52dec.wav";
    ASSERT_EQ(RunTool({"a52dec", "-o", "wav", ac3.string()}, "", wav.string()), 0);
    int wavChannels = 0;
    const std::vector<int16_t> byLiba52 = ReadWav(wav, &wavChannels);
    ASSERT_EQ(wavChannels, 2);

    EXPECT_EQ(byFfmpeg.size(), frames * kFrameSamples * 2);
    EXPECT_EQ(byLiba52.size(), frames * kFrameSamples * 2);
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_GE(SineSnr(byFfmpeg, 2, channel), 80.0) << "ffmpeg, channel " << channel;
        EXPECT_GE(SineSnr(byLiba52, 2, channel), 80.0) << "liba52, channel " << channel;
    }
}

struct IdentityCase {
    const char* name;
    int32_t sampleRate;
    int32_t channels;
    int32_t bitRate;
};

std::ostream& operator<<(std::ostream& out, const IdentityCase& c) { return out << c.name; }

class A52encMatchesFfmpeg : public A52encDecode, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(A52encMatchesFfmpeg, EveryWholeFrameHasTheBytesOfTheFfmpegCommand) {
    const IdentityCase& c = GetParam();
    const auto ours = ReadFileBytes(Encode(AudioStream(c.sampleRate, c.channels, c.bitRate), 3, "ours.ac3"));
    const auto input = folder / "input.raw";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));

    const auto theirs = folder / "ffmpeg.ac3";
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "s16le", "-ar", std::to_string(c.sampleRate),
                         "-ac", std::to_string(c.channels), "-i", "-", "-c:a", "ac3_fixed", "-b:a",
                         std::to_string(c.bitRate), "-f", "ac3", theirs.string()},
                        input.string()),
              0);
    const auto reference = ReadFileBytes(theirs);
    // ffmpeg also pads the last partial frame out; ours drops it.
    ASSERT_GT(ours.size(), 0u);
    ASSERT_LT(ours.size(), reference.size());
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), reference.begin()));
}

INSTANTIATE_TEST_SUITE_P(Streams, A52encMatchesFfmpeg,
                         ::testing::Values(IdentityCase{"Stereo48k", 48000, 2, 192000},
                                           IdentityCase{"Stereo44k", 44100, 2, 192000},
                                           IdentityCase{"Mono32k", 32000, 1, 96000},
                                           IdentityCase{"FivePointOne48k", 48000, 6, 448000}),
                         [](const auto& info) { return info.param.name; });

TEST_F(A52encDecode, SixChannelsDecodeToSixChannels) {
    const auto ac3 = Encode(AudioStream(48000, 6, 448000), 2, "surround.ac3");
    const auto info = folder / "probe.txt";
    ASSERT_EQ(RunTool({"ffprobe", "-v", "error", "-show_entries",
                         "stream=codec_name,channels,sample_rate,bit_rate", "-of", "default=nw=1",
                         ac3.string()},
                        "", info.string()),
              0);
    std::ifstream probe(info);
    const std::string text((std::istreambuf_iterator<char>(probe)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "codec_name=ac3\nsample_rate=48000\nchannels=6\nbit_rate=448000\n");

    const auto raw = folder / "surround.raw";
    ASSERT_EQ(RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", ac3.string(), "-f", "s16le",
                         "-c:a", "pcm_s16le", raw.string()}),
              0);
    const std::vector<int16_t> decoded = AsSamples(ReadFileBytes(raw));
    const std::size_t frames = 48000 * 2 / kFrameSamples;
    EXPECT_EQ(decoded.size(), frames * kFrameSamples * 6);
    // a52dec reads the stream to its end too (its wav output mixes down).
    EXPECT_EQ(RunTool({"a52dec", "-o", "null", ac3.string()}), 0);
}

}  // namespace
