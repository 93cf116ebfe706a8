#include "picture_file.h"

namespace quellory::framework {

TPicture::TPicture(int width, int height, std::vector<std::uint32_t> pixels, int scale)
    : width_(width), height_(height), scale_(scale),
      pixels_(std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels))) {
    if (pixels_->size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("picture size and pixel count differ");
    }
}

TPicture TPicture::WithTransparentColor(TColor key) const {
    if (Empty()) return *this;
    const std::uint32_t rgb = static_cast<std::uint32_t>(RedOf(key)) << 16 |
                              static_cast<std::uint32_t>(GreenOf(key)) << 8 |
                              static_cast<std::uint32_t>(BlueOf(key));
    std::vector<std::uint32_t> keyed(pixels_->begin(), pixels_->end());
    for (std::uint32_t& pixel : keyed) {
        if ((pixel & 0xFFFFFFu) == rgb) pixel = 0;
    }
    return TPicture(width_, height_, std::move(keyed), scale_);
}

std::string DoubleSizePath(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? path.substr(0, dot) + "@2x" + path.substr(dot) : path + "@2x";
}

TPicture LoadPictureForScreens(const std::string& path, const char* format) {
    TPicture picture = LoadPictureFile(path, format);
    TPicture doubleSize = LoadDoubleSizePicture(path, format, picture.Width(), picture.Height());
    return doubleSize.Empty() ? picture : doubleSize;
}

}  // namespace quellory::framework
