// Planar YUV 4:2:0 to 16-bit RGB565 with the fixed-point BT.601
// limited-range matrix (13 fraction bits): bits 15-11 from the first
// chroma plane, bits 4-0 from the second. The SIMD paths give exactly the
// pixels of the scalar one: they compute the same 32-bit sums.
#pragma once

#include <cstdint>

namespace quellory::rgbmovie {

// One picture in memory: plane starts and row lengths in bytes. Rows 2k
// and 2k + 1 share chroma row k.
struct YuvPlanes {
    const uint8_t* luma;
    int lumaStride;
    const uint8_t* chroma1;
    const uint8_t* chroma2;
    int chromaStride;
};

enum class ConversionPath { kScalar, kSse2, kAvx2, kAvx512 };

// The fastest path this processor runs (AVX-512 BW, else AVX2, when it
// has them).
ConversionPath BestConversionPath();
// Whether this processor (and its operating system) runs `path`.
bool ConversionPathRuns(ConversionPath path);
const char* ConversionPathName(ConversionPath path);

// Writes `rows` rows of `width` pixels, little-endian, row r at
// destination + r * destinationStride. Bytes past 2 * width in a row are
// left alone.
void ConvertYuvToRgb565(const YuvPlanes& source, uint8_t* destination, int destinationStride,
                        int width, int rows);
void ConvertYuvToRgb565(ConversionPath path, const YuvPlanes& source, uint8_t* destination,
                        int destinationStride, int width, int rows);

// A row converter: `count` pixels from one luma row and the chroma row it
// uses (see the per-path ones below).
using RowConverter = void (*)(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2, uint16_t* out,
                              int count);
void ConvertYuvToRgb565(RowConverter row, const YuvPlanes& source, uint8_t* destination, int destinationStride,
                        int width, int rows);

// One pixel by the formula, for tests and the scalar path.
uint16_t YuvToRgb565Pixel(int y, int chroma1, int chroma2);

// The per-path row converters: `count` pixels from one luma row and the
// chroma row it uses. The SIMD ones handle any count (they finish with
// the scalar loop).
void ConvertRowScalar(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2,
                      uint16_t* out, int count);
void ConvertRowSse2(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2,
                    uint16_t* out, int count);
void ConvertRowAvx2(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2,
                    uint16_t* out, int count);
void ConvertRowAvx512(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2,
                      uint16_t* out, int count);

}  // namespace quellory::rgbmovie
