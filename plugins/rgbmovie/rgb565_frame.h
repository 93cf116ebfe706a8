// One picture as the AVI stores it: the host's planar YUV 4:2:0 layout in
// (W x H luma, then two (W+1)/2 x (H+1)/2 chroma planes, no row padding),
// bottom-up RGB565 DIB rows out. WriteVideo and the host's still pictures
// both go through it, so a still shows the very pixels of the AVI's frame.
#pragma once

#include <cstdint>

#include "media_formats.h"

namespace quellory::rgbmovie {

// DIB row length for 16 bits per pixel: rows padded to 4 bytes.
constexpr int64_t DibRowBytes(int64_t width) { return 4 * ((width + 1) / 2); }

// The 56-byte video format: a bottom-up 16-bit bitfield DIB with the
// RGB565 masks.
BitmapFormat Rgb565DibFormat(int32_t width, int32_t height);

// Copies `rows` DIB rows of `width` pixels in the opposite order.
void FlipRows(int width, const uint8_t* source, int rows, uint8_t* destination);

// Converts `picture` into `dib` (DibRowBytes(width) x height bytes) through
// `scratch` (as large). Each row's padding comes from `scratch`, which the
// conversion leaves alone: zero it once and the padding stays zero.
void ConvertPictureToDib(const uint8_t* picture, int width, int height, uint8_t* scratch, uint8_t* dib);

}  // namespace quellory::rgbmovie
