// WriteVideo of the "ZAVI" format: one planar YUV 4:2:0 picture becomes a
// bottom-up RGB565 key frame.
#include <cstring>
#include <new>

#include "avi_writer_state.h"
#include "yuv_to_rgb565.h"

namespace quellory::rgbmovie {

bool EnsureFrameBuffers(AviWriter* writer, int32_t size) {
    if (writer->frameBufferSize >= size) return true;
    writer->rgbFrame.reset();
    writer->dibFrame.reset();
    writer->frameBufferSize = 0;
    // Zeroed, so the padding of odd-width rows is always 0 in the file.
    writer->rgbFrame.reset(new (std::nothrow) uint8_t[std::size_t(size)]());
    writer->dibFrame.reset(new (std::nothrow) uint8_t[std::size_t(size)]());
    if (!writer->rgbFrame || !writer->dibFrame) return false;
    writer->frameBufferSize = size;
    ++writer->frameBufferAllocations;
    return true;
}

void FlipRows(int width, const uint8_t* source, int rows, uint8_t* destination) {
    const std::size_t rowBytes = std::size_t(DibRowBytes(width));
    for (int i = 0; i < rows; ++i)
        std::memcpy(destination + std::size_t(i) * rowBytes,
                    source + std::size_t(rows - 1 - i) * rowBytes, rowBytes);
}

int32_t WriteVideo(AviWriter* writer, const void* data, int32_t bytes) {
    if (!writer || !data) return -1;
    // A writer without video, or a block shorter than one picture: nothing
    // to convert.
    if (!writer->videoStream || bytes < writer->inputFrameBytes) return bytes;
    BitmapFormat& format = writer->videoFormat;
    const int width = format.biWidth;
    const int height = format.biHeight;
    const int32_t imageBytes = int32_t(format.biSizeImage);
    if (!EnsureFrameBuffers(writer, imageBytes)) return bytes;

    const auto* input = static_cast<const uint8_t*>(data);
    const int chromaWidth = (width + 1) / 2;
    const std::size_t lumaBytes = std::size_t(width) * std::size_t(height);
    const std::size_t chromaBytes = std::size_t(chromaWidth) * std::size_t((height + 1) / 2);
    const YuvPlanes planes{input, width, input + lumaBytes, input + lumaBytes + chromaBytes,
                           chromaWidth};
    const int rowBytes = int(DibRowBytes(width));
    ConvertYuvToRgb565(planes, writer->rgbFrame.get(), rowBytes, width, height);
    FlipRows(width, writer->rgbFrame.get(), height, writer->dibFrame.get());

    format.biSize = 40;
    const auto formatBytes = format.Serialize();
    writer->videoStream->SetFormat(writer->frameCount, formatBytes.data(), formatBytes.size());
    // A frame the disk refused is no stored frame: the host must hear of it.
    if (!writer->videoStream->Write(writer->frameCount, 1, writer->dibFrame.get(), imageBytes,
                                    avi::kKeyFrame, nullptr, nullptr))
        return 0;
    ++writer->frameCount;
    return bytes;
}

}  // namespace quellory::rgbmovie
