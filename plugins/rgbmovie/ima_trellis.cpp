#include "ima_trellis.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "ima_tables.h"

namespace quellory::ima {

using namespace tables;

namespace {

constexpr int K = TrellisSearch::kFrontier;
// Codes tried per path and sample: the nearest magnitude and its two
// neighbours (for the smallest magnitude, the smallest one of the other
// sign instead of the missing lower neighbour).
constexpr int kTries = 3;
// Per path: its tries, cheapest first, and a rejected end mark.
constexpr int kList = kTries + 1;
constexpr int kCandidates = K * kList;
constexpr int64_t kRejected = std::numeric_limits<int64_t>::max();

constexpr int64_t kReferenceWeight = TrellisSearch::kReferenceWeight;

// Two predictors closer than step / kMergeFraction (same step index) make
// futures that differ too little to keep both paths.
constexpr int kMergeFraction = 32;

// The paths alive after one sample, cheapest first.
struct Frontier {
    int size = 0;
    int64_t cost[K];
    int32_t reference[K];
    int32_t exactMultiply[K];
    int32_t index[K];
};

// Every extension of every path by one code.
struct Candidates {
    int64_t cost[kCandidates];
    int32_t reference[kCandidates];
    int32_t exactMultiply[kCandidates];
    int32_t index[kCandidates];
    uint8_t code[kCandidates];
};

// One channel's search in progress.
struct ChannelSearch {
    Frontier frontiers[2];
    Frontier* now = &frontiers[0];
    Frontier* next = &frontiers[1];
    Candidates c;

    void Start(int predictor, int stepIndex) {
        now = &frontiers[0];
        next = &frontiers[1];
        now->size = 1;
        now->cost[0] = 0;
        now->reference[0] = now->exactMultiply[0] = predictor;
        now->index[0] = stepIndex;
        for (int j = 0; j < K; ++j) c.cost[j * kList + kTries] = kRejected;
    }

    // Extends the frontier by one sample and writes which path each new
    // one extends and with which code.
    inline void Advance(int sample, uint8_t* parents, uint8_t* codes) {
        // Each path's extensions, cheapest first, in a list of its own that
        // ends in a rejected entry; the selection below takes the cheapest
        // head of these lists until the frontier is full.
        int position[K];
        for (int j = 0; j < now->size; ++j) {
            const int index = now->index[j];
            const int ref = now->reference[j];
            const int exact = now->exactMultiply[j];
            const int difference = sample - ref;
            const int sign = difference < 0 ? 8 : 0;
            const int nearest = NearestMagnitude(index, 2 * std::abs(difference));
            const int tries[kTries] = {sign | nearest, nearest > 0 ? sign | (nearest - 1) : (sign ^ 8),
                                       sign | std::min(nearest + 1, 7)};
            int64_t cost[kTries];
            int r[kTries], e[kTries];
            for (int t = 0; t < kTries; ++t) {
                const int nibble = tries[t];
                const int m = nibble & 7;
                const int towardsRef = kQuantizer.reference[index][m];
                const int towardsExact = kQuantizer.exactMultiply[index][m];
                r[t] = ClampSample(nibble & 8 ? ref - towardsRef : ref + towardsRef);
                e[t] = ClampSample(nibble & 8 ? exact - towardsExact : exact + towardsExact);
                const int64_t missRef = sample - r[t], missExact = sample - e[t];
                cost[t] = now->cost[j] + kReferenceWeight * missRef * missRef + missExact * missExact;
            }
            // At the top magnitude the third try repeats the first.
            if (nearest == 7) cost[2] = kRejected;
            // Ranks by cost, ties to the earlier try.
            const int rank[kTries] = {(cost[1] < cost[0]) + (cost[2] < cost[0]),
                                      (cost[0] <= cost[1]) + (cost[2] < cost[1]),
                                      (cost[0] <= cost[2]) + (cost[1] <= cost[2])};
            for (int t = 0; t < kTries; ++t) {
                const int at = j * kList + rank[t];
                const int m = tries[t] & 7;
                c.cost[at] = cost[t];
                c.reference[at] = r[t];
                c.exactMultiply[at] = e[t];
                c.index[at] = kQuantizer.nextIndex[index][m];
                c.code[at] = uint8_t(tries[t]);
            }
            position[j] = j * kList;
        }
        for (int j = now->size; j < K; ++j) position[j] = j * kList + kTries;

        // The K best extensions, best first, none a near twin of a better
        // one taken before it.
        int kept = 0;
        while (kept < K) {
            int from = 0;
            int64_t least = c.cost[position[0]];
            for (int j = 1; j < K; ++j) {
                const int64_t head = c.cost[position[j]];
                const bool less = head < least;
                least = less ? head : least;
                from = less ? j : from;
            }
            if (least == kRejected) break;
            const int at = position[from]++;
            const int index = c.index[at], ref = c.reference[at], exact = c.exactMultiply[at];
            const int reach = kStep[index];
            bool twin = false;
            for (int q = 0; q < kept; ++q)
                twin |= (next->index[q] == index) & (std::abs(next->reference[q] - ref) * kMergeFraction < reach) &
                        (std::abs(next->exactMultiply[q] - exact) * kMergeFraction < reach);
            if (twin) continue;
            next->cost[kept] = least;
            next->reference[kept] = ref;
            next->exactMultiply[kept] = exact;
            next->index[kept] = index;
            parents[kept] = uint8_t(from);
            codes[kept] = c.code[at];
            ++kept;
        }
        next->size = kept;
        std::swap(now, next);
    }
};

}  // namespace

TrellisSearch::TrellisSearch(int channels, int maxSamples)
    : channels_(channels),
      maxSamples_(maxSamples),
      parents_(std::size_t(channels) * std::size_t(maxSamples) * K),
      codes_(std::size_t(channels) * std::size_t(maxSamples) * K) {}

template <int kChannels>
void TrellisSearch::Run(const int16_t* pcm, int count, const int* startIndex, uint8_t* nibbles,
                        std::size_t nibbleStride, int* endStepIndex, int64_t* cost) {
    const int channels = kChannels ? kChannels : channels_;
    ChannelSearch search[kMaxChannels];
    for (int c = 0; c < channels; ++c) search[c].Start(pcm[c], startIndex[c]);
    const std::size_t rows = std::size_t(maxSamples_) * K;
    // The channels are independent: advancing them side by side overlaps
    // their dependency chains.
    for (int i = 1; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            search[c].Advance(pcm[i * channels + c], &parents_[c * rows + std::size_t(i) * K],
                              &codes_[c * rows + std::size_t(i) * K]);
    // The cheapest path wins; walk it back from the end.
    for (int c = 0; c < channels; ++c) {
        endStepIndex[c] = search[c].now->index[0];
        cost[c] = search[c].now->cost[0];
        uint8_t* out = nibbles + std::size_t(c) * nibbleStride;
        int slot = 0;
        for (int i = count - 1; i >= 1; --i) {
            out[i - 1] = codes_[c * rows + std::size_t(i) * K + std::size_t(slot)];
            slot = parents_[c * rows + std::size_t(i) * K + std::size_t(slot)];
        }
    }
}

void TrellisSearch::Search(const int16_t* pcm, int count, const int* startIndex, uint8_t* nibbles,
                           std::size_t nibbleStride, int* endStepIndex, int64_t* cost) {
    if (channels_ == 2) Run<2>(pcm, count, startIndex, nibbles, nibbleStride, endStepIndex, cost);
    else if (channels_ == 1) Run<1>(pcm, count, startIndex, nibbles, nibbleStride, endStepIndex, cost);
    else Run<0>(pcm, count, startIndex, nibbles, nibbleStride, endStepIndex, cost);
}

}  // namespace quellory::ima
