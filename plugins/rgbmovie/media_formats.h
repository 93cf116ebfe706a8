// The published format records that an AVI file and an audio codec
// exchange: the DIB header with its colour masks, the PCM wave format and
// the IMA ADPCM wave format. Each is kept as plain fields and turned into
// its exact little-endian byte layout only where it is stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quellory::rgbmovie {

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatImaAdpcm = 0x11;
inline constexpr uint32_t kBiBitfields = 3;

// BITMAPINFOHEADER followed by the red, green and blue masks and a fourth
// mask word, the 56 bytes a 16-bit bitfield DIB stream carries as format.
struct BitmapFormat {
    uint32_t biSize = 0;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
    std::array<uint32_t, 4> masks{};

    static constexpr std::size_t kBytes = 56;
    std::array<uint8_t, kBytes> Serialize() const;
};

// WAVEFORMATEX: 18 bytes.
struct WaveFormatEx {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;

    static constexpr std::size_t kBytes = 18;
    std::array<uint8_t, kBytes> Serialize() const;
};

// IMAADPCMWAVEFORMAT: a WAVEFORMATEX with cbSize 2 and the samples per
// block after it; 20 bytes.
struct ImaAdpcmWaveFormat {
    WaveFormatEx wfx;
    uint16_t wSamplesPerBlock = 0;

    static constexpr std::size_t kBytes = 20;
    std::array<uint8_t, kBytes> Serialize() const;
};

// Little-endian stores used by every serializer.
inline void StoreLe16(uint8_t* at, uint16_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
inline void StoreLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}
inline void StoreLe64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = uint8_t(value >> (8 * i));
}
inline uint16_t LoadLe16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }
inline uint32_t LoadLe32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

}  // namespace quellory::rgbmovie
