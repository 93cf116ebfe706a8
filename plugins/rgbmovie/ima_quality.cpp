#include "ima_quality.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace quellory::rgbmovie::testing {

std::vector<int16_t> SweepWithNoise(int sampleRate, int channels, double seconds, double level) {
    const std::size_t frames = std::size_t(seconds * sampleRate);
    std::vector<int16_t> pcm(frames * std::size_t(channels));
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const double f0 = 40.0, f1 = sampleRate * 0.45;
    const double k = std::log(f1 / f0) / seconds;
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = double(n) / sampleRate;
        const double phase = 2 * std::numbers::pi * f0 * (std::exp(k * t) - 1) / k;
        for (int c = 0; c < channels; ++c) {
            const double value = 0.7 * std::sin(phase + c * 0.5) + 0.3 * noise(random);
            pcm[n * channels + c] = int16_t(std::lround(std::clamp(value * level, -1.0, 1.0) * 32767));
        }
    }
    return pcm;
}

std::vector<int16_t> QuietTonesWithTremolo(int sampleRate, int channels, double seconds) {
    const std::size_t frames = std::size_t(seconds * sampleRate);
    std::vector<int16_t> pcm(frames * std::size_t(channels));
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = double(n) / sampleRate;
        const double tremolo = 0.75 - 0.25 * std::sin(2 * std::numbers::pi * 0.5 * t);
        for (int c = 0; c < channels; ++c) {
            const double value = 0.5 * std::sin(2 * std::numbers::pi * 440 * t + c) + 0.5 * std::sin(2 * std::numbers::pi * 660 * t);
            pcm[n * channels + c] = int16_t(std::lround(0.01 * tremolo * value * 32767));
        }
    }
    return pcm;
}

std::vector<int16_t> DecayingNotes(int sampleRate, int channels, double seconds) {
    constexpr double kNotes[] = {261.63, 329.63, 392.0, 523.25};
    const std::size_t frames = std::size_t(seconds * sampleRate);
    std::vector<int16_t> pcm(frames * std::size_t(channels));
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = double(n) / sampleRate;
        const int note = int(t / 0.5);
        const double since = t - note * 0.5;
        double value = 0;
        for (int h = 1; h <= 6; ++h)
            value += std::exp(-since * (3 + 2 * h)) * std::sin(2 * std::numbers::pi * kNotes[note % 4] * h * since) / h;
        for (int c = 0; c < channels; ++c)
            pcm[n * channels + c] = int16_t(std::lround(std::clamp(0.15 * value * (c ? 0.9 : 1.0), -1.0, 1.0) * 32767));
    }
    return pcm;
}

double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded) {
    const std::size_t n = std::min(reference.size(), decoded.size());
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < n; ++i) {
        signal += double(reference[i]) * reference[i];
        const double e = double(reference[i]) - decoded[i];
        noise += e * e;
    }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

std::vector<uint8_t> EncodeImaStream(const std::vector<int16_t>& pcm, int channels, int blockAlign,
                                     ima::CodeSearch search, ima::TrellisSearch::Lanes lanes) {
    ima::BlockEncoder encoder(channels, blockAlign, search, lanes);
    const std::size_t frames = std::size_t(encoder.samplesPerBlock()) * std::size_t(channels);
    const std::size_t blocks = pcm.size() / frames;
    std::vector<uint8_t> out(blocks * std::size_t(blockAlign));
    for (std::size_t b = 0; b < blocks; ++b) encoder.EncodeBlock(&pcm[b * frames], &out[b * blockAlign]);
    return out;
}

std::vector<int16_t> DecodeImaStream(const std::vector<uint8_t>& blocks, int channels, int blockAlign,
                                     ima::Arithmetic arithmetic) {
    const std::size_t frames = std::size_t(ima::SamplesPerBlock(blockAlign, channels)) * std::size_t(channels);
    const std::size_t count = blocks.size() / std::size_t(blockAlign);
    std::vector<int16_t> pcm(count * frames);
    for (std::size_t b = 0; b < count; ++b)
        ima::DecodeBlock(&blocks[b * blockAlign], channels, blockAlign, &pcm[b * frames], nullptr, arithmetic);
    return pcm;
}

}  // namespace quellory::rgbmovie::testing
