// TDibImage, a device-independent bitmap in memory (header block plus
// bottom-up pixel rows), and the skinned frameless window both navigator
// windows are: the skin picture is its background, its magenta pixels are
// cut out of the window's shape, and a press on the bare background drags it.
#pragma once

#include "framework/form.h"

#include <QImage>
#include <QPoint>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <string>

class QPainter;

namespace quellory::navigator {

// The 40-byte header of a device-independent bitmap, as the published field
// table gives it.
struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// Bytes of one pixel row, padded to a multiple of four.
constexpr int RowBytes(int width, int bitCount) {
    return ((width * bitCount + 31) & ~31) / 8;
}

class TDibImage {
public:
    TDibImage() = default;
    ~TDibImage() { Clear(); }
    TDibImage(const TDibImage&) = delete;
    TDibImage& operator=(const TDibImage&) = delete;

    // Makes the image width x height at bitCount bits per pixel. The same
    // size and depth keeps the pixels; anything else gives zeroed pixels.
    // Always true.
    bool SetSize(int width, int height, int bitCount);
    void Clear();

    BitmapInfoHeader* Header() const { return FHeader; }
    std::uint8_t* Bits() const { return FBits; }
    int Width() const { return FHeader ? FHeader->biWidth : 0; }
    int Height() const { return FHeader ? FHeader->biHeight : 0; }
    int BitCount() const { return FHeader ? FHeader->biBitCount : 0; }
    std::uint32_t SizeImage() const { return FHeader ? FHeader->biSizeImage : 0; }
    int BytesPerLine() const { return FHeader ? RowBytes(Width(), BitCount()) : 0; }

    // Copies the picture's rectangle at (sourceX, sourceY), counted from the
    // top, of width x height (negative: the whole picture's) to (x, y).
    // False when the image is empty or its depth cannot be drawn.
    bool Draw(QPainter& canvas, int x, int y, int width, int height, int sourceX, int sourceY) const;

private:
    std::int32_t FBytesPerLine = 0;
    std::uint8_t* FBits = nullptr;
    BitmapInfoHeader* FHeader = nullptr;
};

// The window shape of a 24-bit picture: per row, the run from the first
// pixel that is not magenta (blue 255, green 0, red 255) to the first
// magenta pixel after it. Rows that are all magenta add nothing.
QRegion BuildRegion(const BitmapInfoHeader* header, const std::uint8_t* bits, int bytesPerLine);

class TSkinnedForm : public framework::TForm {
public:
    TSkinnedForm(QWidget* owner, QSize clientSize);
    ~TSkinnedForm() override;

    const TDibImage* Skin() const { return FSkin.get(); }
    // The skin as the window paints it: transparent outside the window's
    // shape, at twice the size on screens that have a double-size skin.
    const QImage& ShownSkin() const { return shownSkin_; }

    // The two window buttons, the same in both windows: close this window;
    // minimise the whole application.
    void btnCloseClick(QObject* sender);
    void btnMinClick(QObject* sender);

protected:
    // Loads program folder + fileName (a PNG picture) as FSkin and shapes the
    // window by it; the picture shown is made from it, or from its
    // double-size version on a high-density screen. Throws EPictureError
    // when the picture cannot be read.
    void LoadSkin(const std::string& fileName);

    void FormPaint();
    void FormMouseDown(QMouseEvent* event);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    std::unique_ptr<TDibImage> FSkin;

private:
    QImage shownSkin_;
    // Set while the window follows the mouse itself, where the window
    // system offers no interactive move.
    bool following_ = false;
    QPoint grabOffset_;
};

}  // namespace quellory::navigator
