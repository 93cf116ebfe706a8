#include "picture_control.h"

#include "picture_file.h"

#include <QMouseEvent>
#include <QPainter>

namespace quellory::framework {

TImage::TImage(QWidget* owner) : QWidget(owner) {}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    Prepare();
}

void TImage::LoadFromFile(const std::string& path) {
    SetPicture(LoadPictureForScreens(path, "bmp"));
}

void TImage::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Prepare();
}

void TImage::Prepare() {
    if (transparent_ && !picture_.isNull()) {
        shown_ = WithTransparentColor(picture_, picture_.pixel(0, picture_.height() - 1));
    } else {
        shown_ = picture_;
    }
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, shown_);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

}  // namespace quellory::framework
