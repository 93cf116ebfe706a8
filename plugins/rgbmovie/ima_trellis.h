// A trellis (Viterbi) search over the IMA ADPCM codes of one channel of
// one block. Every path carries the predictor of both decoder arithmetics
// in use, the reference shift-and-add one and the exact-multiply one
// (their step index evolves identically), and its cost is the squared
// error under both at once (the reference one weighted higher), so the
// codes it picks play well on either kind of decoder. The frontier is
// bounded: after each sample it keeps the kFrontier cheapest paths, and of
// paths that end in nearly the same state (same step index, both
// predictors within step / 64) only the cheaper one. Its size is what
// keeps 44.1 kHz stereo above 100x real time on one core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quellory::ima {

class TrellisSearch {
public:
    static constexpr int kFrontier = 2;

    // Path memory for blocks of up to `maxSamples` samples per channel;
    // Search allocates nothing. Throws std::bad_alloc.
    explicit TrellisSearch(int maxSamples);

    // Chooses the codes of samples 1 .. count - 1 of one channel, read at
    // `pcm[i * stride]`, when a decoder starts at predictor pcm[0] and
    // `stepIndex`; writes count - 1 nibbles and the step index after the
    // last one. Returns the path's cost. Deterministic.
    int64_t Search(const int16_t* pcm, int stride, int count, int stepIndex, uint8_t* nibbles,
                   int* endStepIndex);

private:
    // Per sample and frontier slot: the slot of the path it extends in the
    // previous sample's frontier, and the code it appended.
    std::vector<uint8_t> parents_;
    std::vector<uint8_t> codes_;
};

}  // namespace quellory::ima
