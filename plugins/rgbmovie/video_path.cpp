// WriteVideo of the "ZAVI" format: one planar YUV 4:2:0 picture becomes a
// bottom-up RGB565 key frame.
#include <new>

#include "avi_writer_state.h"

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

    ConvertPictureToDib(static_cast<const uint8_t*>(data), width, height, writer->rgbFrame.get(),
                        writer->dibFrame.get());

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
