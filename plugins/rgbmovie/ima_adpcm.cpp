#include "ima_adpcm.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace quellory::ima {

namespace {

constexpr int16_t kStepTable[kMaxStepIndex + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int8_t kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

constexpr int SamplesPerGroup = 8;

// The reference reconstruction of a magnitude code: step/8 plus the
// binary fractions of step that the code's bits select, each shifted down
// separately (this rounding is what distinguishes it from (2n+1)·step/8).
inline int Reconstruct(int step, int magnitude) {
    int delta = step >> 3;
    if (magnitude & 4) delta += step;
    if (magnitude & 2) delta += step >> 1;
    if (magnitude & 1) delta += step >> 2;
    return delta;
}

inline int ClampSample(int value) { return std::clamp(value, -32768, 32767); }

inline int NextIndex(int index, int nibble) {
    return std::clamp(index + kIndexAdjust[nibble & 7], 0, kMaxStepIndex);
}

}  // namespace

int SamplesPerBlock(int blockAlign, int channels) {
    if (channels < 1 || channels > kMaxChannels) return 0;
    const int header = 4 * channels;
    if (blockAlign <= header || (blockAlign - header) % (4 * channels) != 0) return 0;
    return (blockAlign - header) * 8 / (4 * channels) + 1;
}

BlockEncoder::BlockEncoder(int channels, int blockAlign)
    : channels_(channels),
      blockAlign_(blockAlign),
      samplesPerBlock_(SamplesPerBlock(blockAlign, channels)),
      nibbles_(std::size_t(channels) * std::size_t(samplesPerBlock_)) {}

int BlockEncoder::EncodeChannel(const int16_t* pcm, int channel, int stepIndex, uint8_t* nibbles,
                                int64_t* squaredError) const {
    int predictor = pcm[channel];
    int64_t error = 0;
    for (int i = 1; i < samplesPerBlock_; ++i) {
        const int sample = pcm[i * channels_ + channel];
        const int step = kStepTable[stepIndex];
        int difference = sample - predictor;
        const int sign = difference < 0 ? 8 : 0;
        if (sign) difference = -difference;

        // Successive approximation picks the interval; the code above it
        // is tried too because the reference rounding can make it nearer.
        int magnitude = 0;
        int rest = difference;
        if (rest >= step) {
            magnitude = 4;
            rest -= step;
        }
        if (rest >= step >> 1) {
            magnitude |= 2;
            rest -= step >> 1;
        }
        if (rest >= step >> 2) magnitude |= 1;

        const int direction = sign ? -1 : 1;
        int best = ClampSample(predictor + direction * Reconstruct(step, magnitude));
        if (magnitude < 7) {
            const int above = ClampSample(predictor + direction * Reconstruct(step, magnitude + 1));
            if (std::abs(sample - above) < std::abs(sample - best)) {
                best = above;
                ++magnitude;
            }
        }
        const int nibble = sign | magnitude;
        predictor = best;
        stepIndex = NextIndex(stepIndex, nibble);
        const int64_t miss = sample - predictor;
        error += miss * miss;
        nibbles[i - 1] = uint8_t(nibble);
    }
    *squaredError = error;
    return stepIndex;
}

void BlockEncoder::EncodeBlock(const int16_t* pcm, uint8_t* block) {
    int64_t unused = 0;
    for (int c = 0; c < channels_; ++c) {
        uint8_t* nibbles = &nibbles_[std::size_t(c) * std::size_t(samplesPerBlock_)];
        int index = stepIndex_[c];
        if (first_) {
            // A stream has no history: pick the step index that encodes
            // this first block best instead of starting from the smallest.
            int64_t bestError = std::numeric_limits<int64_t>::max();
            for (int candidate = 0; candidate <= kMaxStepIndex; ++candidate) {
                int64_t error = 0;
                EncodeChannel(pcm, c, candidate, nibbles, &error);
                if (error < bestError) {
                    bestError = error;
                    index = candidate;
                }
            }
        }
        block[4 * c + 0] = uint8_t(pcm[c]);
        block[4 * c + 1] = uint8_t(uint16_t(pcm[c]) >> 8);
        block[4 * c + 2] = uint8_t(index);
        block[4 * c + 3] = 0;
        stepIndex_[c] = EncodeChannel(pcm, c, index, nibbles, &unused);
    }
    first_ = false;

    uint8_t* out = block + 4 * channels_;
    const int groups = (samplesPerBlock_ - 1) / SamplesPerGroup;
    for (int g = 0; g < groups; ++g)
        for (int c = 0; c < channels_; ++c) {
            const uint8_t* n =
                &nibbles_[std::size_t(c) * std::size_t(samplesPerBlock_) + std::size_t(g) * SamplesPerGroup];
            for (int k = 0; k < 4; ++k) *out++ = uint8_t(n[2 * k] | n[2 * k + 1] << 4);
        }
}

void DecodeBlock(const uint8_t* block, int channels, int blockAlign, int16_t* pcm) {
    const int samples = SamplesPerBlock(blockAlign, channels);
    for (int c = 0; c < channels; ++c) {
        int predictor = int16_t(uint16_t(block[4 * c] | block[4 * c + 1] << 8));
        int index = std::min<int>(block[4 * c + 2], kMaxStepIndex);
        pcm[c] = int16_t(predictor);
        const uint8_t* groups = block + 4 * channels + 4 * c;
        for (int i = 1; i < samples; ++i) {
            const int n = i - 1;
            const uint8_t byte = groups[(n / SamplesPerGroup) * 4 * channels + (n % 8) / 2];
            const int nibble = (n & 1) ? byte >> 4 : byte & 0x0F;
            const int delta = Reconstruct(kStepTable[index], nibble & 7);
            predictor = ClampSample((nibble & 8) ? predictor - delta : predictor + delta);
            index = NextIndex(index, nibble);
            pcm[i * channels + c] = int16_t(predictor);
        }
    }
}

}  // namespace quellory::ima
