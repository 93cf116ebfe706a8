#include "rz_bmp_button.h"

#include "focus_frame.h"
#include "picture_file.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quellory::framework {

TRzBmpButton::TRzBmpButton(QWidget* owner) : QAbstractButton(owner) {
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick) OnClick(this);
    });
}

QImage TRzBmpButton::Keyed(const QImage& picture) const {
    return picture.isNull() ? QImage() : WithTransparentColor(picture, ToQColor(transparent_).rgb());
}

void TRzBmpButton::SetUp(const QImage& picture) {
    bitmaps_.Up = Keyed(picture);
    update();
}

void TRzBmpButton::SetHot(const QImage& picture) {
    bitmaps_.Hot = Keyed(picture);
    update();
}

void TRzBmpButton::SetDown(const QImage& picture) {
    bitmaps_.Down = Keyed(picture);
    update();
}

void TRzBmpButton::SetDisabled(const QImage& picture) {
    bitmaps_.Disabled = Keyed(picture);
    update();
}

void TRzBmpButton::SetCaption(const QString& caption) {
    setText(caption);
    update();
}

void TRzBmpButton::SetFontColor(const QColor& color) {
    fontColor_ = color;
    update();
}

const QImage& TRzBmpButton::CurrentPicture() const {
    const QImage* picture = &bitmaps_.Up;
    if (!isEnabled()) {
        picture = &bitmaps_.Disabled;
    } else if (isDown()) {
        picture = &bitmaps_.Down;
    } else if (hot_) {
        picture = &bitmaps_.Hot;
    }
    return picture->isNull() ? bitmaps_.Up : *picture;
}

void TRzBmpButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, CurrentPicture());
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(isEnabled() ? fontColor_ : QColor(Qt::gray));
        // A pressed button shows its caption one pixel lower and right.
        const QRect box = isDown() ? rect().translated(1, 1) : rect();
        painter.drawText(box, Qt::AlignCenter, text());
    }
    if (hasFocus()) {
        painter.end();
        DrawFocusFrame(*this, text().isEmpty() ? QColor(Qt::white) : fontColor_, 2);
    }
}

void TRzBmpButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TRzBmpButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    event->accept();
}

void TRzBmpButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TRzBmpButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace quellory::framework
