// Loading the picture files of the skin and the window designs.
#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>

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

// Where a picture's double-size version lies: "Main@2x.png" beside
// "Main.png", "Buttons/Close@2x.BMP" beside "Buttons/Close.BMP".
std::string DoubleSizePath(const std::string& path);

// The double-size version of the picture at `path`, whose own size is
// `size`, marked with a device pixel ratio of 2 so that it paints at `size`:
// when a screen of the program has a device pixel ratio above 1 and the file
// is there, decodes, and is exactly twice `size`. Otherwise a null image,
// and the picture itself serves.
QImage LoadDoubleSizePicture(const std::string& path, const char* format, QSize size);

// The picture at `path` as the screens in use want it: its double-size
// version where that serves, else the picture itself. Throws EPictureError
// when the picture itself cannot be read.
QImage LoadPictureForScreens(const std::string& path, const char* format);

// The picture with every pixel of colour `key` made fully transparent.
QImage WithTransparentColor(const QImage& picture, QRgb key);

}  // namespace quellory::framework
