#include "rz_label.h"

#include "focus_frame.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quellory::framework {

TRzLabel::TRzLabel(QWidget* owner) : TLabel(owner) {
    // Only the keyboard gives it focus: a click never leaves a frame behind.
    setFocusPolicy(Qt::TabFocus);
}

void TRzLabel::SetHint(const QString& hint) {
    hint_ = hint;
    UpdateToolTip();
}

void TRzLabel::SetShowHint(bool show) {
    showHint_ = show;
    UpdateToolTip();
}

void TRzLabel::UpdateToolTip() {
    setToolTip(showHint_ ? hint_ : QString());
}

void TRzLabel::Click() {
    if (OnClick) OnClick(this);
}

void TRzLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    event->accept();
}

void TRzLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) pressed_ = false;
    event->accept();
    if (click) Click();
}

void TRzLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt would pass it on as a press, and a double click on an installed
    // entry then started its product again as soon as the first run ended.
    event->accept();
}

void TRzLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (event->isAutoRepeat()) break;
            event->accept();
            Click();
            return;
        default:
            break;
    }
    TLabel::keyPressEvent(event);
}

void TRzLabel::paintEvent(QPaintEvent* event) {
    TLabel::paintEvent(event);
    if (hasFocus()) DrawFocusFrame(*this, palette().color(QPalette::WindowText));
}

void TRzLabel::enterEvent(QEnterEvent* event) {
    TLabel::enterEvent(event);
    if (OnMouseEnter) OnMouseEnter(this);
}

void TRzLabel::leaveEvent(QEvent* event) {
    TLabel::leaveEvent(event);
    if (OnMouseLeave) OnMouseLeave(this);
}

}  // namespace quellory::framework
