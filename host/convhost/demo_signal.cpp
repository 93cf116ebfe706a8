#include "demo_signal.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace quellory::demo {
namespace {

struct Yuv {
    uint8_t y, u, v;
};

// BT.601 limited range, as standard-definition video carries it.
constexpr Yuv ToYuv(int r, int g, int b) {
    double y = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255;
    double u = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
    double v = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
    return {uint8_t(y + 0.5), uint8_t(u + 0.5), uint8_t(v + 0.5)};
}

// 75 % bars: white, yellow, cyan, green, magenta, red, blue, black.
constexpr Yuv kBars[8] = {ToYuv(191, 191, 191), ToYuv(191, 191, 0), ToYuv(0, 191, 191), ToYuv(0, 191, 0),
                          ToYuv(191, 0, 191),   ToYuv(191, 0, 0),   ToYuv(0, 0, 191),   ToYuv(0, 0, 0)};
constexpr int kPixelsPerFrame = 4;

const Yuv& BarAt(int x, int width, int64_t index) {
    int shifted = int(((x - index * kPixelsPerFrame) % width + width) % width);
    return kBars[shifted * 8 / width];
}

}  // namespace

void DrawBars(uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v, int vStride, int width,
              int height, int64_t index) {
    for (int x = 0; x < width; ++x) y[x] = BarAt(x, width, index).y;
    for (int x = 0; x < width / 2; ++x) {
        u[x] = BarAt(2 * x, width, index).u;
        v[x] = BarAt(2 * x, width, index).v;
    }
    for (int row = 1; row < height; ++row) std::memcpy(y + row * yStride, y, std::size_t(width));
    for (int row = 1; row < height / 2; ++row) {
        std::memcpy(u + row * uStride, u, std::size_t(width / 2));
        std::memcpy(v + row * vStride, v, std::size_t(width / 2));
    }
}

int16_t ToneSample(int64_t index, int rate) {
    double phase = 2 * std::numbers::pi * kToneHz * double(index) / rate;
    return int16_t(std::lround(16384 * std::sin(phase)));
}

}  // namespace quellory::demo
