// The icon is the skin's logo on its own: an amber rounded square with a
// white lens. One description of the shapes, in a 64-unit square, draws
// both the pictures and the SVG file, so they cannot drift apart.
#include "app_icon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr double kUnits = 64;
const QRectF kBadge(4, 4, 56, 56);
constexpr double kBadgeRadius = 13;
const QColor kTop(0xFF, 0xC4, 0x4A);
const QColor kBottom(0xE8, 0x6A, 0x10);
const QColor kEdge(0xFF, 0xE0, 0xA0);
const QRectF kLens(17, 15, 24, 24);
constexpr double kStroke = 6;
const QPointF kHandleFrom(35.5, 33.5);
const QPointF kHandleTo(47, 45);

QImage Picture(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kUnits, size / kUnits);
    QLinearGradient fill(0, kBadge.top(), 0, kBadge.bottom());
    fill.setColorAt(0, kTop);
    fill.setColorAt(1, kBottom);
    p.setPen(QPen(kEdge, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(kBadge, kBadgeRadius, kBadgeRadius);
    p.setPen(QPen(Qt::white, kStroke, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(kLens);
    p.drawLine(kHandleFrom, kHandleTo);
    return image;
}

QString Svg() {
    const auto n = [](double v) { return QString::number(v); };
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
               "  <defs><linearGradient id=\"fill\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
               "<stop offset=\"0\" stop-color=\"%2\"/><stop offset=\"1\" stop-color=\"%3\"/></linearGradient></defs>\n"
               "  <rect x=\"%4\" y=\"%5\" width=\"%6\" height=\"%7\" rx=\"%8\" fill=\"url(#fill)\" "
               "stroke=\"%9\" stroke-width=\"1.5\"/>\n")
               .arg(n(kUnits), kTop.name(), kBottom.name(), n(kBadge.x()), n(kBadge.y()), n(kBadge.width()),
                    n(kBadge.height()), n(kBadgeRadius), kEdge.name()) +
           QStringLiteral(
               "  <g fill=\"none\" stroke=\"#ffffff\" stroke-width=\"%1\" stroke-linecap=\"round\">\n"
               "    <circle cx=\"%2\" cy=\"%3\" r=\"%4\"/>\n"
               "    <line x1=\"%5\" y1=\"%6\" x2=\"%7\" y2=\"%8\"/>\n"
               "  </g>\n</svg>\n")
               .arg(n(kStroke), n(kLens.center().x()), n(kLens.center().y()), n(kLens.width() / 2),
                    n(kHandleFrom.x()), n(kHandleFrom.y()), n(kHandleTo.x()), n(kHandleTo.y()));
}

}  // namespace

bool WriteAppIcons(const QString& folder, const QString& name) {
    const QDir root(folder);
    bool ok = true;
    for (int size : {48, 128, 256}) {
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        ok &= root.mkpath(dir) && Picture(size).save(root.filePath(dir + QLatin1Char('/') + name + ".png"), "PNG");
    }
    QFile svg(root.filePath(QStringLiteral("scalable/apps/") + name + ".svg"));
    ok &= root.mkpath(QStringLiteral("scalable/apps")) && svg.open(QIODevice::WriteOnly) &&
          svg.write(Svg().toUtf8()) > 0;
    return ok;
}

bool WriteWindowsIconPictures(const QString& folder) {
    const QDir root(folder);
    if (!root.mkpath(QStringLiteral("."))) {
        return false;
    }
    // The sizes Explorer, the taskbar and the title bar ask for at 100 % to 250 %.
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        if (!Picture(size).save(root.filePath(QStringLiteral("icon-%1.png").arg(size)), "PNG")) {
            return false;
        }
    }
    return true;
}
