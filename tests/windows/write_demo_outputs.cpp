// Usage: write_demo_outputs PLUGIN_FOLDER OUTPUT_FOLDER
//
// Drives one whole conversion through each plugin of the folder, from the
// demo's colour bars and tone made in code, as a host would: adjust the
// parameters through the encoders' slots, Create, feed, Close. Writes
// passthru.vob, a52enc.ac3 and rgbmovie.avi, and a52enc.pcm, the sound fed
// to the AC-3 encoder as raw s16le (for a reference encoding by ffmpeg).
// Built for Linux and for
// Windows from this one source, so the two platforms' files can be compared
// byte for byte. Exit code 1 with a message when any slot fails.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo_signal.h"
#include "plugin_library.h"
#include "utf16.h"

namespace {

using quellory::host::PluginLibrary;

#if defined(_WIN32)
constexpr const char* kModuleSuffix = ".dll";
#else
constexpr const char* kModuleSuffix = ".so";
#endif

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kSourceFrameRate = 30000.0 / 1001;
constexpr int kSourceSampleRate = 48000;
constexpr int kSeconds = 2;

void Require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

std::vector<uint8_t> Picture(int64_t index) {
    std::vector<uint8_t> frame(std::size_t(kWidth) * kHeight * 3 / 2);
    uint8_t* y = frame.data();
    uint8_t* u = y + kWidth * kHeight;
    uint8_t* v = u + kWidth * kHeight / 4;
    quellory::demo::DrawBars(y, kWidth, u, kWidth / 2, v, kWidth / 2, kWidth, kHeight, index);
    return frame;
}

// Interleaved tone samples [first, first + count) at the rate.
std::vector<int16_t> Tone(int64_t first, int count, int rate, int channels) {
    std::vector<int16_t> pcm(std::size_t(count) * std::size_t(channels));
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c) pcm[std::size_t(i * channels + c)] = quellory::demo::ToneSample(first + i, rate);
    return pcm;
}

FormatHandle CreateOutput(const FileFormatDescriptor& format, const std::filesystem::path& path,
                          MediaParams& params) {
    const std::u16string wide = quellory::Utf8ToUtf16(path.string());
    FormatHandle handle = format.Create(wide.c_str(), &params);
    Require(handle != nullptr, "Create failed for " + path.string());
    return handle;
}

void WriteCopy(const PluginLibrary& plugin, const std::filesystem::path& out) {
    const FileFormatDescriptor* format = plugin.FindFormat(FourCC("COPY"));
    Require(format != nullptr, "passthru has no COPY format");
    MediaParams params{};
    params.video = {FourCC("SCPY"), kWidth, kHeight, 0, kSourceFrameRate, 0, 0, {}};
    params.suppressAudio = 1;
    FormatHandle file = CreateOutput(*format, out, params);
    const int frames = int(kSeconds * kSourceFrameRate);
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> frame = Picture(i);
        Require(format->WriteVideo(file, frame.data(), int32_t(frame.size()), 0) == int32_t(frame.size()),
                "passthru WriteVideo");
    }
    format->Close(file, 0, 0);
}

void WriteAc3(const PluginLibrary& plugin, const std::filesystem::path& out, const std::filesystem::path& fed) {
    const EncoderDescriptor* encoder = plugin.FindEncoder(FourCC("AC3 "));
    const FileFormatDescriptor* format = plugin.FindFormat(FourCC("ac3 "));
    Require(encoder && format, "a52enc has no AC3 encoder or ac3 format");
    MediaParams params{};
    params.audio = {encoder->fourcc, kSourceSampleRate, 2, 192000, 0, 0, 16};
    params.suppressVideo = 1;
    Require(encoder->AdjustAudioParams(&params.audio) == 1, "a52enc AdjustAudioParams");
    encoder->Open(0, &params);
    FormatHandle file = CreateOutput(*format, out, params);
    // Chunks that are no whole number of frames, as a host's decoder hands them.
    constexpr int kChunkSamples = 1000;
    std::vector<uint8_t> frames(64 << 10);
    std::ofstream input(fed, std::ios::binary);
    int64_t written = 0;
    for (int64_t first = 0; first < int64_t(kSeconds) * params.audio.sampleRate; first += kChunkSamples) {
        std::vector<int16_t> pcm = Tone(first, kChunkSamples, params.audio.sampleRate, params.audio.channels);
        input.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
        const int32_t n = encoder->Encode(0, pcm.data(), int32_t(pcm.size() * 2), frames.data(), 0, 0, 0);
        Require(n >= 0, "a52enc Encode");
        if (n > 0) Require(format->WriteAudio(file, frames.data(), n, 0) == n, "a52enc WriteAudio");
        written += n;
    }
    encoder->Close(0);
    format->Close(file, 0, 0);
    Require(written > 0, "a52enc made no frames");
    Require(input.good(), "cannot write " + fed.string());
}

void WriteAvi(const PluginLibrary& plugin, const std::filesystem::path& out) {
    const FileFormatDescriptor* format = plugin.FindFormat(FourCC("ZAVI"));
    const EncoderDescriptor* audio = plugin.FindEncoder(FourCC("APCM"));
    const EncoderDescriptor* video = plugin.FindEncoder(FourCC("565 "));
    Require(format && audio && video, "rgbmovie has no ZAVI format or its encoders");
    MediaParams params{};
    params.video = {video->fourcc, kWidth, kHeight, 0, kSourceFrameRate, 0, 0, {}};
    params.audio = {audio->fourcc, kSourceSampleRate, 2, 0, 0, 0, 16};
    Require(video->AdjustVideoParams(&params.video) == 1, "rgbmovie AdjustVideoParams");
    Require(audio->AdjustAudioParams(&params.audio) == 1, "rgbmovie AdjustAudioParams");
    FormatHandle file = CreateOutput(*format, out, params);
    // The host's pictures at the adjusted rate, each followed by its sound.
    const int frames = int(kSeconds * params.video.frameRate);
    int64_t samples = 0;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> frame = Picture(i);
        Require(format->WriteVideo(file, frame.data(), int32_t(frame.size()), 0) == int32_t(frame.size()),
                "rgbmovie WriteVideo");
        const int64_t until = int64_t((i + 1) * double(params.audio.sampleRate) / params.video.frameRate);
        std::vector<int16_t> pcm = Tone(samples, int(until - samples), params.audio.sampleRate, params.audio.channels);
        const int32_t bytes = int32_t(pcm.size() * 2);
        Require(format->WriteAudio(file, pcm.data(), bytes, 0) == bytes, "rgbmovie WriteAudio");
        samples = until;
    }
    format->Close(file, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PLUGIN_FOLDER OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path plugins = argv[1], out = argv[2];
    try {
        std::filesystem::create_directories(out);
        auto load = [&](const char* name) { return PluginLibrary::Open(plugins / (std::string(name) + kModuleSuffix)); };
        WriteCopy(load("passthru"), out / "passthru.vob");
        WriteAc3(load("a52enc"), out / "a52enc.ac3", out / "a52enc.pcm");
        WriteAvi(load("rgbmovie"), out / "rgbmovie.avi");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_demo_outputs: %s\n", error.what());
        return 1;
    }
    return 0;
}
