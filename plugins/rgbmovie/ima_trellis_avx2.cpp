// The stereo trellis search in AVX2: the sixteen candidates of a sample
// (eight per channel) side by side in one 256-bit vector, their ranking in
// vectors of 64-bit keys, the frontier kept in vectors from sample to
// sample. This file alone is built for AVX2, and all it defines but its
// entry point has internal linkage, so no copy built for AVX2 can stand in
// for code the rest of the library calls; the search picks it at run time.
//
// Lanes: word 8c + 4j + t holds channel c's path j, try t, so each channel
// owns one 128-bit half and every in-half shuffle stays within a channel.
// Each sample ranks the candidates by a 64-bit key, (cost + look-ahead)
// shifted up four bits with the lane number (4j + t) below: the least key
// names the best candidate and breaks ties to the lower lane as the
// eight-lane Select does. Keys of rejected candidates get bit 62.
#include <immintrin.h>

#include <cstring>

#include "ima_tables.h"
#include "ima_trellis_lanes.h"
#include "ima_trellis_stereo.h"

namespace quellory::ima::trellis {
namespace {

// 16-bit lane operations for LaneMath, sixteen lanes.
struct Avx2Lanes {
    static constexpr int kCount = 16;
    using V = __m256i;
    static V Set1(int x) { return _mm256_set1_epi16(int16_t(x)); }
    static V Load(const int16_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(int16_t* p, V a) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), a); }
    static V Gather(const int16_t* table, const int16_t* index) {
        return _mm256_set_epi16(table[index[15]], table[index[14]], table[index[13]], table[index[12]],
                                table[index[11]], table[index[10]], table[index[9]], table[index[8]],
                                table[index[7]], table[index[6]], table[index[5]], table[index[4]],
                                table[index[3]], table[index[2]], table[index[1]], table[index[0]]);
    }
    static V Add(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V AddSaturated(V a, V b) { return _mm256_adds_epi16(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V Greater(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
    static V GreaterUnsigned(V a, V b) {
        const V bias = _mm256_set1_epi16(int16_t(0x8000));
        return _mm256_cmpgt_epi16(_mm256_xor_si256(a, bias), _mm256_xor_si256(b, bias));
    }
    // All ones where a <= b, read as unsigned.
    static V NotAboveUnsigned(V a, V b) { return _mm256_cmpeq_epi16(_mm256_max_epu16(a, b), b); }
    static V Equal(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static V Max(V a, V b) { return _mm256_max_epi16(a, b); }
    static V Min(V a, V b) { return _mm256_min_epi16(a, b); }
    static V ShiftRight(V a, int n) { return _mm256_srli_epi16(a, n); }
    static V ShiftLeft(V a, int n) { return _mm256_slli_epi16(a, n); }
    static V MultiplyLow(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V MultiplyHigh(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    // The lesser of signed 64-bit lanes.
    static V Min64(V a, V b) { return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(a, b)); }
};

// Per step index, the step after each magnitude: kStep[NextIndex(i, m)].
struct alignas(16) StepRows {
    int16_t row[kMaxStepIndex + 1][8];
};
constexpr StepRows MakeStepRows() {
    StepRows t{};
    for (int i = 0; i <= kMaxStepIndex; ++i)
        for (int m = 0; m < 8; ++m) t.row[i][m] = tables::kStep[tables::NextIndex(i, m)];
    return t;
}
constexpr StepRows kStepAfter = MakeStepRows();

// Four 64-bit lanes per vector, [words 2k, 2k + 1 | words 8 + 2k, 9 + 2k]
// in vector k: the sixteen candidates' keys in four vectors.
struct Wide {
    __m256i q[4];
};

struct StereoSearch {
    using V = __m256i;
    using M = LaneMath<Avx2Lanes>;

    static V Set64(int64_t x) { return _mm256_set1_epi64x(x); }
    static V Add64(V a, V b) { return _mm256_add_epi64(a, b); }
    static V Halves(int low, int high) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi16(int16_t(low))),
                                       _mm_set1_epi16(int16_t(high)), 1);
    }
    // Both channels' sample at `frame`, each in its own half.
    static V Frame(const int16_t* frame) {
        int32_t both;
        std::memcpy(&both, frame, sizeof both);
        return _mm256_shuffle_epi8(_mm256_set1_epi32(both),
                                   _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3,
                                                    2, 3, 2, 3, 2, 3, 2, 3, 2, 3));
    }
    // The steps after each magnitude from step index `low` (channel 0)
    // and `high` (channel 1).
    static V RowsFor(int low, int high) {
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kStepAfter.row[low]))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(kStepAfter.row[high])), 1);
    }

    // Dwords (the low and the high four words of each half, widened) in
    // the Wide order, each with `upper` (in the same order) as its high half.
    static Wide Widen(V low, V high, V upperLow, V upperHigh) {
        return {{_mm256_unpacklo_epi32(low, upperLow), _mm256_unpackhi_epi32(low, upperLow),
                 _mm256_unpacklo_epi32(high, upperHigh), _mm256_unpackhi_epi32(high, upperHigh)}};
    }
    // Squares of unsigned 16-bit lanes as 32-bit lanes, the low and the high
    // four words of each half.
    static void Squares(V a, V& low, V& high) {
        const V productLow = _mm256_mullo_epi16(a, a), productHigh = _mm256_mulhi_epu16(a, a);
        low = _mm256_unpacklo_epi16(productLow, productHigh);
        high = _mm256_unpackhi_epi16(productLow, productHigh);
    }
    static Wide Squares(V a) {
        V low, high;
        Squares(a, low, high);
        const V zero = _mm256_setzero_si256();
        return Widen(low, high, zero, zero);
    }
    // A mask of 16-bit lanes stretched over 64-bit lanes.
    static Wide Stretch(V mask) {
        const V low = _mm256_unpacklo_epi16(mask, mask), high = _mm256_unpackhi_epi16(mask, mask);
        return Widen(low, high, low, high);
    }

    // The least key of each channel, in both 64-bit lanes of its half.
    static V Least(const Wide& key) {
        using L = Avx2Lanes;
        const V m = L::Min64(L::Min64(key.q[0], key.q[1]), L::Min64(key.q[2], key.q[3]));
        return L::Min64(m, _mm256_shuffle_epi32(m, 0x4E));
    }

    // A byte shuffle that copies, in each half, the 16-bit lane the least
    // key names to every lane.
    static V CopyLane(V least) {
        const V lane = _mm256_and_si256(_mm256_shuffle_epi8(least, _mm256_setzero_si256()), _mm256_set1_epi8(7));
        return _mm256_add_epi16(_mm256_add_epi8(lane, lane), _mm256_set1_epi16(0x0100));
    }

    // The 64-bit lane of `values` that the least key names, in both lanes
    // of each half.
    static V Pick(const Wide& values, V least) {
        const V lane = _mm256_and_si256(least, Set64(7));
        V picked = _mm256_setzero_si256();
        for (int k = 0; k < 4; ++k) {
            const V here = _mm256_cmpeq_epi64(lane, _mm256_setr_epi64x(2 * k, 2 * k + 1, 2 * k, 2 * k + 1));
            picked = _mm256_or_si256(picked, _mm256_and_si256(here, values.q[k]));
        }
        return _mm256_or_si256(picked, _mm256_shuffle_epi32(picked, 0x4E));
    }

    // The eight-lane search's Extend and Select for both channels, with the
    // frontier kept in vectors: each path's state in its tries' lanes.
    struct State {
        V reference, exactMultiply, index, step;
        V dead;          // all ones in the lanes of an absent path 1
        V cost0, cost1;  // the paths' costs, [channel 0 twice | channel 1 twice]
        V rows0, rows1;  // RowsFor the paths' step indexes
    };

    template <int aheadCount>
    static void Advance(State& s, const int16_t* pcm, int i, int16_t* record) {
        const V path1 = _mm256_setr_epi16(0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1);
        const V rejectedBit = Set64(kDead);
        V targets[1 + kAhead];
        for (int a = 0; a <= aheadCount; ++a) targets[a] = Frame(pcm + 2 * (i + a));
        const auto x = M::template Extend<aheadCount>(
            s.reference, s.exactMultiply, s.index, s.step, targets, [&s](V, V magnitude, V) {
                const V control = _mm256_add_epi16(
                    _mm256_or_si256(_mm256_slli_epi16(magnitude, 9), _mm256_slli_epi16(magnitude, 1)),
                    _mm256_set1_epi16(0x0100));
                return _mm256_blend_epi16(_mm256_shuffle_epi8(s.rows0, control),
                                          _mm256_shuffle_epi8(s.rows1, control), 0xF0);
            });
        // Ranking: cost, the look-ahead's half squares, the lane number.
        const Wide missReference = Squares(x.missReference), missExactMultiply = Squares(x.missExactMultiply);
        V aheadLow = _mm256_setzero_si256(), aheadHigh = aheadLow;
        for (int a = 0; a < aheadCount; ++a) {
            V low, high;
            Squares(x.ahead[a], low, high);
            aheadLow = _mm256_add_epi32(aheadLow, _mm256_srli_epi32(low, 1));
            aheadHigh = _mm256_add_epi32(aheadHigh, _mm256_srli_epi32(high, 1));
        }
        const V zero = _mm256_setzero_si256();
        const Wide ahead = Widen(aheadLow, aheadHigh, zero, zero);
        const Wide rejected = Stretch(_mm256_or_si256(x.repeats, s.dead));
        Wide cost, key;
        for (int k = 0; k < 4; ++k) {
            cost.q[k] = Add64(k < 2 ? s.cost0 : s.cost1,
                              Add64(_mm256_slli_epi64(missReference.q[k], 2), missExactMultiply.q[k]));
            const V ranked = _mm256_slli_epi64(
                Add64(cost.q[k], Add64(_mm256_slli_epi64(ahead.q[k], 2), ahead.q[k])), 4);
            const V lane = _mm256_setr_epi64x(2 * k, 2 * k + 1, 2 * k, 2 * k + 1);
            key.q[k] = _mm256_or_si256(_mm256_andnot_si256(rejected.q[k], ranked),
                                       _mm256_or_si256(lane, _mm256_and_si256(rejected.q[k], rejectedBit)));
        }
        const V best = Least(key);
        // The runner-up: the best of the candidates that are no near twin
        // of the best one (which is its own twin).
        // 32 * distance < step exactly when distance <= (step - 1) / 32.
        const V toBest = CopyLane(best);
        const auto closeToBest = [&toBest](V value, V limit) {
            return Avx2Lanes::NotAboveUnsigned(M::Distance(value, _mm256_shuffle_epi8(value, toBest)), limit);
        };
        const V reach = _mm256_srli_epi16(_mm256_sub_epi16(_mm256_shuffle_epi8(x.step, toBest), M::Set1(1)), 5);
        static_assert(kMergeFraction == 32);
        const V twin =
            _mm256_and_si256(_mm256_cmpeq_epi16(x.index, _mm256_shuffle_epi8(x.index, toBest)),
                             _mm256_and_si256(closeToBest(x.reference, reach), closeToBest(x.exactMultiply, reach)));
        const Wide twins = Stretch(twin);
        Wide others;
        for (int k = 0; k < 4; ++k)
            others.q[k] = _mm256_or_si256(key.q[k], _mm256_and_si256(twins.q[k], rejectedBit));
        const V runnerUp = Least(others);
        const V none = _mm256_cmpgt_epi64(runnerUp, Set64(kDead - 1));
        const V second = _mm256_blendv_epi8(runnerUp, best, none);
        // Path 0 from the best candidate, path 1 from the second.
        const V take = _mm256_blend_epi16(toBest, CopyLane(second), 0xF0);
        s.reference = _mm256_shuffle_epi8(x.reference, take);
        s.exactMultiply = _mm256_shuffle_epi8(x.exactMultiply, take);
        s.index = _mm256_shuffle_epi8(x.index, take);
        s.step = _mm256_shuffle_epi8(x.step, take);
        s.dead = _mm256_and_si256(none, path1);
        s.cost0 = Pick(cost, best);
        s.cost1 = _mm256_blendv_epi8(Pick(cost, second), rejectedBit, none);
        s.rows0 = RowsFor(_mm256_extract_epi16(s.index, 0), _mm256_extract_epi16(s.index, 8));
        s.rows1 = RowsFor(_mm256_extract_epi16(s.index, 4), _mm256_extract_epi16(s.index, 12));
        // Each lane's code and the path it extends (bit 3 of the byte
        // number the shuffle read, 8j + 2t).
        const V parent = _mm256_and_si256(_mm256_srli_epi16(take, 3), M::Set1(1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(record),
                            _mm256_or_si256(_mm256_shuffle_epi8(x.code, take), _mm256_slli_epi16(parent, 8)));
    }

    static void Run(const StereoBlock& b) {
        State s;
        s.reference = s.exactMultiply = Halves(b.pcm[0], b.pcm[1]);
        s.index = Halves(b.startIndex[0], b.startIndex[1]);
        s.step = Halves(tables::kStep[b.startIndex[0]], tables::kStep[b.startIndex[1]]);
        s.dead = _mm256_setr_epi16(0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1);
        s.cost0 = Set64(0);
        s.cost1 = Set64(kDead);
        s.rows0 = s.rows1 = RowsFor(b.startIndex[0], b.startIndex[1]);
        const int count = b.count;
        // Near the end of the block the look-ahead runs out of samples.
        int i = 1;
        for (; i < count - kAhead; ++i) Advance<kAhead>(s, b.pcm, i, b.steps + 16 * i);
        for (; i < count; ++i) {
            if (count - 1 - i == 1) Advance<(kAhead > 1 ? 1 : 0)>(s, b.pcm, i, b.steps + 16 * i);
            else Advance<0>(s, b.pcm, i, b.steps + 16 * i);
        }
        // The cheapest path wins (ties to path 0); walk it back from the end.
        alignas(32) int64_t cost0[4], cost1[4];
        alignas(32) int16_t index[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(cost0), s.cost0);
        _mm256_store_si256(reinterpret_cast<__m256i*>(cost1), s.cost1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), s.index);
        int slot[2];
        for (int c = 0; c < 2; ++c) {
            slot[c] = cost1[2 * c] < cost0[2 * c] ? 1 : 0;
            b.endStepIndex[c] = index[8 * c + 4 * slot[c]];
            b.cost[c] = slot[c] ? cost1[2 * c] : cost0[2 * c];
        }
        // Both channels' walks at once: each is a chain of dependent loads.
        uint8_t* out[2] = {b.nibbles, b.nibbles + b.nibbleStride};
        for (int n = count - 1; n >= 1; --n)
            for (int c = 0; c < 2; ++c) {
                const int record = uint16_t(b.steps[16 * n + 8 * c + 4 * slot[c]]);
                out[c][n - 1] = uint8_t(record & 0xFF);
                slot[c] = record >> 8;
            }
    }
};

}  // namespace

void SearchStereoAvx2(const StereoBlock& block) { StereoSearch::Run(block); }

}  // namespace quellory::ima::trellis
