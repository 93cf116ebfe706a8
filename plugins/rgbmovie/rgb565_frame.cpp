#include "rgb565_frame.h"

#include <cstddef>
#include <cstring>

#include "yuv_to_rgb565.h"

namespace quellory::rgbmovie {

BitmapFormat Rgb565DibFormat(int32_t width, int32_t height) {
    BitmapFormat format;
    format.biSize = 40;
    format.biWidth = width;
    format.biHeight = height;
    format.biPlanes = 1;
    format.biBitCount = 16;
    format.biCompression = kBiBitfields;
    // One row length serves the converted frame, the flip and the chunk:
    // the DIB row padded to 4 bytes, which odd widths need to decode right.
    // Computed unsigned: without a video stream the size is never used.
    format.biSizeImage = uint32_t(DibRowBytes(int64_t(uint32_t(width)))) * uint32_t(height);
    format.masks = {0xF800, 0x07E0, 0x001F, 0};
    return format;
}

void FlipRows(int width, const uint8_t* source, int rows, uint8_t* destination) {
    const std::size_t rowBytes = std::size_t(DibRowBytes(width));
    for (int i = 0; i < rows; ++i)
        std::memcpy(destination + std::size_t(i) * rowBytes,
                    source + std::size_t(rows - 1 - i) * rowBytes, rowBytes);
}

void ConvertPictureToDib(const uint8_t* picture, int width, int height, uint8_t* scratch, uint8_t* dib) {
    const int chromaWidth = (width + 1) / 2;
    const std::size_t lumaBytes = std::size_t(width) * std::size_t(height);
    const std::size_t chromaBytes = std::size_t(chromaWidth) * std::size_t((height + 1) / 2);
    const YuvPlanes planes{picture, width, picture + lumaBytes, picture + lumaBytes + chromaBytes, chromaWidth};
    ConvertYuvToRgb565(planes, scratch, int(DibRowBytes(width)), width, height);
    FlipRows(width, scratch, height, dib);
}

}  // namespace quellory::rgbmovie
