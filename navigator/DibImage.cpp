#include "DibImage.h"

#include "framework/application.h"
#include "program_folder.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace quellory::navigator {
namespace {

constexpr std::size_t kPixelSlack = 1024;  // extra zeroed bytes after the rows

// Blue 255, green 0, red 255.
inline bool IsKeyPixel(const std::uint8_t* pixel) {
    return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255;
}

// Without its picture the window would show the desktop's light window
// colour, on which the white captions cannot be read; a slate tone keeps
// both the white and the black ones legible.
constexpr framework::TColor kMissingSkinColor = framework::RGB(0x50, 0x68, 0x84);

// The picture as 24-bit rows, bottom-up, blue green red.
void CopyToDib(const framework::TPicture& picture, TDibImage& dib) {
    dib.SetSize(picture.Width(), picture.Height(), 24);
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* out = dib.Bits() + static_cast<std::ptrdiff_t>(picture.Height() - 1 - y) * dib.BytesPerLine();
        for (int x = 0; x < picture.Width(); ++x, out += 3) {
            const std::uint32_t pixel = picture.Pixel(x, y);
            out[0] = static_cast<std::uint8_t>(pixel);
            out[1] = static_cast<std::uint8_t>(pixel >> 8);
            out[2] = static_cast<std::uint8_t>(pixel >> 16);
        }
    }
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

bool TDibImage::Draw(TCanvas& canvas, int x, int y, int width, int height, int sourceX, int sourceY) const {
    if (FHeader == nullptr || Width() <= 0 || Height() <= 0) return false;
    if (width < 0) width = Width();
    if (height < 0) height = Height();
    // Source y counts from the top; the bitmap call counts from the bottom.
    return canvas.SetDIBitsToDevice(x, y, width, height, sourceX, Height() - sourceY - height, 0, Height(), FBits,
                                    FHeader) != 0;
}

framework::TRegion BuildRegion(const BitmapInfoHeader* header, const std::uint8_t* bits, int bytesPerLine) {
    framework::TRegion rows;
    if (header == nullptr || bits == nullptr || header->biBitCount != 24) return rows;
    const int width = header->biWidth;
    const int height = header->biHeight;
    // One rectangle per row, at most, top to bottom: the rows never overlap,
    // so they form a valid region as they stand, without pairwise unions.
    rows.reserve(static_cast<std::size_t>(std::max(height, 0)));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(height - 1 - y) * bytesPerLine;
        int x = 0;
        while (x < width && IsKeyPixel(row + 3 * x)) ++x;
        if (x == width) continue;  // all magenta: a gap
        const int start = x;
        while (x < width && !IsKeyPixel(row + 3 * x)) ++x;
        rows.push_back(framework::TRect{start, y, x, y + 1});
    }
    return rows;
}

TSkinnedForm::TSkinnedForm(framework::TForm* owner, framework::TSize clientSize, const std::string& className)
    : framework::TForm(owner, clientSize, className) {}

TSkinnedForm::~TSkinnedForm() = default;

bool TSkinnedForm::KeyDown(framework::TKey key, framework::TShiftState shift) {
    if (key == framework::VK_F4_KEY && shift.Alt && !shift.Ctrl && !shift.Shift) {
        Close();
        return true;
    }
    return false;
}

void TSkinnedForm::btnCloseClick(TObject*) {
    Close();
}

void TSkinnedForm::btnMinClick(TObject*) {
    framework::MinimizeApplication();
}

void TSkinnedForm::LoadSkin(const std::string& fileName) {
    LoadSkinForScale(fileName, PictureScale());
}

void TSkinnedForm::ScaleChanged(int pictureScale) {
    framework::TForm::ScaleChanged(pictureScale);
    if (skinFile_.empty()) return;  // the skin never loaded; nothing to show
    try {
        LoadSkinForScale(skinFile_, pictureScale);
    } catch (const framework::EPictureError&) {
        // The picture went away since the start: the window keeps the skin
        // it has.
    }
}

void TSkinnedForm::LoadSkinForScale(const std::string& fileName, int pictureScale) {
    // Any PNG (palette, grey, alpha) is decoded to 32-bit pixels first; the
    // alpha channel is not used.
    const std::string path = ProgramFolder() + fileName;
    const framework::TPicture picture = framework::LoadPictureFile(path, "png");
    FSkin = std::make_unique<TDibImage>();
    CopyToDib(picture, *FSkin);
    skinFile_ = fileName;
    const framework::TPicture doubleSize = pictureScale > 1 ?
        framework::LoadDoubleSizePicture(path, "png", picture.Width(), picture.Height()) : framework::TPicture();
    shownSkin_ = (doubleSize.Empty() ? picture : doubleSize).WithTransparentColor(framework::clFuchsia);
    if (!doubleSize.Empty() && PixelScale() == doubleSize.Scale()) {
        // A window that maps its pixels itself takes the finer shape of the
        // double-size picture, so its edges are as sharp as its pixels.
        TDibImage fine;
        CopyToDib(doubleSize, fine);
        SetWindowRgn(BuildRegion(fine.Header(), fine.Bits(), fine.BytesPerLine()), doubleSize.Scale());
        return;
    }
    // Otherwise the shape comes from the design-size picture, in the
    // window's own units.
    SetWindowRgn(BuildRegion(FSkin->Header(), FSkin->Bits(), FSkin->BytesPerLine()));
}

void TSkinnedForm::FormPaint(TCanvas& canvas) {
    if (!FSkin) {
        canvas.FillRect(ClientRect(), kMissingSkinColor);
        return;
    }
    if (shownSkin_.Scale() > 1) {
        canvas.Draw(0, 0, shownSkin_);
        return;
    }
    FSkin->Draw(canvas, 0, 0, -1, -1, 0, 0);
}

void TSkinnedForm::FormMouseDown(framework::TMouseButton, framework::TShiftState, int, int) {
    BeginSystemMove();
}

}  // namespace quellory::navigator
