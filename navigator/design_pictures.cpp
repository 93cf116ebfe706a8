#include "design_pictures.h"

#include <QPainter>

namespace quellory::navigator {

QImage SeparatorPicture() {
    QImage picture(8, 21, QImage::Format_RGB888);
    picture.fill(QColor::fromRgb(kLinkBarRgb));
    for (int y = 2; y < 19; ++y) {
        picture.setPixelColor(3, y, QColor(0x9A, 0xA7, 0xB6));
        picture.setPixelColor(4, y, QColor(0xFF, 0xFF, 0xFF));
    }
    return picture;
}

QImage DesignButtonPicture(QSize size, char symbol) {
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(QColor(0x5B, 0x6E, 0x85));
    QPainter painter(&picture);
    painter.setPen(QColor(0x3A, 0x48, 0x5A));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.setPen(QPen(Qt::white, 2));
    const QPoint c(size.width() / 2, size.height() / 2);
    if (symbol == 'x') {
        painter.drawLine(c + QPoint(-3, -3), c + QPoint(3, 3));
        painter.drawLine(c + QPoint(-3, 3), c + QPoint(3, -3));
    } else if (symbol == '_') {
        painter.drawLine(c + QPoint(-4, 3), c + QPoint(4, 3));
    }
    return picture;
}

}  // namespace quellory::navigator
