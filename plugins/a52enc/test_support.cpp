#include "test_support.h"

#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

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

std::vector<std::string> LogTexts(const std::string& path) {
    std::vector<std::string> texts;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto end = line.find("] ");
        texts.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
    return texts;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "a52enc-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
    setenv("TRACEKIT_LOG", (path_ / "trace.log").c_str(), 1);
}

ScratchFolder::~ScratchFolder() {
    unsetenv("TRACEKIT_LOG");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::LogTexts() const {
    return testing::LogTexts((path_ / "trace.log").string());
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace a52enc::testing
