// A trellis (Viterbi) search over the IMA ADPCM codes of one block, for
// each channel on its own. Every path carries the predictor of both decoder
// arithmetics in use, the reference shift-and-add one and the
// exact-multiply one (their step index evolves identically), and its cost
// is the squared error under both at once (the reference one weighted
// higher), so the codes it picks play well on either kind of decoder.
//
// The frontier holds kFrontier paths. Each sample, every path tries its
// nearest code, the one below and the two above; the candidates are
// ranked by their cost plus a look-ahead (what the nearest code would miss
// on the next kLookAhead samples from there, at half weight), which lets
// the small frontier see where a choice of step size leads. The best-ranked
// candidate survives, and the next best-ranked one that does not end in
// nearly the same state (same step index, both predictors within
// step / 32). A channel's eight candidates are computed side by side in
// eight 16-bit lanes (SSE2, or a portable version of the same integer
// operations with identical results); on processors with AVX2 both
// channels of a stereo block share one vector of sixteen lanes. The
// frontier size and look-ahead are what keeps 44.1 kHz stereo above 100x
// real time on one core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quellory::ima {

class TrellisSearch {
public:
    static constexpr int kFrontier = 2;
    static constexpr int kLookAhead = 1;
    // A path's cost: kReferenceWeight times its squared error under the
    // reference arithmetic plus its squared error under the exact-multiply
    // one. The reference arithmetic is what hardware and most players
    // decode with; weighting it keeps it as clean as the nearest-code
    // encoder makes it, while the exact-multiply error still steers the
    // search away from codes that sound bad there.
    static constexpr int64_t kReferenceWeight = 4;

    enum class Lanes {
        kFastest,   // the widest form below this processor runs
        kPortable,  // plain C++, the reference every form matches
        kSse2,      // one channel's candidates in eight SSE2 lanes
        kAvx2,      // a stereo block's two channels in sixteen AVX2 lanes
    };
    // Whether this build and processor run `lanes` (kFastest: always).
    // The wide forms search stereo blocks; other blocks take kSse2.
    static bool LanesRun(Lanes lanes);
    static const char* LanesName(Lanes lanes);

    // Path memory for blocks of `channels` (1 .. kMaxChannels) and up to
    // `maxSamples` samples per channel; Search allocates nothing. Throws
    // std::bad_alloc.
    TrellisSearch(int channels, int maxSamples, Lanes lanes = Lanes::kFastest);

    // Chooses the codes of frames 1 .. count - 1 of interleaved `pcm` when
    // a decoder starts channel c at predictor pcm[c] and startIndex[c];
    // writes channel c's count - 1 nibbles at nibbles + c * nibbleStride,
    // the step index after the last one and the path's cost.
    // Deterministic.
    void Search(const int16_t* pcm, int count, const int* startIndex, uint8_t* nibbles, std::size_t nibbleStride,
                int* endStepIndex, int64_t* cost);

private:
    template <class L>
    void Run(const int16_t* pcm, int count, const int* startIndex, uint8_t* nibbles, std::size_t nibbleStride,
             int* endStepIndex, int64_t* cost);

    int channels_;
    int maxSamples_;
    Lanes lanes_;  // never kFastest
    // The wide forms' record of each sample's choices.
    std::vector<int16_t> stereoSteps_;
    // Per channel, sample and frontier slot: the slot of the path it
    // extends in the previous sample's frontier, and the code it appended.
    std::vector<uint8_t> parents_;
    std::vector<uint8_t> codes_;
};

}  // namespace quellory::ima
