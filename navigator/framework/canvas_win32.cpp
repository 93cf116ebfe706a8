#include "canvas.h"

#include "win32_peers.h"

#include <algorithm>
#include <cstring>

namespace quellory::framework {

void TCanvas::FillRect(const TRect& rect, TColor color) {
    HBRUSH brush = CreateSolidBrush(ToColorRef(color));
    const RECT box{rect.Left, rect.Top, rect.Right, rect.Bottom};
    ::FillRect(peer_.dc, &box, brush);
    DeleteObject(brush);
}

void TCanvas::Draw(int x, int y, const TPicture& picture) {
    DrawPicture(peer_.dc, x, y, picture, picture.Width(), picture.Height());
}

int TCanvas::SetDIBitsToDevice(int x, int y, int width, int height, int sourceX, int sourceY, int startScan,
                               int scanLines, const void* bits, const BitmapInfoHeader* header) {
    if (header == nullptr || bits == nullptr) return 0;
    static_assert(sizeof(BitmapInfoHeader) == sizeof(BITMAPINFOHEADER));
    return ::SetDIBitsToDevice(peer_.dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), sourceX,
                               sourceY, static_cast<UINT>(startScan), static_cast<UINT>(scanLines), bits,
                               reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
}

void DrawPicture(HDC dc, int x, int y, const TPicture& picture, int width, int height) {
    width = std::min(width, picture.Width());
    height = std::min(height, picture.Height());
    if (picture.Empty() || width <= 0 || height <= 0) return;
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
    GdiAlphaBlend(dc, x, y, width, height, memory, 0, 0, width, height, blend);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
}

}  // namespace quellory::framework
