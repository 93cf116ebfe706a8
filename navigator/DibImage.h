// TDibImage, a device-independent bitmap in memory (header block plus
// bottom-up pixel rows), and the skinned frameless window both navigator
// windows are: the skin picture is its background, its magenta pixels are
// cut out of the window's shape, and a press on the bare background drags it.
#pragma once

#include "framework/bitmap_info.h"
#include "framework/canvas.h"
#include "framework/form.h"
#include "framework/picture_file.h"
#include "framework/region.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quellory::navigator {

using framework::BitmapInfoHeader;
using framework::TCanvas;
using framework::TObject;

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
    // False when the image is empty or the canvas cannot draw its depth.
    bool Draw(TCanvas& canvas, int x, int y, int width, int height, int sourceX, int sourceY) const;

private:
    std::int32_t FBytesPerLine = 0;
    std::uint8_t* FBits = nullptr;
    BitmapInfoHeader* FHeader = nullptr;
};

// The window shape of a 24-bit picture: per row, the run from the first
// pixel that is not magenta (blue 255, green 0, red 255) to the first
// magenta pixel after it. Rows that are all magenta add nothing.
framework::TRegion BuildRegion(const BitmapInfoHeader* header, const std::uint8_t* bits, int bytesPerLine);

class TSkinnedForm : public framework::TForm {
public:
    TSkinnedForm(framework::TForm* owner, framework::TSize clientSize, const std::string& className);
    ~TSkinnedForm() override;

    const TDibImage* Skin() const { return FSkin.get(); }
    // The skin as the window paints it where the screen wants a sharper
    // one: its double-size version, magenta keyed out; else the skin's own
    // picture.
    const framework::TPicture& ShownSkin() const { return shownSkin_; }

    // The two window buttons, the same in both windows: close this window;
    // minimise the whole application.
    void btnCloseClick(TObject* sender);
    void btnMinClick(TObject* sender);

    void Paint(TCanvas& canvas) override { FormPaint(canvas); }
    void MouseDown(framework::TMouseButton button, framework::TShiftState shift, int x, int y) override {
        FormMouseDown(button, shift, x, y);
    }
    // Alt+F4 closes the window even where no window manager turns it into a
    // close request.
    bool KeyDown(framework::TKey key, framework::TShiftState shift) override;
    // The skin and the shape are loaded again for the new scale, as are
    // the controls' pictures.
    void ScaleChanged(int pictureScale) override;

protected:
    // Loads program folder + fileName (a PNG picture) as FSkin and shapes the
    // window by it. Throws EPictureError when the picture cannot be read.
    void LoadSkin(const std::string& fileName);

    void FormPaint(TCanvas& canvas);
    void FormMouseDown(framework::TMouseButton button, framework::TShiftState shift, int x, int y);

    std::unique_ptr<TDibImage> FSkin;

private:
    void LoadSkinForScale(const std::string& fileName, int pictureScale);

    framework::TPicture shownSkin_;
    std::string skinFile_;  // as given to LoadSkin
};

}  // namespace quellory::navigator
