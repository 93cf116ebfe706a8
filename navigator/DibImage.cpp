#include "DibImage.h"

#include "framework/application.h"
#include "framework/picture_file.h"
#include "program_folder.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace quellory::navigator {
namespace {

constexpr std::size_t kPixelSlack = 1024;  // extra zeroed bytes after the rows

QImage::Format ImageFormatFor(int bitCount) {
    switch (bitCount) {
        case 1: return QImage::Format_Mono;
        case 8: return QImage::Format_Indexed8;
        case 16: return QImage::Format_RGB555;
        case 24: return QImage::Format_BGR888;
        case 32: return QImage::Format_RGB32;
        default: return QImage::Format_Invalid;
    }
}

// Blue 255, green 0, red 255.
inline bool IsKeyPixel(const std::uint8_t* pixel) {
    return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255;
}

}  // namespace

bool TDibImage::SetSize(int width, int height, int bitCount) {
    if (width == Width() && height == Height() && bitCount == BitCount()) return true;
    Clear();
    FBytesPerLine = RowBytes(width, bitCount);
    const std::size_t paletteBytes = bitCount <= 8 ? (std::size_t{4} << bitCount) : 0;
    const std::uint32_t sizeImage = static_cast<std::uint32_t>(FBytesPerLine) * static_cast<std::uint32_t>(height);
    FHeader = static_cast<BitmapInfoHeader*>(std::calloc(1, sizeof(BitmapInfoHeader) + paletteBytes));
    FBits = static_cast<std::uint8_t*>(std::calloc(1, sizeImage + kPixelSlack));
    if (FHeader == nullptr || FBits == nullptr) {
        Clear();
        throw std::bad_alloc();
    }
    FHeader->biSize = sizeof(BitmapInfoHeader);
    FHeader->biWidth = width;
    FHeader->biHeight = height;
    FHeader->biPlanes = 1;
    FHeader->biBitCount = static_cast<std::uint16_t>(bitCount);
    FHeader->biSizeImage = sizeImage;
    return true;
}

void TDibImage::Clear() {
    std::free(FBits);
    std::free(FHeader);
    FBits = nullptr;
    FHeader = nullptr;
    FBytesPerLine = 0;
}

bool TDibImage::Draw(QPainter& canvas, int x, int y, int width, int height, int sourceX,
                     int sourceY) const {
    if (FHeader == nullptr || Width() <= 0 || Height() <= 0) return false;
    const QImage::Format format = ImageFormatFor(BitCount());
    if (format == QImage::Format_Invalid) return false;
    if (width < 0) width = Width();
    if (height < 0) height = Height();

    // The rows are stored bottom-up: view them as a top-down image by
    // mirroring, so source y counts from the picture's top.
    QImage rows(FBits, Width(), Height(), FBytesPerLine, format);
    if (BitCount() <= 8) {
        const auto* palette = reinterpret_cast<const std::uint8_t*>(FHeader + 1);
        QList<QRgb> colours;
        for (int i = 0; i < (1 << BitCount()); ++i) {
            colours.push_back(qRgb(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]));
        }
        rows.setColorTable(colours);
    }
    const QRect source = QRect(sourceX, sourceY, width, height) & QRect(0, 0, Width(), Height());
    if (source.isEmpty()) return true;
    const QRect flipped(source.x(), Height() - source.y() - source.height(), source.width(), source.height());
    canvas.drawImage(QPoint(x + source.x() - sourceX, y + source.y() - sourceY),
                     rows.copy(flipped).mirrored(false, true));
    return true;
}

QRegion BuildRegion(const BitmapInfoHeader* header, const std::uint8_t* bits, int bytesPerLine) {
    QRegion region;
    if (header == nullptr || bits == nullptr || header->biBitCount != 24) return region;
    const int width = header->biWidth;
    const int height = header->biHeight;
    // One rectangle per row, at most, top to bottom: the rows never overlap,
    // so they form a valid region as they stand, without pairwise unions.
    std::vector<QRect> rows;
    rows.reserve(static_cast<std::size_t>(std::max(height, 0)));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(height - 1 - y) * bytesPerLine;
        int x = 0;
        while (x < width && IsKeyPixel(row + 3 * x)) ++x;
        if (x == width) continue;  // all magenta: a gap
        const int start = x;
        while (x < width && !IsKeyPixel(row + 3 * x)) ++x;
        rows.emplace_back(start, y, x - start, 1);
    }
    region.setRects(rows.data(), static_cast<int>(rows.size()));
    return region;
}

namespace {
const QColor kMissingSkinColor(0x50, 0x68, 0x84);

// The picture with alpha: transparent at every magenta pixel and wherever
// the shape leaves the window out. Compositors that ignore a window's mask
// (Wayland) then show what lies behind, as the mask does elsewhere.
QImage CutToShape(const QImage& picture, const QRegion& shape) {
    QImage shown(picture.size(), QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(picture.devicePixelRatio());
    shown.fill(Qt::transparent);
    QPainter painter(&shown);
    painter.setClipRegion(shape);
    painter.drawImage(0, 0, framework::WithTransparentColor(picture, qRgb(255, 0, 255)));
    return shown;
}

}  // namespace

TSkinnedForm::TSkinnedForm(QWidget* owner, QSize clientSize) : framework::TForm(owner, clientSize) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void TSkinnedForm::keyPressEvent(QKeyEvent* event) {
    // Alt+F4 closes the window even where no window manager turns it into a
    // close request.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        event->accept();
        close();
        return;
    }
    framework::TForm::keyPressEvent(event);
}

TSkinnedForm::~TSkinnedForm() = default;

void TSkinnedForm::btnCloseClick(QObject*) {
    close();
}

void TSkinnedForm::btnMinClick(QObject*) {
    framework::MinimizeApplication();
}

void TSkinnedForm::LoadSkin(const std::string& fileName) {
    // Any PNG (palette, grey, alpha) is decoded to 32-bit pixels first; the
    // alpha channel is not used.
    const std::string path = ProgramFolder() + fileName;
    const QImage picture = framework::LoadPictureFile(path, "png").convertToFormat(QImage::Format_RGB32);
    FSkin = std::make_unique<TDibImage>();
    FSkin->SetSize(picture.width(), picture.height(), 24);
    // The decoder gives top-down rows; the bitmap keeps them bottom-up, as
    // blue, green, red.
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        std::uint8_t* out = FSkin->Bits() + static_cast<std::ptrdiff_t>(picture.height() - 1 - y) * FSkin->BytesPerLine();
        for (int x = 0; x < picture.width(); ++x, out += 3) {
            out[0] = static_cast<std::uint8_t>(qBlue(in[x]));
            out[1] = static_cast<std::uint8_t>(qGreen(in[x]));
            out[2] = static_cast<std::uint8_t>(qRed(in[x]));
        }
    }
    // The shape always comes from this picture, whatever is shown: the mask
    // is in the window's own units, and it still cuts the window where
    // there is no compositor to blend the transparent pixels.
    const QRegion shape = BuildRegion(FSkin->Header(), FSkin->Bits(), FSkin->BytesPerLine());
    setMask(shape);
    const QImage doubleSize =
        framework::LoadDoubleSizePicture(path, "png", picture.size()).convertToFormat(QImage::Format_RGB32);
    shownSkin_ = CutToShape(doubleSize.isNull() ? picture : doubleSize, shape);
}

void TSkinnedForm::FormPaint() {
    QPainter canvas(this);
    if (!FSkin) {
        // Without its picture the window would show the desktop's light
        // window colour, on which the white captions cannot be read; a slate
        // tone keeps both the white and the black ones legible.
        canvas.fillRect(rect(), kMissingSkinColor);
        return;
    }
    // Replaces, not blends: the transparent pixels must reach the window.
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(0, 0, shownSkin_);
}

void TSkinnedForm::FormMouseDown(QMouseEvent* event) {
    event->accept();
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    QWindow* window = windowHandle();
    if (window != nullptr && window->startSystemMove()) return;
    // No window manager to move us: follow the mouse until the release.
    following_ = true;
    grabOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TSkinnedForm::paintEvent(QPaintEvent*) {
    FormPaint();
}

void TSkinnedForm::mousePressEvent(QMouseEvent* event) {
    FormMouseDown(event);
}

void TSkinnedForm::mouseMoveEvent(QMouseEvent* event) {
    if (!following_) return;
    move(event->globalPosition().toPoint() - grabOffset_);
    event->accept();
}

void TSkinnedForm::mouseReleaseEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton) following_ = false;
    event->accept();
}

}  // namespace quellory::navigator
