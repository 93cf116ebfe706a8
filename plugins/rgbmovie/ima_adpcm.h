// IMA ADPCM in the WAVE_FORMAT_IMA_ADPCM block layout: per channel a
// 4-byte header (predictor = the block's first sample, step index, a zero
// byte), then 4-byte groups per channel, 8 samples each, low nibble first,
// channels interleaved group by group.
//
// Two decoder arithmetics are in use: the reference shift-and-add
// reconstruction (hardware decoders, libsndfile, most players) and an
// exact-multiply one, ((2m + 1) * step) >> 3 (players built on
// libavcodec). They drift apart on quiet material. The default encoder
// searches each block's codes with a trellis that scores both at once;
// the nearest-code encoder, which tracks the reference arithmetic alone,
// is the fast path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ima_trellis.h"

namespace quellory::ima {

inline constexpr int kMaxChannels = 8;
inline constexpr int kMaxStepIndex = 88;

// Samples per channel that one block of `blockAlign` bytes holds; 0 when
// the block size does not fit the layout.
int SamplesPerBlock(int blockAlign, int channels);

enum class CodeSearch {
    kNearest,  // the nearest code under the reference arithmetic
    kTrellis,  // a bounded trellis over both arithmetics
};

enum class Arithmetic { kReference, kExactMultiply };

class BlockEncoder {
public:
    // `blockAlign` must satisfy SamplesPerBlock(blockAlign, channels) > 0.
    // `lanes` picks the trellis search's form (every form writes the same
    // bytes). Throws std::bad_alloc.
    BlockEncoder(int channels, int blockAlign, CodeSearch search = CodeSearch::kTrellis,
                 TrellisSearch::Lanes lanes = TrellisSearch::Lanes::kFastest);
    ~BlockEncoder();

    int channels() const { return channels_; }
    int blockAlign() const { return blockAlign_; }
    int samplesPerBlock() const { return samplesPerBlock_; }
    // Bytes of interleaved 16-bit PCM that one block stands for.
    int pcmBytesPerBlock() const { return samplesPerBlock_ * channels_ * 2; }

    // Encodes samplesPerBlock() frames of interleaved PCM into one block of
    // blockAlign() bytes. The step index carries over to the next block;
    // the first block of a stream starts from the index that suits it best.
    void EncodeBlock(const int16_t* pcm, uint8_t* block);

private:
    // Squared error of nearest-code coding frames 1 .. samples - 1 of one
    // channel from the given step index.
    int64_t TrialError(const int16_t* pcm, int channel, int stepIndex, int samples) const;
    // The first block's step index per channel: the one that codes the
    // block's start best, by the encoder's own measure.
    void ChooseFirstStepIndex(const int16_t* pcm, int* index);
    // Codes frames 1 .. samplesPerBlock - 1 of every channel into nibbles_.
    void ChooseCodes(const int16_t* pcm, const int* startIndex);

    CodeSearch search_;
    std::unique_ptr<TrellisSearch> trellis_;  // with kTrellis
    int channels_;
    int blockAlign_;
    int samplesPerBlock_;
    bool first_ = true;
    std::array<int, kMaxChannels> stepIndex_{};
    std::vector<uint8_t> nibbles_;  // one channel's codes before packing
};

// A decoder in either arithmetic, used by tests to check the encoder;
// decodes one block into samplesPerBlock frames and can report each
// channel's step index after it.
void DecodeBlock(const uint8_t* block, int channels, int blockAlign, int16_t* pcm,
                 std::array<int, kMaxChannels>* endStepIndex = nullptr,
                 Arithmetic arithmetic = Arithmetic::kReference);

}  // namespace quellory::ima
