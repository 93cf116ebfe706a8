// The IMA ADPCM quantizer tables that the encoders and the decoder share:
// step sizes, step index adaptation, and per step index the
// reconstruction of every magnitude code in both decoder arithmetics.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ima_adpcm.h"

namespace quellory::ima::tables {

inline constexpr int16_t kStep[kMaxStepIndex + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

inline constexpr int8_t kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// The reference reconstruction of a magnitude code: step/8 plus the
// binary fractions of step that the code's bits select, each shifted down
// separately.
constexpr int ReconstructReference(int step, int magnitude) {
    int delta = step >> 3;
    if (magnitude & 4) delta += step;
    if (magnitude & 2) delta += step >> 1;
    if (magnitude & 1) delta += step >> 2;
    return delta;
}

// The exact-multiply reconstruction, (2m + 1) * step / 8 rounded down
// once: never below the reference one, and up to 3 above it.
constexpr int ReconstructExactMultiply(int step, int magnitude) { return ((2 * magnitude + 1) * step) >> 3; }

constexpr int ClampSample(int value) { return std::clamp(value, -32768, 32767); }

constexpr int NextIndex(int index, int nibble) {
    return std::clamp(index + kIndexAdjust[nibble & 7], 0, kMaxStepIndex);
}

struct alignas(32) Quantizer {
    int32_t reference[kMaxStepIndex + 1][8];      // reconstruction per magnitude
    int32_t exactMultiply[kMaxStepIndex + 1][8];  // the same in the other arithmetic
    int32_t boundary[kMaxStepIndex + 1][8];       // [k]: reference[k - 1] + reference[k]
    uint8_t nextIndex[kMaxStepIndex + 1][8];
};

constexpr Quantizer MakeQuantizer() {
    Quantizer t{};
    for (int i = 0; i <= kMaxStepIndex; ++i) {
        for (int m = 0; m < 8; ++m) {
            t.reference[i][m] = ReconstructReference(kStep[i], m);
            t.exactMultiply[i][m] = ReconstructExactMultiply(kStep[i], m);
            t.nextIndex[i][m] = uint8_t(NextIndex(i, m));
        }
        for (int m = 1; m < 8; ++m) t.boundary[i][m] = t.reference[i][m - 1] + t.reference[i][m];
    }
    return t;
}

inline constexpr Quantizer kQuantizer = MakeQuantizer();

// The magnitude whose reference reconstruction is nearest to `twice` / 2
// (ties go to the smaller one): the reconstructions increase with the
// code, so it is the number of boundaries passed. Seven independent
// compares keep the dependency chain from one sample to the next short.
inline int NearestMagnitude(int index, int twice) {
    const int32_t* boundary = kQuantizer.boundary[index];
    return (twice > boundary[1]) + (twice > boundary[2]) + (twice > boundary[3]) + (twice > boundary[4]) +
           (twice > boundary[5]) + (twice > boundary[6]) + (twice > boundary[7]);
}

}  // namespace quellory::ima::tables
