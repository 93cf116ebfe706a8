// The framework's controls as the Win32 form paints and hits them.
#include "control.h"
#include "form.h"
#include "label.h"
#include "picture_control.h"
#include "platform/win32_text.h"
#include "rz_bmp_button.h"
#include "rz_label.h"
#include "win32_peers.h"

#include <algorithm>

namespace quellory::framework {
namespace {

void Repaint(TControl& control) {
    if (TForm* owner = control.Owner()) owner->Invalidate();
}

// The control's box in device pixels of a form drawn at `scale`.
RECT BoxOf(const TControl& control, int scale) {
    const TRect box = control.BoundsRect();
    return RECT{box.Left * scale, box.Top * scale, box.Right * scale, box.Bottom * scale};
}

int ScaleOf(const TControl& control) {
    return control.Owner() != nullptr ? control.Owner()->PixelScale() : 1;
}

void DrawCaption(HDC dc, const std::string& caption, const TFont& font, COLORREF color, RECT box, UINT format,
                 int scale) {
    if (caption.empty()) return;
    const std::wstring text = platform::Utf8ToWide(caption);
    HGDIOBJ old = SelectObject(dc, FontFor(ScaledFont(font, scale)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_NOPREFIX);
    SelectObject(dc, old);
}

UINT LabelFormat(const TLabel& label) {
    return DT_LEFT | DT_TOP | (label.WordWrap() ? DT_WORDBREAK : DT_SINGLELINE);
}

}  // namespace

void ControlPeerDeleter::operator()(ControlPeer* peer) const {
    delete peer;
}

TColor ColorToRGB(TColor color) {
    if (color == clBtnHighlight) return GetSysColor(COLOR_BTNHIGHLIGHT);
    if (color == clBtnText) return GetSysColor(COLOR_BTNTEXT);
    return color;
}

// TColor and COLORREF share their layout: red in the low byte.
COLORREF ToColorRef(TColor color) {
    return static_cast<COLORREF>(ColorToRGB(color) & 0xFFFFFF);
}

TControl::~TControl() {
    if (owner_ != nullptr) {
        auto& owned = owner_->components_;
        owned.erase(std::remove(owned.begin(), owned.end(), this), owned.end());
        FormPeer* form = owner_->Peer();
        if (form->hot == this) form->hot = nullptr;
        if (form->pressed == this) form->pressed = nullptr;
        if (form->focused == this) form->focused = nullptr;
        std::erase(form->tabOrder, this);
        owner_->Invalidate();
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    bounds_ = Bounds(left, top, width, height);
    Repaint(*this);
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    Repaint(*this);
}

void TControl::SetCursor(TCursor cursor) { cursor_ = cursor; }
void TControl::SetAccessibleName(const std::string& name) { accessibleName_ = name; }
// Windowless controls have nothing to hand a screen reader; the name is kept
// for the framework's own use.
void TControl::SetAccessibleDescription(const std::string&) {}

TLabel::TLabel(TForm* owner) : TControl(owner) {
    peer_.reset(new ControlPeer);
}

void TLabel::Changed() {
    if (autoSize_) {
        // Measured in the font the label is drawn in, then given back in
        // design pixels, rounded up so that no glyph is cut.
        const int scale = ScaleOf(*this);
        const std::wstring text = platform::Utf8ToWide(caption_);
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, FontFor(ScaledFont(font_, scale)));
        SIZE extent{};
        GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        const int width = (extent.cx + scale - 1) / scale;
        if (width != Width()) SetSize(width, Height());
    }
    Repaint(*this);
}

TImage::TImage(TForm* owner) : TControl(owner) {
    peer_.reset(new ControlPeer);
}

void TImage::Changed() {
    Repaint(*this);
}

TRzBmpButton::TRzBmpButton(TForm* owner) : TControl(owner) {
    peer_.reset(new ControlPeer);
}

void TRzBmpButton::Changed() {
    Repaint(*this);
}

const TPicture& TRzBmpButton::CurrentPicture() const {
    return PictureFor(true, peer_->down, peer_->hot);
}

bool TakesMouse(const TControl& control) {
    return control.Visible();
}

bool TakesFocus(const TControl& control) {
    return control.Visible() &&
           (dynamic_cast<const TRzLabel*>(&control) != nullptr || dynamic_cast<const TRzBmpButton*>(&control) != nullptr);
}

void ClickControl(TControl& control) {
    if (auto* label = dynamic_cast<TRzLabel*>(&control)) {
        label->Click();
    } else if (auto* button = dynamic_cast<TRzBmpButton*>(&control)) {
        button->Click();
    }
}

void PaintControl(HDC dc, TControl& control, bool focused, int scale) {
    if (!control.Visible() || control.Width() <= 0 || control.Height() <= 0) return;
    const RECT box = BoxOf(control, scale);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    if (auto* label = dynamic_cast<TLabel*>(&control)) {
        if (!label->Transparent()) {
            HBRUSH brush = CreateSolidBrush(ToColorRef(label->Color()));
            FillRect(dc, &box, brush);
            DeleteObject(brush);
        }
        DrawCaption(dc, label->Caption(), label->Font(), ToColorRef(label->FontColor()), box, LabelFormat(*label), scale);
        if (focused) DrawFocusRect(dc, &box);
    } else if (auto* image = dynamic_cast<TImage*>(&control)) {
        DrawPicture(dc, control.Left(), control.Top(), image->Shown(), control.Width(), control.Height(), scale);
    } else if (auto* button = dynamic_cast<TRzBmpButton*>(&control)) {
        DrawPicture(dc, control.Left(), control.Top(), button->CurrentPicture(), control.Width(), control.Height(),
                    scale);
        RECT captionBox = box;
        // A pressed button shows its caption one design pixel lower and right.
        if (control.Peer()->down) OffsetRect(&captionBox, scale, scale);
        DrawCaption(dc, button->Caption(), button->Font(), ToColorRef(button->FontColor()), captionBox,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE, scale);
        if (focused) {
            RECT inner = box;
            InflateRect(&inner, -2 * scale, -2 * scale);
            DrawFocusRect(dc, &inner);
        }
    }
    RestoreDC(dc, saved);
}

}  // namespace quellory::framework
