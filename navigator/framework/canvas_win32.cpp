#include "canvas.h"

#include "win32_peers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quellory::framework {

void TCanvas::FillRect(const TRect& rect, TColor color) {
    HBRUSH brush = CreateSolidBrush(ToColorRef(color));
    const int s = peer_.scale;
    const RECT box{rect.Left * s, rect.Top * s, rect.Right * s, rect.Bottom * s};
    ::FillRect(peer_.dc, &box, brush);
    DeleteObject(brush);
}

void TCanvas::Draw(int x, int y, const TPicture& picture) {
    DrawPicture(peer_.dc, x, y, picture, picture.Width(), picture.Height(), peer_.scale);
}

int TCanvas::SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY, int startScan,
                               int scanLines, const void* bits, const BitmapInfoHeader* header) {
    if (header == nullptr || bits == nullptr) return 0;
    static_assert(sizeof(BitmapInfoHeader) == sizeof(BITMAPINFOHEADER));
    const auto* info = reinterpret_cast<const BITMAPINFO*>(header);
    const int s = peer_.scale;
    if (s == 1) {
        return ::SetDIBitsToDevice(peer_.dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), sourceX,
                                   sourceY, static_cast<UINT>(startScan), static_cast<UINT>(scanLines), bits, info,
                                   DIB_RGB_COLORS);
    }
    // A device drawn at a larger scale gets every design pixel as a block
    // of pixels; the stretch takes the whole bitmap, so only whole bitmaps
    // are given.
    if (startScan != 0 || scanLines != std::abs(header->biHeight)) return 0;
    SetStretchBltMode(peer_.dc, COLORONCOLOR);
    const int copied = ::StretchDIBits(peer_.dc, x * s, y * s, width * s, height * s, sourceX, sourceY, width, height,
                                       bits, info, DIB_RGB_COLORS, SRCCOPY);
    return copied == static_cast<int>(GDI_ERROR) ? 0 : copied;
}

TFont ScaledFont(TFont font, int scale) {
    font.Height *= scale;
    return font;
}

void DrawPicture(HDC dc, int x, int y, const TPicture& picture, int width, int height, int scale) {
    // The part shown, in the picture's own pixels.
    const int own = picture.Scale();
    const int sourceWidth = std::min(width * own, picture.Width());
    const int sourceHeight = std::min(height * own, picture.Height());
    if (picture.Empty() || sourceWidth <= 0 || sourceHeight <= 0) return;
    // A 32-bit top-down section holds the pixels as they are (blue, green,
    // red, alpha); transparent pixels are all zero, so they are already
    // premultiplied as the blend wants.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.Width();
    info.bmiHeader.biHeight = -picture.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section == nullptr) return;
    std::memcpy(pixels, picture.Pixels(), static_cast<std::size_t>(picture.Width()) * picture.Height() * 4);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, section);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, x * scale, y * scale, sourceWidth * scale / own, sourceHeight * scale / own, memory, 0, 0,
                  sourceWidth, sourceHeight, blend);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
}

}  // namespace quellory::framework
