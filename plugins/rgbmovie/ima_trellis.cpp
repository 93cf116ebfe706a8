#include "ima_trellis.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ima_tables.h"

namespace quellory::ima {

using namespace tables;

namespace {

constexpr int K = TrellisSearch::kFrontier;
// Eight 16-bit lanes hold one channel's candidates: lane kTries * j + t is
// path j's try t.
constexpr int kLanes = 8;

// Codes tried per path and sample: the nearest magnitude, the one below
// (for the smallest magnitude, the smallest one of the other sign), and
// the two above it.
constexpr int kTries = 4;
constexpr int kCandidates = K * kTries;
static_assert(kCandidates == kLanes, "the lanes hold every path's tries");
// Samples the look-ahead follows past the one being coded.
constexpr int kAhead = TrellisSearch::kLookAhead;
static_assert(kAhead >= 1 && kAhead <= 2, "the tail of a block steps it down one by one");
constexpr int64_t kReferenceWeight = TrellisSearch::kReferenceWeight;
// The look-ahead follows the reference arithmetic alone and counts each of
// its squared misses half, at the weight of both arithmetics together:
// a guess about the future weighs less than what a path has already missed.
constexpr int64_t kAheadWeight = kReferenceWeight + 1;
// Two predictors closer than step / kMergeFraction (same step index) make
// futures that differ too little to keep both paths.
constexpr int kMergeFraction = 32;
// The cost of an empty frontier slot; far above any real cost (at most
// 5 * 65535^2 per sample), far enough below the maximum not to overflow.
constexpr int64_t kDead = int64_t(1) << 62;
constexpr int64_t kRejected = std::numeric_limits<int64_t>::max();

// Eight 16-bit lanes in plain C++, for builds without SSE2 and as the
// reference the SSE2 lanes must match bit for bit: every operation is one
// with a single SSE2 instruction (or two or three).
struct PortableLanes {
    struct V {
        int16_t v[kLanes];
    };
    template <class F>
    static V Map(V a, V b, F f) {
        V r;
        for (int i = 0; i < kLanes; ++i) r.v[i] = int16_t(f(int(a.v[i]), int(b.v[i])));
        return r;
    }
    static V Set1(int x) {
        V r;
        std::fill_n(r.v, kLanes, int16_t(x));
        return r;
    }
    // `a` in the first path's lanes, `b` in the second's.
    static V Split(int a, int b) {
        V r;
        std::fill_n(r.v, kLanes, int16_t(b));
        std::fill_n(r.v, kTries, int16_t(a));
        return r;
    }
    static V Load(const int16_t* p) {
        V r;
        std::copy_n(p, kLanes, r.v);
        return r;
    }
    static void Store(int16_t* p, V a) { std::copy_n(a.v, kLanes, p); }
    // table[index[i]] per lane.
    static V Gather(const int16_t* table, const int16_t* index) {
        V r;
        for (int i = 0; i < kLanes; ++i) r.v[i] = table[index[i]];
        return r;
    }
    static V Add(V a, V b) { return Map(a, b, [](int x, int y) { return x + y; }); }  // wraps
    static V Sub(V a, V b) { return Map(a, b, [](int x, int y) { return x - y; }); }  // wraps
    static V AddSaturated(V a, V b) { return Map(a, b, [](int x, int y) { return ClampSample(x + y); }); }
    static V And(V a, V b) { return Map(a, b, [](int x, int y) { return x & y; }); }
    static V Or(V a, V b) { return Map(a, b, [](int x, int y) { return x | y; }); }
    static V Xor(V a, V b) { return Map(a, b, [](int x, int y) { return x ^ y; }); }
    static V AndNot(V a, V b) { return Map(a, b, [](int x, int y) { return ~x & y; }); }
    static V Greater(V a, V b) { return Map(a, b, [](int x, int y) { return x > y ? -1 : 0; }); }
    static V GreaterUnsigned(V a, V b) {
        return Map(a, b, [](int x, int y) { return uint16_t(x) > uint16_t(y) ? -1 : 0; });
    }
    static V Equal(V a, V b) { return Map(a, b, [](int x, int y) { return x == y ? -1 : 0; }); }
    static V Max(V a, V b) { return Map(a, b, [](int x, int y) { return std::max(x, y); }); }
    static V Min(V a, V b) { return Map(a, b, [](int x, int y) { return std::min(x, y); }); }
    static V ShiftRight(V a, int n) {  // logical
        return Map(a, a, [n](int x, int) { return int(uint16_t(x) >> n); });
    }
    static V ShiftLeft(V a, int n) {
        return Map(a, a, [n](int x, int) { return int(uint32_t(uint16_t(x)) << n); });
    }
    // The low and the high half of the unsigned 32-bit product.
    static V MultiplyLow(V a, V b) {
        return Map(a, b, [](int x, int y) { return int(uint32_t(uint16_t(x)) * uint16_t(y)); });
    }
    static V MultiplyHigh(V a, V b) {
        return Map(a, b, [](int x, int y) { return int((uint32_t(uint16_t(x)) * uint16_t(y)) >> 16); });
    }
    // Squares of the lanes read as unsigned.
    static void Square(V a, uint32_t* out) {
        for (int i = 0; i < kLanes; ++i) out[i] = uint32_t(uint16_t(a.v[i])) * uint16_t(a.v[i]);
    }
    // Adds half of each square, rounded down, to `sum`.
    static void AddHalfSquare(V a, uint32_t* sum) {
        for (int i = 0; i < kLanes; ++i) sum[i] += (uint32_t(uint16_t(a.v[i])) * uint16_t(a.v[i])) >> 1;
    }
};

#if defined(__SSE2__)
struct Sse2Lanes {
    using V = __m128i;
    static V Set1(int x) { return _mm_set1_epi16(int16_t(x)); }
    static V Split(int a, int b) {
        const V first = _mm_setr_epi16(-1, -1, -1, -1, 0, 0, 0, 0);
        return _mm_or_si128(_mm_and_si128(first, _mm_set1_epi16(int16_t(a))),
                            _mm_andnot_si128(first, _mm_set1_epi16(int16_t(b))));
    }
    static V Load(const int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(int16_t* p, V a) { _mm_store_si128(reinterpret_cast<__m128i*>(p), a); }
    // Built in registers: a vector load of the lanes just stored one by one
    // would wait for the stores to retire.
    static V Gather(const int16_t* table, const int16_t* index) {
        return _mm_set_epi16(table[index[7]], table[index[6]], table[index[5]], table[index[4]], table[index[3]],
                             table[index[2]], table[index[1]], table[index[0]]);
    }
    static V Add(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
    static V AddSaturated(V a, V b) { return _mm_adds_epi16(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V Greater(V a, V b) { return _mm_cmpgt_epi16(a, b); }
    static V GreaterUnsigned(V a, V b) {
        const V bias = _mm_set1_epi16(int16_t(0x8000));
        return _mm_cmpgt_epi16(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias));
    }
    static V Equal(V a, V b) { return _mm_cmpeq_epi16(a, b); }
    static V Max(V a, V b) { return _mm_max_epi16(a, b); }
    static V Min(V a, V b) { return _mm_min_epi16(a, b); }
    static V ShiftRight(V a, int n) { return _mm_srli_epi16(a, n); }
    static V ShiftLeft(V a, int n) { return _mm_slli_epi16(a, n); }
    static V MultiplyLow(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V MultiplyHigh(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static void Square(V a, uint32_t* out) {
        const V low = _mm_mullo_epi16(a, a), high = _mm_mulhi_epu16(a, a);
        _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(low, high));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(low, high));
    }
    static void AddHalfSquare(V a, uint32_t* sum) {
        const V low = _mm_mullo_epi16(a, a), high = _mm_mulhi_epu16(a, a);
        __m128i* out = reinterpret_cast<__m128i*>(sum);
        _mm_store_si128(out, _mm_add_epi32(_mm_load_si128(out), _mm_srli_epi32(_mm_unpacklo_epi16(low, high), 1)));
        _mm_store_si128(out + 1,
                        _mm_add_epi32(_mm_load_si128(out + 1), _mm_srli_epi32(_mm_unpackhi_epi16(low, high), 1)));
    }
};
#endif

// One channel's paths alive after a sample; a path of cost kDead is absent
// (its state is a copy of path 0's).
struct Frontier {
    int reference[K];
    int exactMultiply[K];
    int index[K];
    int step[K];  // kStep[index]
    int64_t cost[K];
};

// Every candidate: the state it ends in, its code, its squared misses under
// both arithmetics and the look-ahead's squared misses.
struct alignas(16) Extensions {
    int16_t reference[kLanes];
    int16_t exactMultiply[kLanes];
    int16_t index[kLanes];
    int16_t step[kLanes];
    int16_t code[kLanes];
    int16_t repeats[kLanes];  // all ones where a try repeats another
    uint32_t missReference[kLanes];
    uint32_t missExactMultiply[kLanes];
    uint32_t ahead[kLanes];  // half of each squared miss, summed
};

template <class L>
struct LaneMath : L {
    using V = typename L::V;
    using L::Add, L::And, L::AndNot, L::Equal, L::Greater, L::Max, L::Min, L::Or, L::Set1, L::ShiftLeft,
        L::ShiftRight, L::Sub, L::Xor;

    // |a - b| of int16 lanes, read as unsigned (up to 65535).
    static V Distance(V a, V b) { return Sub(Max(a, b), Min(a, b)); }

    struct Code {
        V magnitude, reconstruction;  // the reference reconstruction
    };

    // The magnitude whose reference reconstruction is nearest to
    // `distance` (ties to the smaller one), bit by bit: each bit compares
    // the distance with half the sum of the two reconstructions it chooses
    // between (2d > b exactly when d > b / 2 rounded down).
    static Code Nearest(V step, V distance) {
        const V s1 = ShiftRight(step, 1), s2 = ShiftRight(step, 2), s3 = ShiftRight(step, 3);
        const V four = L::GreaterUnsigned(distance, Add(s3, ShiftRight(Add(Add(s1, s2), step), 1)));
        const V base4 = Add(s3, And(four, step));
        const V two = L::GreaterUnsigned(distance, Add(base4, ShiftRight(Add(s1, s2), 1)));
        const V base2 = Add(base4, And(two, s1));
        const V one = L::GreaterUnsigned(distance, Add(base2, ShiftRight(s2, 1)));
        return {Or(Or(And(four, Set1(4)), And(two, Set1(2))), And(one, Set1(1))), Add(base2, And(one, s2))};
    }

    static V Bit(V magnitude, int bit) { return Equal(And(magnitude, Set1(bit)), Set1(bit)); }

    static V ReconstructReference(V step, V magnitude) {
        return Add(Add(Add(ShiftRight(step, 3), And(Bit(magnitude, 4), step)),
                       And(Bit(magnitude, 2), ShiftRight(step, 1))),
                   And(Bit(magnitude, 1), ShiftRight(step, 2)));
    }

    // ((2m + 1) * step) >> 3 from the two halves of the 32-bit product.
    static V ReconstructExactMultiply(V step, V magnitude) {
        const V odd = Add(Add(magnitude, magnitude), Set1(1));
        return Or(ShiftLeft(L::MultiplyHigh(odd, step), 13), ShiftRight(L::MultiplyLow(odd, step), 3));
    }

    // The predictor moved by a reconstruction (up to 61438) down where
    // `negative` is set, clamped to int16: two saturating steps of half the
    // reconstruction each saturate exactly where the sum would.
    static V Move(V predictor, V reconstruction, V negative) {
        const V half = ShiftRight(reconstruction, 1), rest = Sub(reconstruction, half);
        return L::AddSaturated(L::AddSaturated(predictor, Sub(Xor(half, negative), negative)),
                               Sub(Xor(rest, negative), negative));
    }

    static V NextIndex(V index, V magnitude) {
        const V grows = Greater(magnitude, Set1(3));
        const V adjust = Or(And(grows, Sub(Add(magnitude, magnitude), Set1(6))), AndNot(grows, Set1(-1)));
        return Min(Max(Add(index, adjust), Set1(0)), Set1(kMaxStepIndex));
    }

    static V StepOf(V index) {
        alignas(16) int16_t lanes[kLanes];
        L::Store(lanes, index);
        return L::Gather(kStep, lanes);
    }

    static V Blend(V mask, V a, V b) { return Or(And(mask, a), AndNot(mask, b)); }

    // Extends each path of `now` by each of its tries towards `samples[0]`
    // and follows every candidate `aheadCount` (0 .. kAhead) samples
    // further with the nearest code.
    template <int aheadCount>
    static void Extend(const Frontier& now, const int* samples, Extensions& out) {
        alignas(16) static constexpr int16_t kTry[kLanes] = {0, 1, 2, 3, 0, 1, 2, 3};
        const V tryNumber = L::Load(kTry);
        const V lower = Equal(tryNumber, Set1(1)), upper = Greater(tryNumber, Set1(1));
        const V above = Sub(tryNumber, Set1(1));  // 1 and 2 in the upper tries' lanes
        // Path 0's state in its tries' lanes, path 1's in the others.
        const V reference = L::Split(now.reference[0], now.reference[1]);
        const V exact = L::Split(now.exactMultiply[0], now.exactMultiply[1]);
        const V index = L::Split(now.index[0], now.index[1]), step = L::Split(now.step[0], now.step[1]);
        const V target = Set1(samples[0]);
        const V below = Greater(reference, target);
        const Code nearest = Nearest(step, Distance(target, reference));
        const V zero = Equal(nearest.magnitude, Set1(0));
        const V raised = Add(nearest.magnitude, above);
        const V magnitude = Blend(lower, AndNot(zero, Sub(nearest.magnitude, Set1(1))),
                                  Blend(upper, Min(raised, Set1(7)), nearest.magnitude));
        const V negative = Xor(below, And(lower, zero));
        V r = Move(reference, ReconstructReference(step, magnitude), negative);
        const V e = Move(exact, ReconstructExactMultiply(step, magnitude), negative);
        V nextIndex = NextIndex(index, magnitude);
        V nextStep = StepOf(nextIndex);
        L::Store(out.reference, r);
        L::Store(out.exactMultiply, e);
        L::Store(out.index, nextIndex);
        L::Store(out.step, nextStep);
        L::Store(out.code, Or(magnitude, And(negative, Set1(8))));
        // Above the top magnitude an upper try repeats another.
        L::Store(out.repeats, And(upper, Greater(raised, Set1(7))));
        L::Square(Distance(target, r), out.missReference);
        L::Square(Distance(target, e), out.missExactMultiply);
        std::fill_n(out.ahead, kLanes, 0u);
        for (int a = 0; a < aheadCount; ++a) {
            if (a > 0) nextStep = StepOf(nextIndex);
            const V next = Set1(samples[1 + a]);
            const Code code = Nearest(nextStep, Distance(next, r));
            r = Move(r, code.reconstruction, Greater(r, next));
            if (a + 1 < aheadCount) nextIndex = NextIndex(nextIndex, code.magnitude);
            L::AddHalfSquare(Distance(next, r), out.ahead);
        }
    }
};

// The number of the least of the candidates' keys, ties to the lower
// number; a tree of comparisons keeps the dependency chain short.
inline int Least(const int64_t* key) {
    static_assert(kCandidates == 8);
    const int a = key[1] < key[0] ? 1 : 0, b = key[3] < key[2] ? 3 : 2;
    const int c = key[5] < key[4] ? 5 : 4, d = key[7] < key[6] ? 7 : 6;
    const int ab = key[b] < key[a] ? b : a, cd = key[d] < key[c] ? d : c;
    return key[cd] < key[ab] ? cd : ab;
}

// Chooses the next paths from the candidates: the best-ranked one, and the
// best-ranked one after it that is no near twin of it (ties to the lower
// number); writes which path each extends and with which code.
void Select(const Frontier& now, const Extensions& x, Frontier& next, uint8_t* parents, uint8_t* codes) {
    int64_t cost[kCandidates], key[kCandidates];
    for (int i = 0; i < kCandidates; ++i) {
        cost[i] = now.cost[i / kTries] + kReferenceWeight * x.missReference[i] + x.missExactMultiply[i];
        const bool rejected = now.cost[i / kTries] >= kDead || x.repeats[i];
        key[i] = rejected ? kRejected : cost[i] + kAheadWeight * int64_t(x.ahead[i]);
    }
    const int best = Least(key);
    const int index = x.index[best], ref = x.reference[best], exact = x.exactMultiply[best];
    const int reach = x.step[best];
    int64_t others[kCandidates];
    for (int i = 0; i < kCandidates; ++i) {
        const bool twin = (i == best) | ((x.index[i] == index) &
                                         (std::abs(x.reference[i] - ref) * kMergeFraction < reach) &
                                         (std::abs(x.exactMultiply[i] - exact) * kMergeFraction < reach));
        others[i] = twin ? kRejected : key[i];
    }
    const int runnerUp = Least(others);
    const int second = others[runnerUp] == kRejected ? -1 : runnerUp;
    const int take[K] = {best, second < 0 ? best : second};
    for (int q = 0; q < K; ++q) {
        const int i = take[q];
        next.reference[q] = x.reference[i];
        next.exactMultiply[q] = x.exactMultiply[i];
        next.index[q] = x.index[i];
        next.step[q] = x.step[i];
        next.cost[q] = cost[i];
        parents[q] = uint8_t(i / kTries);
        codes[q] = uint8_t(x.code[i]);
    }
    if (second < 0) next.cost[1] = kDead;
}

// One channel's search in progress.
struct ChannelSearch {
    Frontier frontiers[2];
    Frontier* now = &frontiers[0];
    Frontier* next = &frontiers[1];
    Extensions extensions;

    void Start(int predictor, int stepIndex) {
        now = &frontiers[0];
        next = &frontiers[1];
        for (int q = 0; q < K; ++q) {
            now->reference[q] = now->exactMultiply[q] = predictor;
            now->index[q] = stepIndex;
            now->step[q] = kStep[stepIndex];
            now->cost[q] = q == 0 ? 0 : kDead;
        }
    }
};

}  // namespace

TrellisSearch::TrellisSearch(int channels, int maxSamples, Lanes lanes)
    : channels_(channels),
      maxSamples_(maxSamples),
      lanes_(lanes),
      parents_(std::size_t(channels) * std::size_t(maxSamples) * K),
      codes_(std::size_t(channels) * std::size_t(maxSamples) * K) {}

template <class L>
void TrellisSearch::Run(const int16_t* pcm, int count, const int* startIndex, uint8_t* nibbles,
                        std::size_t nibbleStride, int* endStepIndex, int64_t* cost) {
    const int channels = channels_;
    ChannelSearch search[kMaxChannels];
    for (int c = 0; c < channels; ++c) search[c].Start(pcm[c], startIndex[c]);
    const std::size_t rows = std::size_t(maxSamples_) * K;
    // The channels are independent: advancing them side by side overlaps
    // their dependency chains.
    auto advance = [&]<int aheadCount>(int i) {
        for (int c = 0; c < channels; ++c) {
            ChannelSearch& s = search[c];
            int samples[1 + kAhead] = {};
            for (int a = 0; a <= aheadCount; ++a) samples[a] = pcm[(i + a) * channels + c];
            LaneMath<L>::template Extend<aheadCount>(*s.now, samples, s.extensions);
            const std::size_t row = std::size_t(c) * rows + std::size_t(i) * K;
            Select(*s.now, s.extensions, *s.next, &parents_[row], &codes_[row]);
            std::swap(s.now, s.next);
        }
    };
    // Near the end of the block the look-ahead runs out of samples.
    int i = 1;
    for (; i < count - kAhead; ++i) advance.template operator()<kAhead>(i);
    for (; i < count; ++i) {
        if (count - 1 - i == 1) advance.template operator()<(kAhead > 1 ? 1 : 0)>(i);
        else advance.template operator()<0>(i);
    }
    // The cheapest path wins; walk it back from the end.
    for (int c = 0; c < channels; ++c) {
        const Frontier& last = *search[c].now;
        int slot = 0;
        for (int q = 1; q < K; ++q)
            if (last.cost[q] < last.cost[slot]) slot = q;
        endStepIndex[c] = last.index[slot];
        cost[c] = last.cost[slot];
        uint8_t* out = nibbles + std::size_t(c) * nibbleStride;
        for (int n = count - 1; n >= 1; --n) {
            out[n - 1] = codes_[c * rows + std::size_t(n) * K + std::size_t(slot)];
            slot = parents_[c * rows + std::size_t(n) * K + std::size_t(slot)];
        }
    }
}

void TrellisSearch::Search(const int16_t* pcm, int count, const int* startIndex, uint8_t* nibbles,
                           std::size_t nibbleStride, int* endStepIndex, int64_t* cost) {
#if defined(__SSE2__)
    if (lanes_ == Lanes::kFastest) {
        Run<Sse2Lanes>(pcm, count, startIndex, nibbles, nibbleStride, endStepIndex, cost);
        return;
    }
#endif
    Run<PortableLanes>(pcm, count, startIndex, nibbles, nibbleStride, endStepIndex, cost);
}

}  // namespace quellory::ima
