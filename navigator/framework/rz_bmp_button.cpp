#include "rz_bmp_button.h"

namespace quellory::framework {

void TRzBmpButton::SetUp(const TPicture& picture) {
    bitmaps_.Up = picture.WithTransparentColor(transparent_);
    Changed();
}

void TRzBmpButton::SetHot(const TPicture& picture) {
    bitmaps_.Hot = picture.WithTransparentColor(transparent_);
    Changed();
}

void TRzBmpButton::SetDown(const TPicture& picture) {
    bitmaps_.Down = picture.WithTransparentColor(transparent_);
    Changed();
}

void TRzBmpButton::SetDisabled(const TPicture& picture) {
    bitmaps_.Disabled = picture.WithTransparentColor(transparent_);
    Changed();
}

void TRzBmpButton::ScaleChanged(int pictureScale) {
    SetUp(ReloadedForScale(bitmaps_.Up, pictureScale));
    SetHot(ReloadedForScale(bitmaps_.Hot, pictureScale));
    SetDown(ReloadedForScale(bitmaps_.Down, pictureScale));
    SetDisabled(ReloadedForScale(bitmaps_.Disabled, pictureScale));
}

void TRzBmpButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    Changed();
}

void TRzBmpButton::SetFont(const TFont& font) {
    font_ = font;
    Changed();
}

void TRzBmpButton::SetFontColor(TColor color) {
    fontColor_ = color;
    Changed();
}

const TPicture& TRzBmpButton::PictureFor(bool enabled, bool down, bool hot) const {
    const TPicture* picture = &bitmaps_.Up;
    if (!enabled) {
        picture = &bitmaps_.Disabled;
    } else if (down) {
        picture = &bitmaps_.Down;
    } else if (hot) {
        picture = &bitmaps_.Hot;
    }
    return picture->Empty() ? bitmaps_.Up : *picture;
}

void TRzBmpButton::Click() {
    if (OnClick) OnClick(this);
}

}  // namespace quellory::framework
