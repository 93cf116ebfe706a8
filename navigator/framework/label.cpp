#include "label.h"

#include <QMouseEvent>

namespace quellory::framework {

TLabel::TLabel(QWidget* owner) : QLabel(owner) {
    setAutoFillBackground(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetFontColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void TLabel::SetTransparent(bool transparent) {
    setAutoFillBackground(!transparent);
    update();
}

void TLabel::SetColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
}

QColor TLabel::Color() const {
    return palette().color(QPalette::Window);
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_) resize(sizeHint().width(), height());
}

void TLabel::SetCaption(const QString& text) {
    setText(text);
    if (autoSize_) resize(sizeHint().width(), height());
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

}  // namespace quellory::framework
