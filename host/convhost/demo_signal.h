// The demo's pictures and sound as plain numbers: moving colour bars in
// I420 and a 1 kHz tone, with no FFmpeg type, so that any program of the
// suite (the Windows test host too) can make the same input.
#pragma once

#include <cstdint>

namespace quellory::demo {

inline constexpr int kToneHz = 1000;

// Picture `index` of a width x height I420 picture (even sizes): eight 75 %
// bars, moved to the right by four pixels a frame.
void DrawBars(uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v, int vStride, int width,
              int height, int64_t index);

// Sample `index` of the tone at `rate` Hz, at -6 dBFS.
int16_t ToneSample(int64_t index, int rate);

}  // namespace quellory::demo
