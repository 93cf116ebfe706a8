// The trellis search over both channels of a stereo block at once, the
// sixteen candidates of a sample (eight per channel) side by side in one
// 256-bit vector: exactly the codes, end index and cost of the eight-lane
// search.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quellory::ima::trellis {

// One stereo block to search; see TrellisSearch::Search for the first
// seven. `steps` has room for 16 * count values.
struct StereoBlock {
    const int16_t* pcm;
    int count;
    const int* startIndex;
    uint8_t* nibbles;
    std::size_t nibbleStride;
    int* endStepIndex;
    int64_t* cost;
    int16_t* steps;
};

// The longest block it takes: its 64-bit keys hold a block's cost with
// four bits to spare.
constexpr int kStereoMaxSamples = 1 << 20;

void SearchStereoAvx2(const StereoBlock& block);

}  // namespace quellory::ima::trellis
