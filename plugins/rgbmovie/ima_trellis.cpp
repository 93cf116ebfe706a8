#include "ima_trellis.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ima_tables.h"
#include "ima_trellis_lanes.h"
#include "ima_trellis_stereo.h"

namespace quellory::ima {

using namespace tables;
using namespace trellis;

namespace {

// Eight 16-bit lanes hold one channel's candidates.
constexpr int kLanes = kCandidates;

// Eight 16-bit lanes in plain C++, for builds without SSE2 and as the
// reference the SSE2 lanes must match bit for bit: every operation is one
// with a single SSE2 instruction (or two or three).
struct PortableLanes {
    static constexpr int kCount = kLanes;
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
    static constexpr int kCount = kLanes;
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

// One channel's candidates in eight lanes, written out for Select.
template <class L>
struct ChannelLanes {
    using M = LaneMath<L>;
    using V = typename L::V;

    template <int aheadCount>
    static void Extend(const Frontier& now, const int* samples, Extensions& out) {
        // Path 0's state in its tries' lanes, path 1's in the others.
        V targets[1 + kAhead];
        for (int a = 0; a <= aheadCount; ++a) targets[a] = L::Set1(samples[a]);
        const auto x = M::template Extend<aheadCount>(
            L::Split(now.reference[0], now.reference[1]), L::Split(now.exactMultiply[0], now.exactMultiply[1]),
            L::Split(now.index[0], now.index[1]), L::Split(now.step[0], now.step[1]), targets,
            [](V, V, V nextIndex) { return M::StepOf(nextIndex); });
        L::Store(out.reference, x.reference);
        L::Store(out.exactMultiply, x.exactMultiply);
        L::Store(out.index, x.index);
        L::Store(out.step, x.step);
        L::Store(out.code, x.code);
        L::Store(out.repeats, x.repeats);
        L::Square(x.missReference, out.missReference);
        L::Square(x.missExactMultiply, out.missExactMultiply);
        std::fill_n(out.ahead, kLanes, 0u);
        for (int a = 0; a < aheadCount; ++a) L::AddHalfSquare(x.ahead[a], out.ahead);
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

bool TrellisSearch::LanesRun(Lanes lanes) {
    switch (lanes) {
        case Lanes::kFastest:
        case Lanes::kPortable: return true;
#if defined(__SSE2__)
        // libgcc also checks that the system saves the wider registers.
        case Lanes::kSse2: return true;
        case Lanes::kAvx2: return __builtin_cpu_supports("avx2");
#else
        default: return false;
#endif
    }
    return false;
}

const char* TrellisSearch::LanesName(Lanes lanes) {
    switch (lanes) {
        case Lanes::kFastest: return "fastest";
        case Lanes::kPortable: return "portable";
        case Lanes::kSse2: return "sse2";
        case Lanes::kAvx2: return "avx2";
    }
    return "?";
}

namespace {

TrellisSearch::Lanes Resolve(TrellisSearch::Lanes lanes, int channels, int maxSamples) {
    using Lanes = TrellisSearch::Lanes;
    if (lanes == Lanes::kFastest) {
        lanes = TrellisSearch::LanesRun(Lanes::kAvx2)   ? Lanes::kAvx2
                : TrellisSearch::LanesRun(Lanes::kSse2) ? Lanes::kSse2
                                                        : Lanes::kPortable;
    }
    // A form this processor lacks would fault: the portable one stands in.
    if (!TrellisSearch::LanesRun(lanes)) return Lanes::kPortable;
    if (lanes == Lanes::kAvx2 && (channels != 2 || maxSamples > kStereoMaxSamples))
        return Lanes::kSse2;
    return lanes;
}

}  // namespace

TrellisSearch::TrellisSearch(int channels, int maxSamples, Lanes lanes)
    : channels_(channels),
      maxSamples_(maxSamples),
      lanes_(Resolve(lanes, channels, maxSamples)),
      parents_(std::size_t(channels) * std::size_t(maxSamples) * K),
      codes_(std::size_t(channels) * std::size_t(maxSamples) * K) {
    if (lanes_ == Lanes::kAvx2) stereoSteps_.resize(16 * std::size_t(maxSamples));
}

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
            ChannelLanes<L>::template Extend<aheadCount>(*s.now, samples, s.extensions);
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
    const StereoBlock stereo{pcm, count, startIndex, nibbles, nibbleStride, endStepIndex, cost, stereoSteps_.data()};
    switch (lanes_) {
#if defined(__SSE2__)
        case Lanes::kAvx2: SearchStereoAvx2(stereo); return;
        case Lanes::kSse2: Run<Sse2Lanes>(pcm, count, startIndex, nibbles, nibbleStride, endStepIndex, cost); return;
#endif
        default: Run<PortableLanes>(pcm, count, startIndex, nibbles, nibbleStride, endStepIndex, cost); return;
    }
}

}  // namespace quellory::ima
