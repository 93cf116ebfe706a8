// TImage: a picture control. It keeps its own size, draws its picture at its
// top-left corner, and in transparent mode leaves out every pixel of the
// colour of the picture's lower-left pixel.
#pragma once

#include <QImage>
#include <QWidget>

#include <string>

namespace quellory::framework {

class TImage : public QWidget {
public:
    explicit TImage(QWidget* owner);

    void SetPicture(const QImage& picture);
    // Loads a BMP picture (its double-size version on high-density screens);
    // throws EPictureError and keeps the old picture.
    void LoadFromFile(const std::string& path);
    const QImage& Picture() const { return picture_; }

    void SetTransparent(bool transparent);
    bool Transparent() const { return transparent_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Prepare();

    QImage picture_;
    QImage shown_;
    bool transparent_ = false;
};

}  // namespace quellory::framework
