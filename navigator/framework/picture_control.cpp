#include "picture_control.h"

#include "form.h"

namespace quellory::framework {

void TImage::SetPicture(const TPicture& picture) {
    picture_ = picture;
    Prepare();
}

void TImage::LoadFromFile(const std::string& path) {
    SetPicture(LoadPictureForScale(path, "bmp", Owner() != nullptr ? Owner()->PictureScale() : 1));
}

void TImage::ScaleChanged(int pictureScale) {
    SetPicture(ReloadedForScale(picture_, pictureScale));
}

void TImage::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Prepare();
}

void TImage::Prepare() {
    if (transparent_ && !picture_.Empty()) {
        const std::uint32_t lowerLeft = picture_.Pixel(0, picture_.Height() - 1);
        shown_ = picture_.WithTransparentColor(RGB(static_cast<int>(lowerLeft >> 16) & 0xFF,
                                                   static_cast<int>(lowerLeft >> 8) & 0xFF,
                                                   static_cast<int>(lowerLeft) & 0xFF));
    } else {
        shown_ = picture_;
    }
    Changed();
}

}  // namespace quellory::framework
