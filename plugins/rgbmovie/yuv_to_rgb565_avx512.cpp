// AVX-512 (BW) row converter: the AVX2 converter's arithmetic on 64 pixels
// per step. Unpacking and packing work within 128-bit lanes, so the four
// lanes of each half are put back in pixel order before the stores. The
// functions carry their own target, so nothing else in the library is
// compiled for a processor that may not have it.
//
// Built with QUELLORY_AVX512_EMULATED, the same lines compile against
// SIMDe's portable forms of the intrinsics instead, as
// ConvertRowAvx512Emulated: the tests run that on processors without
// AVX-512 to check the arithmetic and the lane order.
#include "yuv_to_rgb565.h"

#ifdef QUELLORY_AVX512_EMULATED
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>
// SIMDe 0.7.4 gives this one alias the masked form's four arguments, and
// has no 512-bit forms of two others: those are made of the 256-bit ones,
// half by half, as their definitions read.
#undef _mm512_madd_epi16
#define _mm512_madd_epi16(a, b) simde_mm512_madd_epi16(a, b)
namespace {
inline simde__m512i EmulatedSrai32(simde__m512i a, int n) {
    return simde_mm512_inserti64x4(
        simde_mm512_castsi256_si512(simde_mm256_srai_epi32(simde_mm512_extracti64x4_epi64(a, 0), n)),
        simde_mm256_srai_epi32(simde_mm512_extracti64x4_epi64(a, 1), n), 1);
}
inline simde__m512i EmulatedCvtepu8Epi16(simde__m256i a) {
    return simde_mm512_inserti64x4(
        simde_mm512_castsi256_si512(simde_mm256_cvtepu8_epi16(simde_mm256_castsi256_si128(a))),
        simde_mm256_cvtepu8_epi16(simde_mm256_extracti128_si256(a, 1)), 1);
}
}  // namespace
#define _mm512_srai_epi32(a, n) EmulatedSrai32(a, n)
#define _mm512_cvtepu8_epi16(a) EmulatedCvtepu8Epi16(a)
#define QUELLORY_AVX512
#define ConvertRowAvx512 ConvertRowAvx512Emulated
#else
#include <immintrin.h>
#define QUELLORY_AVX512 __attribute__((target("avx512f,avx512bw")))
// GCC 12's _mm512_srai_epi32 hands the instruction an undefined vector as
// the lanes it never keeps, which -Wmaybe-uninitialized reports.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace quellory::rgbmovie {

namespace {

QUELLORY_AVX512 inline __m512i Pair(int16_t a, int16_t b) {
    return _mm512_set1_epi32(int32_t(uint16_t(a)) | int32_t(uint32_t(uint16_t(b)) << 16));
}

QUELLORY_AVX512 inline __m512i ThirtyTwoPixels(__m512i y, __m512i c1, __m512i c2) {
    const __m512i kHigh = Pair(9576, 16591), kMidLuma = Pair(9576, -3218);
    const __m512i kMidChroma2 = Pair(0, -6686), kLow = Pair(9576, 13123);
    const __m512i y1lo = _mm512_unpacklo_epi16(y, c1), y1hi = _mm512_unpackhi_epi16(y, c1);
    const __m512i y2lo = _mm512_unpacklo_epi16(y, c2), y2hi = _mm512_unpackhi_epi16(y, c2);
    __m512i high = _mm512_packs_epi32(_mm512_srai_epi32(_mm512_madd_epi16(y1lo, kHigh), 16),
                                      _mm512_srai_epi32(_mm512_madd_epi16(y1hi, kHigh), 16));
    __m512i low = _mm512_packs_epi32(_mm512_srai_epi32(_mm512_madd_epi16(y2lo, kLow), 16),
                                     _mm512_srai_epi32(_mm512_madd_epi16(y2hi, kLow), 16));
    const __m512i midLo =
        _mm512_add_epi32(_mm512_madd_epi16(y1lo, kMidLuma), _mm512_madd_epi16(y2lo, kMidChroma2));
    const __m512i midHi =
        _mm512_add_epi32(_mm512_madd_epi16(y1hi, kMidLuma), _mm512_madd_epi16(y2hi, kMidChroma2));
    __m512i mid = _mm512_packs_epi32(_mm512_srai_epi32(midLo, 15), _mm512_srai_epi32(midHi, 15));
    const __m512i zero = _mm512_setzero_si512();
    high = _mm512_min_epi16(_mm512_max_epi16(high, zero), _mm512_set1_epi16(31));
    mid = _mm512_min_epi16(_mm512_max_epi16(mid, zero), _mm512_set1_epi16(63));
    low = _mm512_min_epi16(_mm512_max_epi16(low, zero), _mm512_set1_epi16(31));
    return _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(high, 11), _mm512_slli_epi16(mid, 5)), low);
}

}  // namespace

QUELLORY_AVX512 void ConvertRowAvx512(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2,
                                      uint16_t* out, int count) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i k16 = _mm512_set1_epi16(16), k128 = _mm512_set1_epi16(128);
    // Quadwords of (lo, hi) in pixel order: lane k of lo holds pixels
    // 16k..16k+7, lane k of hi pixels 16k+8..16k+15.
    const __m512i kFirstHalf = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i kSecondHalf = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    int j = 0;
    for (; j + 64 <= count; j += 64) {
        const __m512i y = _mm512_loadu_si512(luma + j);
        // Lane k holds pixels 16k..16k+7 (lo) and 16k+8..16k+15 (hi).
        const __m512i ylo = _mm512_sub_epi16(_mm512_unpacklo_epi8(y, zero), k16);
        const __m512i yhi = _mm512_sub_epi16(_mm512_unpackhi_epi8(y, zero), k16);
        const __m512i c1 = _mm512_sub_epi16(
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(chroma1 + j / 2))), k128);
        const __m512i c2 = _mm512_sub_epi16(
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(chroma2 + j / 2))), k128);
        const __m512i pixelsLo =
            ThirtyTwoPixels(ylo, _mm512_unpacklo_epi16(c1, c1), _mm512_unpacklo_epi16(c2, c2));
        const __m512i pixelsHi =
            ThirtyTwoPixels(yhi, _mm512_unpackhi_epi16(c1, c1), _mm512_unpackhi_epi16(c2, c2));
        _mm512_storeu_si512(out + j, _mm512_permutex2var_epi64(pixelsLo, kFirstHalf, pixelsHi));
        _mm512_storeu_si512(out + j + 32, _mm512_permutex2var_epi64(pixelsLo, kSecondHalf, pixelsHi));
    }
    // The rest, in steps the AVX2 converter takes.
    ConvertRowAvx2(luma + j, chroma1 + j / 2, chroma2 + j / 2, out + j, count - j);
}

}  // namespace quellory::rgbmovie
