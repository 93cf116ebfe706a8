// The arithmetic of the trellis search's candidates, written once over a
// set of 16-bit lane operations: the 8-lane forms (portable, SSE2) hold one
// channel's candidates, the 16-lane AVX2 one both channels' of a stereo
// block. Every operation has the same integer result in every form, so
// each form chooses the same codes.
//
// Only templates live here: each form's source file instantiates them for
// its own lane type, so code built for a wider instruction set never
// stands in for another file's.
#pragma once

#include <cstdint>
#include <limits>

#include "ima_tables.h"
#include "ima_trellis.h"

namespace quellory::ima::trellis {

constexpr int K = TrellisSearch::kFrontier;
// Codes tried per path and sample: the nearest magnitude, the one below
// (for the smallest magnitude, the smallest one of the other sign), and
// the two above it.
constexpr int kTries = 4;
// One channel's candidates: lane kTries * j + t is path j's try t.
constexpr int kCandidates = K * kTries;
static_assert(kCandidates == 8, "a channel's candidates fill eight lanes");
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

// The try number of each lane, one channel's candidates after another (as
// many as the widest vector holds).
alignas(64) inline constexpr int16_t kTryNumbers[32] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3,
                                                         0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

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
        alignas(64) int16_t lanes[L::kCount];
        L::Store(lanes, index);
        return L::Gather(tables::kStep, lanes);
    }

    static V Blend(V mask, V a, V b) { return Or(And(mask, a), AndNot(mask, b)); }

    // Every candidate: the state it ends in, its code, and the distances
    // whose squares make its cost and its look-ahead.
    struct Candidates {
        V reference, exactMultiply, index, step, code;
        V repeats;  // all ones where a try repeats another
        V missReference, missExactMultiply;
        V ahead[kAhead];  // the look-ahead's distance on each sample it follows
    };

    // Extends every path (its state in its tries' lanes) by each of its
    // tries towards `targets[0]` and follows every candidate `aheadCount`
    // (0 .. kAhead) samples further with the nearest code. `firstStep`
    // gives the step of each candidate's new index from the path's index
    // and the magnitude tried.
    template <int aheadCount, class FirstStep>
    static Candidates Extend(V reference, V exact, V index, V step, const V* targets, FirstStep firstStep) {
        const V tryNumber = L::Load(kTryNumbers);
        const V lower = Equal(tryNumber, Set1(1)), upper = Greater(tryNumber, Set1(1));
        const V above = Sub(tryNumber, Set1(1));  // 1 and 2 in the upper tries' lanes
        const V target = targets[0];
        const V below = Greater(reference, target);
        const Code nearest = Nearest(step, Distance(target, reference));
        const V zero = Equal(nearest.magnitude, Set1(0));
        const V raised = Add(nearest.magnitude, above);
        const V magnitude = Blend(lower, AndNot(zero, Sub(nearest.magnitude, Set1(1))),
                                  Blend(upper, Min(raised, Set1(7)), nearest.magnitude));
        const V negative = Xor(below, And(lower, zero));
        Candidates out;
        out.reference = Move(reference, ReconstructReference(step, magnitude), negative);
        out.exactMultiply = Move(exact, ReconstructExactMultiply(step, magnitude), negative);
        out.index = NextIndex(index, magnitude);
        out.step = firstStep(index, magnitude, out.index);
        out.code = Or(magnitude, And(negative, Set1(8)));
        // Above the top magnitude an upper try repeats another.
        out.repeats = And(upper, Greater(raised, Set1(7)));
        out.missReference = Distance(target, out.reference);
        out.missExactMultiply = Distance(target, out.exactMultiply);
        V r = out.reference, nextIndex = out.index, nextStep = out.step;
        for (int a = 0; a < aheadCount; ++a) {
            if (a > 0) nextStep = StepOf(nextIndex);
            const V next = targets[1 + a];
            const Code code = Nearest(nextStep, Distance(next, r));
            r = Move(r, code.reconstruction, Greater(r, next));
            if (a + 1 < aheadCount) nextIndex = NextIndex(nextIndex, code.magnitude);
            out.ahead[a] = Distance(next, r);
        }
        return out;
    }
};

}  // namespace quellory::ima::trellis
