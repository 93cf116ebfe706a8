#include "test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

#include "utf16.h"

namespace a52enc::testing {

namespace {

constexpr double kFrequencies[] = {1000.0, 440.0, 700.0, 60.0, 1300.0, 1700.0};

}  // namespace

double SineSample(int channel, int sampleRate, int64_t index, double amplitude) {
    const double frequency = kFrequencies[channel % std::size(kFrequencies)];
    return amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(index) / sampleRate);
}

std::vector<int16_t> SinePcm(int channels, int sampleRate, int sampleFrames, double amplitude) {
    std::vector<int16_t> pcm(std::size_t(channels) * std::size_t(sampleFrames));
    for (int i = 0; i < sampleFrames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[std::size_t(i) * channels + c] =
                int16_t(std::lround(SineSample(c, sampleRate, i, amplitude)));
    return pcm;
}

MediaParams AudioStream(int32_t sampleRate, int32_t channels, int32_t bitRate) {
    MediaParams params{};
    params.audio.fourcc = FourCC("AC3 ");
    params.audio.sampleRate = sampleRate;
    params.audio.channels = channels;
    params.audio.bitRate = bitRate;
    params.audio.bitsPerSample = 16;
    params.suppressVideo = 1;
    return params;
}

bool EncodeToFile(const EncoderDescriptor& encoder, const FileFormatDescriptor& format,
                  const MediaParams& params, const std::vector<int16_t>& pcm,
                  std::size_t callBytes, const std::filesystem::path& path) {
    const std::u16string widePath = quellory::Utf8ToUtf16(path.string());
    FormatHandle file = format.Create(widePath.c_str(), &params);
    if (!file) return false;
    encoder.Open(0, &params);
    // Room for every frame one call can complete, at the longest A/52 size.
    std::vector<uint8_t> frames((callBytes / 1536 + 2) * 3840);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    const std::size_t total = pcm.size() * sizeof(int16_t);
    bool complete = true;
    for (std::size_t at = 0; at < total; at += callBytes) {
        const auto n = int32_t(std::min(callBytes, total - at));
        const int32_t written = encoder.Encode(0, bytes + at, n, frames.data(), 0, 0, 0);
        if (written > 0 && format.WriteAudio(file, frames.data(), written, 0) != written)
            complete = false;
    }
    encoder.Close(0);
    format.Close(file, 0, 0);
    return complete;
}

}  // namespace a52enc::testing
