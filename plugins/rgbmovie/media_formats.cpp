#include "media_formats.h"

namespace quellory::rgbmovie {

std::array<uint8_t, BitmapFormat::kBytes> BitmapFormat::Serialize() const {
    std::array<uint8_t, kBytes> out{};
    StoreLe32(&out[0], biSize);
    StoreLe32(&out[4], uint32_t(biWidth));
    StoreLe32(&out[8], uint32_t(biHeight));
    StoreLe16(&out[12], biPlanes);
    StoreLe16(&out[14], biBitCount);
    StoreLe32(&out[16], biCompression);
    StoreLe32(&out[20], biSizeImage);
    StoreLe32(&out[24], uint32_t(biXPelsPerMeter));
    StoreLe32(&out[28], uint32_t(biYPelsPerMeter));
    StoreLe32(&out[32], biClrUsed);
    StoreLe32(&out[36], biClrImportant);
    for (std::size_t i = 0; i < masks.size(); ++i) StoreLe32(&out[40 + 4 * i], masks[i]);
    return out;
}

std::array<uint8_t, WaveFormatEx::kBytes> WaveFormatEx::Serialize() const {
    std::array<uint8_t, kBytes> out{};
    StoreLe16(&out[0], wFormatTag);
    StoreLe16(&out[2], nChannels);
    StoreLe32(&out[4], nSamplesPerSec);
    StoreLe32(&out[8], nAvgBytesPerSec);
    StoreLe16(&out[12], nBlockAlign);
    StoreLe16(&out[14], wBitsPerSample);
    StoreLe16(&out[16], cbSize);
    return out;
}

std::array<uint8_t, ImaAdpcmWaveFormat::kBytes> ImaAdpcmWaveFormat::Serialize() const {
    std::array<uint8_t, kBytes> out{};
    const auto head = wfx.Serialize();
    for (std::size_t i = 0; i < head.size(); ++i) out[i] = head[i];
    StoreLe16(&out[18], wSamplesPerBlock);
    return out;
}

}  // namespace quellory::rgbmovie
