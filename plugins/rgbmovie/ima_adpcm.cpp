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
constexpr int Reconstruct(int step, int magnitude) {
    int delta = step >> 3;
    if (magnitude & 4) delta += step;
    if (magnitude & 2) delta += step >> 1;
    if (magnitude & 1) delta += step >> 2;
    return delta;
}

inline int ClampSample(int value) { return std::clamp(value, -32768, 32767); }

constexpr int NextIndex(int index, int nibble) {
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

namespace {

// Per step index: the reconstruction of each magnitude code, and the sums
// of neighbouring reconstructions that decide which code is nearest.
struct alignas(32) QuantizerTables {
    int32_t reconstruction[kMaxStepIndex + 1][8];
    int32_t boundary[kMaxStepIndex + 1][8];  // [k]: recon[k - 1] + recon[k]
    uint8_t nextIndex[kMaxStepIndex + 1][8];
};

constexpr QuantizerTables MakeQuantizerTables() {
    QuantizerTables t{};
    for (int i = 0; i <= kMaxStepIndex; ++i) {
        for (int m = 0; m < 8; ++m) t.reconstruction[i][m] = Reconstruct(kStepTable[i], m);
        for (int m = 1; m < 8; ++m) t.boundary[i][m] = t.reconstruction[i][m - 1] + t.reconstruction[i][m];
        for (int m = 0; m < 8; ++m) t.nextIndex[i][m] = uint8_t(NextIndex(i, m));
    }
    return t;
}

constexpr QuantizerTables kQuantizer = MakeQuantizerTables();

// Samples that choose the first block's step index: enough to settle it.
constexpr int kIndexSearchSamples = 64;

}  // namespace

namespace {

struct ChannelState {
    int predictor;
    int stepIndex;
};

// Codes one sample and moves the decoder state the way a decoder will.
inline int QuantizeSample(ChannelState& state, int sample) {
    const int difference = sample - state.predictor;
    const int sign = difference < 0 ? 8 : 0;
    const int twice = 2 * (sign ? -difference : difference);
    // The magnitude whose reconstruction is nearest (ties go to the smaller
    // one): the reconstructions increase with the code, so it is the
    // number of boundaries passed. Seven independent compares keep the
    // dependency chain from one sample to the next short.
    const int32_t* boundary = kQuantizer.boundary[state.stepIndex];
    int magnitude = (twice > boundary[1]) + (twice > boundary[2]) + (twice > boundary[3]) +
                    (twice > boundary[4]) + (twice > boundary[5]) + (twice > boundary[6]) +
                    (twice > boundary[7]);
    const int32_t* reconstruction = kQuantizer.reconstruction[state.stepIndex];
    const int direction = sign ? -1 : 1;
    int predicted = ClampSample(state.predictor + direction * reconstruction[magnitude]);
    // Near the rails the next code up may clamp to a value nearer still.
    if (magnitude < 7) {
        const int up = state.predictor + direction * reconstruction[magnitude + 1];
        if ((up > 32767 || up < -32768) &&
            std::abs(sample - ClampSample(up)) < std::abs(sample - predicted)) {
            ++magnitude;
            predicted = ClampSample(up);
        }
    }
    state.predictor = predicted;
    state.stepIndex = kQuantizer.nextIndex[state.stepIndex][magnitude];
    return sign | magnitude;
}

// Frames 1 .. samples - 1 of every channel; the channels' dependency
// chains are independent, so coding them side by side overlaps them.
template <int kChannels>
void EncodeFrames(const int16_t* pcm, int channels, int samples, ChannelState* state,
                  uint8_t* nibbles, std::size_t nibbleStride) {
    const int count = kChannels ? kChannels : channels;
    for (int i = 1; i < samples; ++i)
        for (int c = 0; c < count; ++c)
            nibbles[std::size_t(c) * nibbleStride + std::size_t(i - 1)] =
                uint8_t(QuantizeSample(state[c], pcm[i * count + c]));
}

}  // namespace

int64_t BlockEncoder::TrialError(const int16_t* pcm, int channel, int stepIndex, int samples) const {
    ChannelState state{pcm[channel], stepIndex};
    int64_t error = 0;
    for (int i = 1; i < samples; ++i) {
        const int sample = pcm[i * channels_ + channel];
        QuantizeSample(state, sample);
        const int64_t miss = sample - state.predictor;
        error += miss * miss;
    }
    return error;
}

void BlockEncoder::EncodeBlock(const int16_t* pcm, uint8_t* block) {
    ChannelState state[kMaxChannels];
    for (int c = 0; c < channels_; ++c) {
        int index = stepIndex_[c];
        if (first_) {
            // A stream has no history: pick the step index that encodes the
            // start of this first block best instead of the smallest one.
            int64_t bestError = std::numeric_limits<int64_t>::max();
            for (int candidate = 0; candidate <= kMaxStepIndex; ++candidate) {
                const int64_t error =
                    TrialError(pcm, c, candidate, std::min(samplesPerBlock_, kIndexSearchSamples));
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
        state[c] = {pcm[c], index};
    }
    first_ = false;
    const std::size_t stride = std::size_t(samplesPerBlock_);
    if (channels_ == 1) EncodeFrames<1>(pcm, 1, samplesPerBlock_, state, nibbles_.data(), stride);
    else if (channels_ == 2) EncodeFrames<2>(pcm, 2, samplesPerBlock_, state, nibbles_.data(), stride);
    else EncodeFrames<0>(pcm, channels_, samplesPerBlock_, state, nibbles_.data(), stride);
    for (int c = 0; c < channels_; ++c) stepIndex_[c] = state[c].stepIndex;

    uint8_t* out = block + 4 * channels_;
    const int groups = (samplesPerBlock_ - 1) / SamplesPerGroup;
    for (int g = 0; g < groups; ++g)
        for (int c = 0; c < channels_; ++c) {
            const uint8_t* n =
                &nibbles_[std::size_t(c) * std::size_t(samplesPerBlock_) + std::size_t(g) * SamplesPerGroup];
            for (int k = 0; k < 4; ++k) *out++ = uint8_t(n[2 * k] | n[2 * k + 1] << 4);
        }
}

void DecodeBlock(const uint8_t* block, int channels, int blockAlign, int16_t* pcm,
                 std::array<int, kMaxChannels>* endStepIndex) {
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
        if (endStepIndex) (*endStepIndex)[c] = index;
    }
}

}  // namespace quellory::ima
