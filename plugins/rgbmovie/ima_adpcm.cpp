#include "ima_adpcm.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "ima_tables.h"
#include "ima_trellis.h"

namespace quellory::ima {

using namespace tables;

namespace {

constexpr int SamplesPerGroup = 8;

// Samples that choose the first block's step index: enough to settle it.
constexpr int kIndexSearchSamples = 64;

struct ChannelState {
    int predictor;
    int stepIndex;
};

// Codes one sample with the nearest code and moves the decoder state the
// way a reference decoder will.
inline int QuantizeSample(ChannelState& state, int sample) {
    const int difference = sample - state.predictor;
    const int sign = difference < 0 ? 8 : 0;
    int magnitude = NearestMagnitude(state.stepIndex, 2 * (sign ? -difference : difference));
    const int32_t* reconstruction = kQuantizer.reference[state.stepIndex];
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

int SamplesPerBlock(int blockAlign, int channels) {
    if (channels < 1 || channels > kMaxChannels) return 0;
    const int header = 4 * channels;
    if (blockAlign <= header || (blockAlign - header) % (4 * channels) != 0) return 0;
    return (blockAlign - header) * 8 / (4 * channels) + 1;
}

BlockEncoder::BlockEncoder(int channels, int blockAlign, CodeSearch search, TrellisSearch::Lanes lanes)
    : search_(search),
      channels_(channels),
      blockAlign_(blockAlign),
      samplesPerBlock_(SamplesPerBlock(blockAlign, channels)),
      nibbles_(std::size_t(channels) * std::size_t(samplesPerBlock_)) {
    if (search_ == CodeSearch::kTrellis) trellis_ = std::make_unique<TrellisSearch>(channels_, samplesPerBlock_, lanes);
}

BlockEncoder::~BlockEncoder() = default;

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

void BlockEncoder::ChooseFirstStepIndex(const int16_t* pcm, int* index) {
    const int samples = std::min(samplesPerBlock_, kIndexSearchSamples);
    int64_t bestError[kMaxChannels];
    std::fill_n(bestError, channels_, std::numeric_limits<int64_t>::max());
    for (int candidate = 0; candidate <= kMaxStepIndex; ++candidate) {
        int64_t error[kMaxChannels];
        if (search_ == CodeSearch::kTrellis) {
            int start[kMaxChannels], end[kMaxChannels];
            std::fill_n(start, channels_, candidate);
            trellis_->Search(pcm, samples, start, nibbles_.data(), std::size_t(samplesPerBlock_), end, error);
        } else {
            for (int c = 0; c < channels_; ++c) error[c] = TrialError(pcm, c, candidate, samples);
        }
        for (int c = 0; c < channels_; ++c)
            if (error[c] < bestError[c]) {
                bestError[c] = error[c];
                index[c] = candidate;
            }
    }
}

void BlockEncoder::ChooseCodes(const int16_t* pcm, const int* startIndex) {
    const std::size_t stride = std::size_t(samplesPerBlock_);
    if (search_ == CodeSearch::kTrellis) {
        int64_t cost[kMaxChannels];
        trellis_->Search(pcm, samplesPerBlock_, startIndex, nibbles_.data(), stride, stepIndex_.data(), cost);
        return;
    }
    ChannelState state[kMaxChannels];
    for (int c = 0; c < channels_; ++c) state[c] = {pcm[c], startIndex[c]};
    if (channels_ == 1) EncodeFrames<1>(pcm, 1, samplesPerBlock_, state, nibbles_.data(), stride);
    else if (channels_ == 2) EncodeFrames<2>(pcm, 2, samplesPerBlock_, state, nibbles_.data(), stride);
    else EncodeFrames<0>(pcm, channels_, samplesPerBlock_, state, nibbles_.data(), stride);
    for (int c = 0; c < channels_; ++c) stepIndex_[c] = state[c].stepIndex;
}

void BlockEncoder::EncodeBlock(const int16_t* pcm, uint8_t* block) {
    int startIndex[kMaxChannels];
    std::copy_n(stepIndex_.begin(), channels_, startIndex);
    // A stream has no history: its first block starts from the step index
    // that suits it best instead of the smallest one.
    if (first_) ChooseFirstStepIndex(pcm, startIndex);
    for (int c = 0; c < channels_; ++c) {
        block[4 * c + 0] = uint8_t(pcm[c]);
        block[4 * c + 1] = uint8_t(uint16_t(pcm[c]) >> 8);
        block[4 * c + 2] = uint8_t(startIndex[c]);
        block[4 * c + 3] = 0;
    }
    first_ = false;
    ChooseCodes(pcm, startIndex);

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
                 std::array<int, kMaxChannels>* endStepIndex, Arithmetic arithmetic) {
    const int samples = SamplesPerBlock(blockAlign, channels);
    const auto& reconstruction =
        arithmetic == Arithmetic::kReference ? kQuantizer.reference : kQuantizer.exactMultiply;
    for (int c = 0; c < channels; ++c) {
        int predictor = int16_t(uint16_t(block[4 * c] | block[4 * c + 1] << 8));
        int index = std::min<int>(block[4 * c + 2], kMaxStepIndex);
        pcm[c] = int16_t(predictor);
        const uint8_t* groups = block + 4 * channels + 4 * c;
        for (int i = 1; i < samples; ++i) {
            const int n = i - 1;
            const uint8_t byte = groups[(n / SamplesPerGroup) * 4 * channels + (n % 8) / 2];
            const int nibble = (n & 1) ? byte >> 4 : byte & 0x0F;
            const int delta = reconstruction[index][nibble & 7];
            predictor = ClampSample((nibble & 8) ? predictor - delta : predictor + delta);
            index = NextIndex(index, nibble);
            pcm[i * channels + c] = int16_t(predictor);
        }
        if (endStepIndex) (*endStepIndex)[c] = index;
    }
}

}  // namespace quellory::ima
