#include "yuv_to_rgb565.h"

#include <algorithm>
#include <cstring>

namespace quellory::rgbmovie {

uint16_t YuvToRgb565Pixel(int y, int chroma1, int chroma2) {
    const int luma = (y - 16) * 9576;
    // Truncating division; every negative quotient is clamped to 0 below.
    const int high = std::clamp((luma + (chroma1 - 128) * 16591) / 8192, 0, 255);
    const int mid =
        std::clamp((luma - (chroma1 - 128) * 3218 - (chroma2 - 128) * 6686) / 8192, 0, 255);
    const int low = std::clamp((luma + (chroma2 - 128) * 13123) / 8192, 0, 255);
    return uint16_t((high & 0xF8) << 8 | (mid & 0xFC) << 3 | low >> 3);
}

void ConvertRowScalar(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2,
                      uint16_t* out, int count) {
    for (int j = 0; j < count; ++j) out[j] = YuvToRgb565Pixel(luma[j], chroma1[j / 2], chroma2[j / 2]);
}

bool ConversionPathRuns(ConversionPath path) {
    switch (path) {
        case ConversionPath::kScalar: return true;
#if defined(__x86_64__) || defined(__i386__)
        // libgcc also checks that the system saves the wider registers.
        case ConversionPath::kSse2: return true;
        case ConversionPath::kAvx2: return __builtin_cpu_supports("avx2");
        case ConversionPath::kAvx512: return __builtin_cpu_supports("avx512bw");
#else
        default: return false;
#endif
    }
    return false;
}

ConversionPath BestConversionPath() {
    static const ConversionPath best = ConversionPathRuns(ConversionPath::kAvx512) ? ConversionPath::kAvx512
                                       : ConversionPathRuns(ConversionPath::kAvx2) ? ConversionPath::kAvx2
                                       : ConversionPathRuns(ConversionPath::kSse2) ? ConversionPath::kSse2
                                                                                   : ConversionPath::kScalar;
    return best;
}

const char* ConversionPathName(ConversionPath path) {
    switch (path) {
        case ConversionPath::kScalar: return "scalar";
        case ConversionPath::kSse2: return "sse2";
        case ConversionPath::kAvx2: return "avx2";
        case ConversionPath::kAvx512: return "avx512bw";
    }
    return "?";
}

void ConvertYuvToRgb565(ConversionPath path, const YuvPlanes& source, uint8_t* destination,
                        int destinationStride, int width, int rows) {
    RowConverter row = path == ConversionPath::kAvx512 ? ConvertRowAvx512
                       : path == ConversionPath::kAvx2 ? ConvertRowAvx2
                       : path == ConversionPath::kSse2 ? ConvertRowSse2
                                                       : ConvertRowScalar;
    ConvertYuvToRgb565(row, source, destination, destinationStride, width, rows);
}

void ConvertYuvToRgb565(RowConverter row, const YuvPlanes& source, uint8_t* destination, int destinationStride,
                        int width, int rows) {
    // Rows are 2-byte aligned in every buffer we own, but the caller's may
    // not be: convert into a stack row then, rather than misalign stores.
    for (int i = 0; i < rows; ++i) {
        const uint8_t* y = source.luma + std::ptrdiff_t(i) * source.lumaStride;
        const std::ptrdiff_t c = std::ptrdiff_t(i / 2) * source.chromaStride;
        uint8_t* out = destination + std::ptrdiff_t(i) * destinationStride;
        if (reinterpret_cast<uintptr_t>(out) % alignof(uint16_t) == 0) {
            row(y, source.chroma1 + c, source.chroma2 + c, reinterpret_cast<uint16_t*>(out), width);
            continue;
        }
        uint16_t piece[256];
        for (int j = 0; j < width; j += 256) {
            const int n = std::min(256, width - j);
            row(y + j, source.chroma1 + c + j / 2, source.chroma2 + c + j / 2, piece, n);
            std::memcpy(out + 2 * std::ptrdiff_t(j), piece, 2 * std::size_t(n));
        }
    }
}

void ConvertYuvToRgb565(const YuvPlanes& source, uint8_t* destination, int destinationStride,
                        int width, int rows) {
    ConvertYuvToRgb565(BestConversionPath(), source, destination, destinationStride, width, rows);
}

}  // namespace quellory::rgbmovie
