// Pictures as the framework holds them, and the loading of the picture
// files of the skin and the window designs.
#pragma once

#include "types.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quellory::framework {

// A picture file that is missing or cannot be decoded; what() names the file
// and the reason, as the error box shows it.
class EPictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pixels top row first, each 0xAARRGGBB (in memory: blue, green, red,
// alpha). Scale 2 marks a double-size picture that paints at half its pixel
// size on a high-density screen. Copies share the pixels.
class TPicture {
public:
    // The file a picture was loaded from, so that it can be loaded again
    // at another scale.
    struct Source {
        std::string path;
        std::string format;
    };

    TPicture() = default;
    TPicture(int width, int height, std::vector<std::uint32_t> pixels, int scale = 1);

    bool Empty() const { return width_ == 0 || height_ == 0; }
    int Width() const { return width_; }    // in pixels
    int Height() const { return height_; }  // in pixels
    int Scale() const { return scale_; }
    const std::uint32_t* Pixels() const { return pixels_ ? pixels_->data() : nullptr; }
    std::uint32_t Pixel(int x, int y) const { return (*pixels_)[static_cast<std::size_t>(y) * width_ + x]; }
    // Empty for a picture made in memory.
    const Source& File() const { return file_; }

    // The picture with every pixel of colour `key` (alpha ignored) made
    // fully transparent (all four bytes zero).
    TPicture WithTransparentColor(TColor key) const;
    // The same pixels at another scale, or as loaded from another file.
    TPicture WithScale(int scale) const;
    TPicture WithFile(Source file) const;

private:
    int width_ = 0;
    int height_ = 0;
    int scale_ = 1;
    std::shared_ptr<const std::vector<std::uint32_t>> pixels_;
    Source file_;
};

// Decodes the picture at `path`; `format` ("png", "bmp") names the only
// format accepted. Throws EPictureError.
TPicture LoadPictureFile(const std::string& path, const char* format);

// Where a picture's double-size version lies: "Main@2x.png" beside
// "Main.png", "Buttons/Close@2x.BMP" beside "Buttons/Close.BMP".
std::string DoubleSizePath(const std::string& path);

// The scale a screen of `dpi` dots per inch draws the designs at: twice
// the design size from 144 (150 %) up, the design size below.
constexpr int DesignScaleForDpi(int dpi) { return dpi >= 144 ? 2 : 1; }

// The double-size version of the picture at `path`, whose own size is
// `width` x `height`, with scale 2: when that file exists, decodes as
// `format` and is exactly twice the size. Otherwise an empty picture, and
// the picture itself serves.
TPicture LoadDoubleSizePicture(const std::string& path, const char* format, int width, int height);

// The picture at `path` for a window drawn at `scale`: at 2 its
// double-size version where that serves, else the picture itself. Either
// remembers `path` as its file. Throws EPictureError when the picture
// itself cannot be read.
TPicture LoadPictureForScale(const std::string& path, const char* format, int scale);

// The picture loaded again from its file at `scale`; the picture itself
// when it has no file or the file cannot be read any more.
TPicture ReloadedForScale(const TPicture& picture, int scale);

}  // namespace quellory::framework
