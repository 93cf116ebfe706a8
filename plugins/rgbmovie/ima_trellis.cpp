#include "ima_trellis.h"

#include <cstdlib>
#include <limits>

#include "ima_tables.h"

namespace quellory::ima {

using namespace tables;

namespace {

constexpr int K = TrellisSearch::kFrontier;
// Codes tried per path and sample: the nearest magnitude and its two
// neighbours (for the smallest magnitude, the smallest one of the other
// sign instead of the missing lower neighbour).
constexpr int kTries = 3;
constexpr int kCandidates = K * kTries;
constexpr int64_t kRejected = std::numeric_limits<int64_t>::max();

// The reference arithmetic is what hardware and most players decode
// with: its error counts four times, which keeps it as clean as the
// nearest-code encoder makes it while the exact-multiply error still
// steers the search away from codes that sound bad there.
constexpr int64_t kReferenceWeight = 4;

// Two predictors closer than step / kMergeFraction (same step index) make
// futures that differ too little to keep both paths.
constexpr int kMergeFraction = 64;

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

}  // namespace

TrellisSearch::TrellisSearch(int maxSamples)
    : parents_(std::size_t(maxSamples) * K),
      codes_(std::size_t(maxSamples) * K) {}

int64_t TrellisSearch::Search(const int16_t* pcm, int stride, int count, int stepIndex, uint8_t* nibbles,
                              int* endStepIndex) {
    Frontier frontiers[2];
    Frontier* now = &frontiers[0];
    Frontier* next = &frontiers[1];
    now->size = 1;
    now->cost[0] = 0;
    now->reference[0] = now->exactMultiply[0] = pcm[0];
    now->index[0] = stepIndex;
    Candidates c;

    for (int i = 1; i < count; ++i) {
        const int sample = pcm[std::size_t(i) * std::size_t(stride)];
        // Missing paths (a block's first samples) take part as rejected.
        for (int a = now->size * kTries; a < kCandidates; ++a) c.cost[a] = kRejected;
        for (int j = 0; j < now->size; ++j) {
            const int index = now->index[j];
            const int ref = now->reference[j];
            const int exact = now->exactMultiply[j];
            const int difference = sample - ref;
            const int sign = difference < 0 ? 8 : 0;
            const int nearest = NearestMagnitude(index, 2 * std::abs(difference));
            const int tries[kTries] = {sign | nearest, nearest > 0 ? sign | (nearest - 1) : (sign ^ 8),
                                       sign | std::min(nearest + 1, 7)};
            for (int t = 0; t < kTries; ++t) {
                const int nibble = tries[t];
                const int m = nibble & 7;
                const int towardsRef = kQuantizer.reference[index][m];
                const int towardsExact = kQuantizer.exactMultiply[index][m];
                const int r = ClampSample(nibble & 8 ? ref - towardsRef : ref + towardsRef);
                const int e = ClampSample(nibble & 8 ? exact - towardsExact : exact + towardsExact);
                const int64_t missRef = sample - r, missExact = sample - e;
                const int at = j * kTries + t;
                c.cost[at] = now->cost[j] + kReferenceWeight * missRef * missRef + missExact * missExact;
                c.reference[at] = r;
                c.exactMultiply[at] = e;
                c.index[at] = kQuantizer.nextIndex[index][m];
                c.code[at] = uint8_t(nibble);
            }
            // At the top magnitude the third try repeats the first.
            if (nearest == 7) c.cost[j * kTries + 2] = kRejected;
        }

        // The K cheapest, cheapest first; each pick removes its near twins.
        uint8_t* parents = &parents_[std::size_t(i) * K];
        uint8_t* codes = &codes_[std::size_t(i) * K];
        int kept = 0;
        for (; kept < K; ++kept) {
            int best = 0;
            int64_t least = c.cost[0];
            for (int a = 1; a < kCandidates; ++a) {
                const bool less = c.cost[a] < least;
                least = less ? c.cost[a] : least;
                best = less ? a : best;
            }
            if (least == kRejected) break;
            const int index = c.index[best], ref = c.reference[best], exact = c.exactMultiply[best];
            next->cost[kept] = least;
            next->reference[kept] = ref;
            next->exactMultiply[kept] = exact;
            next->index[kept] = index;
            parents[kept] = uint8_t(best / kTries);
            codes[kept] = c.code[best];
            const int reach = kStep[index];
            for (int a = 0; a < kCandidates; ++a) {
                const bool twin = (c.index[a] == index) & (std::abs(c.reference[a] - ref) * kMergeFraction < reach) &
                                  (std::abs(c.exactMultiply[a] - exact) * kMergeFraction < reach);
                c.cost[a] = twin ? kRejected : c.cost[a];
            }
        }
        next->size = kept;
        Frontier* done = now;
        now = next;
        next = done;
    }

    // The cheapest path wins; walk it back from the end.
    *endStepIndex = now->index[0];
    int slot = 0;
    for (int i = count - 1; i >= 1; --i) {
        nibbles[i - 1] = codes_[std::size_t(i) * K + slot];
        slot = parents_[std::size_t(i) * K + slot];
    }
    return now->cost[0];
}

}  // namespace quellory::ima
