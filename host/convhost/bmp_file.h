// A 16-bit BMP file: BITMAPINFOHEADER with BI_BITFIELDS and the RGB565
// masks, then the bottom-up rows exactly as an AVI's RGB565 frame holds them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace quellory::convhost {

// Writes `rows` (height rows of DibRowBytes(width) bytes, the bottom row
// first) to `path`, replacing what is there. Throws ConversionError naming
// the file when it cannot be written; nothing is left behind then.
void WriteRgb565Bmp(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rows);

}  // namespace quellory::convhost
