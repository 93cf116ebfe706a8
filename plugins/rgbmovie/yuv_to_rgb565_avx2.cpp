// AVX2 row converter: the SSE2 converter's arithmetic on 32 pixels per
// step. Unpacking works within 128-bit lanes, so the two halves of the
// result are put back in pixel order before the store.
#include <immintrin.h>

#include "yuv_to_rgb565.h"

namespace quellory::rgbmovie {

namespace {

inline __m256i Pair(int16_t a, int16_t b) {
    return _mm256_set1_epi32(int32_t(uint16_t(a)) | int32_t(uint32_t(uint16_t(b)) << 16));
}

inline __m256i SixteenPixels(__m256i y, __m256i c1, __m256i c2) {
    const __m256i kHigh = Pair(9576, 16591), kMidLuma = Pair(9576, -3218);
    const __m256i kMidChroma2 = Pair(0, -6686), kLow = Pair(9576, 13123);
    const __m256i y1lo = _mm256_unpacklo_epi16(y, c1), y1hi = _mm256_unpackhi_epi16(y, c1);
    const __m256i y2lo = _mm256_unpacklo_epi16(y, c2), y2hi = _mm256_unpackhi_epi16(y, c2);
    __m256i high = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_madd_epi16(y1lo, kHigh), 16),
                                      _mm256_srai_epi32(_mm256_madd_epi16(y1hi, kHigh), 16));
    __m256i low = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_madd_epi16(y2lo, kLow), 16),
                                     _mm256_srai_epi32(_mm256_madd_epi16(y2hi, kLow), 16));
    const __m256i midLo =
        _mm256_add_epi32(_mm256_madd_epi16(y1lo, kMidLuma), _mm256_madd_epi16(y2lo, kMidChroma2));
    const __m256i midHi =
        _mm256_add_epi32(_mm256_madd_epi16(y1hi, kMidLuma), _mm256_madd_epi16(y2hi, kMidChroma2));
    __m256i mid = _mm256_packs_epi32(_mm256_srai_epi32(midLo, 15), _mm256_srai_epi32(midHi, 15));
    const __m256i zero = _mm256_setzero_si256();
    high = _mm256_min_epi16(_mm256_max_epi16(high, zero), _mm256_set1_epi16(31));
    mid = _mm256_min_epi16(_mm256_max_epi16(mid, zero), _mm256_set1_epi16(63));
    low = _mm256_min_epi16(_mm256_max_epi16(low, zero), _mm256_set1_epi16(31));
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(high, 11), _mm256_slli_epi16(mid, 5)), low);
}

}  // namespace

void ConvertRowAvx2(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2,
                    uint16_t* out, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k16 = _mm256_set1_epi16(16), k128 = _mm256_set1_epi16(128);
    int j = 0;
    for (; j + 32 <= count; j += 32) {
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma + j));
        // Lane 0 holds pixels 0-7 (lo) and 8-15 (hi), lane 1 pixels 16-23, 24-31.
        const __m256i ylo = _mm256_sub_epi16(_mm256_unpacklo_epi8(y, zero), k16);
        const __m256i yhi = _mm256_sub_epi16(_mm256_unpackhi_epi8(y, zero), k16);
        const __m256i c1 = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma1 + j / 2))), k128);
        const __m256i c2 = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma2 + j / 2))), k128);
        const __m256i pixelsLo =
            SixteenPixels(ylo, _mm256_unpacklo_epi16(c1, c1), _mm256_unpacklo_epi16(c2, c2));
        const __m256i pixelsHi =
            SixteenPixels(yhi, _mm256_unpackhi_epi16(c1, c1), _mm256_unpackhi_epi16(c2, c2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                            _mm256_permute2x128_si256(pixelsLo, pixelsHi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 16),
                            _mm256_permute2x128_si256(pixelsLo, pixelsHi, 0x31));
    }
    // The rest, in steps the SSE2 converter takes.
    ConvertRowSse2(luma + j, chroma1 + j / 2, chroma2 + j / 2, out + j, count - j);
}

}  // namespace quellory::rgbmovie
