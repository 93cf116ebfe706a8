#include "canvas.h"

#include "qt_bridge.h"

#include <QList>

namespace quellory::framework {
namespace {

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

constexpr int RowBytesOf(int width, int bitCount) { return ((width * bitCount + 31) & ~31) / 8; }

}  // namespace

void TCanvas::FillRect(const TRect& rect, TColor color) {
    peer_.painter.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQColor(color));
}

void TCanvas::Draw(int x, int y, const TPicture& picture) {
    if (!picture.Empty()) peer_.painter.drawImage(QPoint(x, y), ToQImage(picture));
}

int TCanvas::SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY, int startScan,
                               int scanLines, const void* bits, const BitmapInfoHeader* header) {
    if (header == nullptr || bits == nullptr || header->biWidth <= 0 || header->biHeight <= 0) return 0;
    if (header->biCompression != 0 || startScan != 0 || scanLines != header->biHeight) return 0;
    const QImage::Format format = ImageFormatFor(header->biBitCount);
    if (format == QImage::Format_Invalid) return 0;
    const int pictureWidth = header->biWidth;
    const int pictureHeight = header->biHeight;

    // The rows are stored bottom-up: row r of memory is picture row
    // height - 1 - r, and sourceY counts from the bottom.
    QImage rows(static_cast<const uchar*>(bits), pictureWidth, pictureHeight,
                RowBytesOf(pictureWidth, header->biBitCount), format);
    if (header->biBitCount <= 8) {
        const auto* palette = reinterpret_cast<const std::uint8_t*>(header + 1);
        QList<QRgb> colours;
        for (int i = 0; i < (1 << header->biBitCount); ++i) {
            colours.push_back(qRgb(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]));
        }
        rows.setColorTable(colours);
    }
    const int sourceTop = pictureHeight - sourceY - height;
    const QRect wanted(sourceX, sourceTop, width, height);
    const QRect source = wanted & QRect(0, 0, pictureWidth, pictureHeight);
    if (source.isEmpty()) return scanLines;
    const QRect inMemory(source.x(), pictureHeight - source.y() - source.height(), source.width(), source.height());
    peer_.painter.drawImage(QPoint(x + source.x() - sourceX, y + source.y() - sourceTop),
                            rows.copy(inMemory).mirrored(false, true));
    return scanLines;
}

}  // namespace quellory::framework
