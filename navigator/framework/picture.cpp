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
    return TPicture(width_, height_, std::move(keyed), scale_).WithFile(file_);
}

TPicture TPicture::WithScale(int scale) const {
    TPicture copy = *this;
    copy.scale_ = scale;
    return copy;
}

TPicture TPicture::WithFile(Source file) const {
    TPicture copy = *this;
    copy.file_ = std::move(file);
    return copy;
}

std::string DoubleSizePath(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? path.substr(0, dot) + "@2x" + path.substr(dot) : path + "@2x";
}

TPicture LoadDoubleSizePicture(const std::string& path, const char* format, int width, int height) {
    // A double-size file that is missing, broken or of another size is
    // passed over: the design-size picture still serves.
    try {
        const TPicture picture = LoadPictureFile(DoubleSizePath(path), format);
        if (picture.Width() != 2 * width || picture.Height() != 2 * height) return {};
        return picture.WithScale(2);
    } catch (const EPictureError&) {
        return {};
    }
}

TPicture LoadPictureForScale(const std::string& path, const char* format, int scale) {
    TPicture picture = LoadPictureFile(path, format);
    if (scale > 1) {
        TPicture doubleSize = LoadDoubleSizePicture(path, format, picture.Width(), picture.Height());
        if (!doubleSize.Empty()) picture = std::move(doubleSize);
    }
    return picture.WithFile({path, format});
}

TPicture ReloadedForScale(const TPicture& picture, int scale) {
    const TPicture::Source& file = picture.File();
    if (file.path.empty()) return picture;
    try {
        return LoadPictureForScale(file.path, file.format.c_str(), scale);
    } catch (const EPictureError&) {
        return picture;
    }
}

}  // namespace quellory::framework
