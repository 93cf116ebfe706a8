// SSE2 row converter: 16 pixels per step in 32-bit sums (pmaddwd pairs a
// luma value with its chroma value), so every pixel is exactly the
// formula's.
#include <emmintrin.h>

#include "yuv_to_rgb565.h"

namespace quellory::rgbmovie {

namespace {

// Coefficient pairs for (Y - 16, C - 128) in each 32-bit lane.
inline __m128i Pair(int16_t a, int16_t b) {
    return _mm_set1_epi32(int32_t(uint16_t(a)) | int32_t(uint32_t(uint16_t(b)) << 16));
}

// Eight pixels: luma words and their chroma words, one per pixel.
inline __m128i EightPixels(__m128i y, __m128i c1, __m128i c2) {
    const __m128i kHigh = Pair(9576, 16591), kMidLuma = Pair(9576, -3218);
    const __m128i kMidChroma2 = Pair(0, -6686), kLow = Pair(9576, 13123);
    const __m128i y1lo = _mm_unpacklo_epi16(y, c1), y1hi = _mm_unpackhi_epi16(y, c1);
    const __m128i y2lo = _mm_unpacklo_epi16(y, c2), y2hi = _mm_unpackhi_epi16(y, c2);
    // The top 5 (or 6) bits of each clamped 8-bit value are the sum
    // shifted by 16 (or 15), clamped to the field.
    __m128i high = _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(y1lo, kHigh), 16),
                                   _mm_srai_epi32(_mm_madd_epi16(y1hi, kHigh), 16));
    __m128i low = _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(y2lo, kLow), 16),
                                  _mm_srai_epi32(_mm_madd_epi16(y2hi, kLow), 16));
    const __m128i midLo = _mm_add_epi32(_mm_madd_epi16(y1lo, kMidLuma), _mm_madd_epi16(y2lo, kMidChroma2));
    const __m128i midHi = _mm_add_epi32(_mm_madd_epi16(y1hi, kMidLuma), _mm_madd_epi16(y2hi, kMidChroma2));
    __m128i mid = _mm_packs_epi32(_mm_srai_epi32(midLo, 15), _mm_srai_epi32(midHi, 15));
    const __m128i zero = _mm_setzero_si128();
    high = _mm_min_epi16(_mm_max_epi16(high, zero), _mm_set1_epi16(31));
    mid = _mm_min_epi16(_mm_max_epi16(mid, zero), _mm_set1_epi16(63));
    low = _mm_min_epi16(_mm_max_epi16(low, zero), _mm_set1_epi16(31));
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(high, 11), _mm_slli_epi16(mid, 5)), low);
}

}  // namespace

void ConvertRowSse2(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2,
                    uint16_t* out, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k16 = _mm_set1_epi16(16), k128 = _mm_set1_epi16(128);
    int j = 0;
    for (; j + 16 <= count; j += 16) {
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + j));
        const __m128i ylo = _mm_sub_epi16(_mm_unpacklo_epi8(y, zero), k16);
        const __m128i yhi = _mm_sub_epi16(_mm_unpackhi_epi8(y, zero), k16);
        const __m128i c1 = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(chroma1 + j / 2)), zero), k128);
        const __m128i c2 = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(chroma2 + j / 2)), zero), k128);
        // Each chroma sample serves two neighbouring pixels.
        const __m128i pixelsLo =
            EightPixels(ylo, _mm_unpacklo_epi16(c1, c1), _mm_unpacklo_epi16(c2, c2));
        const __m128i pixelsHi =
            EightPixels(yhi, _mm_unpackhi_epi16(c1, c1), _mm_unpackhi_epi16(c2, c2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), pixelsLo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j + 8), pixelsHi);
    }
    ConvertRowScalar(luma + j, chroma1 + j / 2, chroma2 + j / 2, out + j, count - j);
}

}  // namespace quellory::rgbmovie
