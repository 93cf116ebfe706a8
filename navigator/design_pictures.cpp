#include "design_pictures.h"

#include <cstdint>
#include <vector>

namespace quellory::navigator {
namespace {

constexpr std::uint32_t Opaque(unsigned rgb) { return 0xFF000000u | rgb; }

class Pixels {
public:
    Pixels(int width, int height, unsigned rgb)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, Opaque(rgb)) {}
    void Set(int x, int y, unsigned rgb) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[static_cast<std::size_t>(y) * width_ + x] = Opaque(rgb);
    }
    framework::TPicture Picture() { return framework::TPicture(width_, height_, std::move(pixels_)); }

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace

framework::TPicture SeparatorPicture() {
    Pixels picture(8, 21, kLinkBarRgb);
    for (int y = 2; y < 19; ++y) {
        picture.Set(3, y, 0x9AA7B6);
        picture.Set(4, y, 0xFFFFFF);
    }
    return picture.Picture();
}

framework::TPicture DesignButtonPicture(int width, int height, char symbol) {
    Pixels picture(width, height, 0x5B6E85);
    for (int x = 0; x < width; ++x) {
        picture.Set(x, 0, 0x3A485A);
        picture.Set(x, height - 1, 0x3A485A);
    }
    for (int y = 0; y < height; ++y) {
        picture.Set(0, y, 0x3A485A);
        picture.Set(width - 1, y, 0x3A485A);
    }
    // White strokes two pixels wide about the centre.
    const int cx = width / 2;
    const int cy = height / 2;
    if (symbol == 'x') {
        for (int d = -3; d <= 3; ++d) {
            for (int w = 0; w < 2; ++w) {
                picture.Set(cx + d + w, cy + d, 0xFFFFFF);
                picture.Set(cx + d + w, cy - d, 0xFFFFFF);
            }
        }
    } else if (symbol == '_') {
        for (int x = cx - 4; x <= cx + 4; ++x) {
            picture.Set(x, cy + 3, 0xFFFFFF);
            picture.Set(x, cy + 4, 0xFFFFFF);
        }
    }
    return picture.Picture();
}

}  // namespace quellory::navigator
