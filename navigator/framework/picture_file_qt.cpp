#include "picture_file.h"

#include "qt_bridge.h"

#include <QFileInfo>
#include <QImageReader>
#include <QString>

namespace quellory::framework {

namespace {

// The picture in `file`, read as `format` whatever its content looks like;
// a null picture and the reason when that fails (`exists` false: no file).
QImage ReadPicture(const QString& file, const char* format, bool& exists, QString& whyNot) {
    exists = QFileInfo(file).isFile();
    if (!exists) return {};
    QImageReader reader(file, format);
    reader.setDecideFormatFromContent(false);
    QImage picture = reader.read();
    if (picture.isNull()) whyNot = reader.errorString();
    return picture;
}

}  // namespace

QImage ToQImage(const TPicture& picture) {
    if (picture.Empty()) return {};
    QImage image(reinterpret_cast<const uchar*>(picture.Pixels()), picture.Width(), picture.Height(),
                 picture.Width() * 4, QImage::Format_ARGB32);
    image.setDevicePixelRatio(picture.Scale());
    return image;
}

TPicture FromQImage(const QImage& image) {
    if (image.isNull()) return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(argb.width()) * argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::copy(row, row + argb.width(), pixels.begin() + static_cast<std::ptrdiff_t>(y) * argb.width());
    }
    return TPicture(argb.width(), argb.height(), std::move(pixels), image.devicePixelRatio() > 1.0 ? 2 : 1);
}

TPicture LoadPictureFile(const std::string& path, const char* format) {
    bool exists = false;
    QString whyNot;
    QImage picture = ReadPicture(QString::fromStdString(path), format, exists, whyNot);
    if (!exists) {
        throw EPictureError("Cannot open picture file \"" + path + "\": the file does not exist.");
    }
    if (picture.isNull()) {
        throw EPictureError("Cannot read picture file \"" + path + "\": " + whyNot.toStdString() + ".");
    }
    return FromQImage(picture);
}

}  // namespace quellory::framework
