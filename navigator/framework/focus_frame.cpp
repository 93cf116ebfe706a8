#include "focus_frame.h"

#include <QPainter>
#include <QWidget>

namespace quellory::framework {

void DrawFocusFrame(QWidget& widget, const QColor& color, int inset) {
    QPainter painter(&widget);
    painter.setPen(QPen(color, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(widget.rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

}  // namespace quellory::framework
