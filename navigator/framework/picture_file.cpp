#include "picture_file.h"

#include <QFileInfo>
#include <QGuiApplication>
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

QImage LoadPictureFile(const std::string& path, const char* format) {
    bool exists = false;
    QString whyNot;
    QImage picture = ReadPicture(QString::fromStdString(path), format, exists, whyNot);
    if (!exists) {
        throw EPictureError("Cannot open picture file \"" + path + "\": the file does not exist.");
    }
    if (picture.isNull()) {
        throw EPictureError("Cannot read picture file \"" + path + "\": " + whyNot.toStdString() + ".");
    }
    return picture;
}

std::string DoubleSizePath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? path.substr(0, dot) + "@2x" + path.substr(dot) : path + "@2x";
}

QImage LoadDoubleSizePicture(const std::string& path, const char* format, QSize size) {
    if (QGuiApplication::instance() == nullptr || qApp->devicePixelRatio() <= 1.0) return {};
    bool exists = false;
    QString whyNot;
    QImage picture = ReadPicture(QString::fromStdString(DoubleSizePath(path)), format, exists, whyNot);
    if (picture.isNull() || picture.size() != size * 2) return {};
    picture.setDevicePixelRatio(2.0);
    return picture;
}

QImage LoadPictureForScreens(const std::string& path, const char* format) {
    QImage picture = LoadPictureFile(path, format);
    QImage doubleSize = LoadDoubleSizePicture(path, format, picture.size());
    return doubleSize.isNull() ? picture : doubleSize;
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
