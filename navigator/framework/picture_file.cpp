#include "picture_file.h"

#include <QFileInfo>
#include <QImageReader>
#include <QString>

namespace quellory::framework {

QImage LoadPictureFile(const std::string& path, const char* format) {
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile()) {
        throw EPictureError("Cannot open picture file \"" + path + "\": the file does not exist.");
    }
    QImageReader reader(file, format);
    reader.setDecideFormatFromContent(false);
    QImage picture = reader.read();
    if (picture.isNull()) {
        throw EPictureError("Cannot read picture file \"" + path + "\": " +
                            reader.errorString().toStdString() + ".");
    }
    return picture;
}

QImage WithTransparentColor(const QImage& picture, QRgb key) {
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb opaqueKey = key | 0xFF000000u;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((row[x] | 0xFF000000u) == opaqueKey) row[x] = 0;
        }
    }
    return keyed;
}

}  // namespace quellory::framework
