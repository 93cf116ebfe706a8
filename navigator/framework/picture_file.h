// Loading the picture files of the skin and the window designs.
#pragma once

#include <QImage>
#include <QRgb>

#include <stdexcept>
#include <string>

namespace quellory::framework {

// A picture file that is missing or cannot be decoded; what() names the file
// and the reason, as the error box shows it.
class EPictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes the picture at `path`; `format` ("png", "bmp") names the only
// format accepted. Throws EPictureError.
QImage LoadPictureFile(const std::string& path, const char* format);

// The picture with every pixel of colour `key` made fully transparent.
QImage WithTransparentColor(const QImage& picture, QRgb key);

}  // namespace quellory::framework
