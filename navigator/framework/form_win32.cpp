// The WS_POPUP window behind a form: it paints the form's background and
// its controls, hits the controls with the mouse, moves by the system's own
// move command and runs the modal loop of a prompt.
#include "form.h"

#include "application.h"
#include "control.h"
#include "fonts.h"
#include "label.h"
#include "platform/win32_text.h"
#include "rz_bmp_button.h"
#include "rz_label.h"
#include "win32_peers.h"

#include <windowsx.h>

#include <algorithm>
#include <set>
#include <utility>

namespace quellory::framework {
namespace {

// The system's move command: SC_MOVE with the caption hit-test code.
constexpr WPARAM kSystemMoveByCaption = 0xF012;

// The DPI of the window's monitor where the system tells it per window
// (Windows 10 1607 and later), else the system's.
int WindowDpi(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The window's size on screen: its design size at its scale.
SIZE ScreenSize(const TForm& form, int scale) {
    return SIZE{form.ClientSize().Width * scale, form.ClientSize().Height * scale};
}

// A device coordinate in design pixels, rounded down (also left of and
// above the window, where a captured mouse may be).
int DesignPixel(int device, int scale) {
    return device >= 0 ? device / scale : -((-device + scale - 1) / scale);
}

TForm* FormOfWindow(HWND window) {
    return reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

TShiftState CurrentShift() {
    return TShiftState{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

// The topmost control under the point, or null for the bare background.
TControl* ControlAt(const TForm& form, int x, int y) {
    for (int i = form.ComponentCount() - 1; i >= 0; --i) {
        TControl* control = form.Components(i);
        if (TakesMouse(*control) && control->BoundsRect().Contains(TPoint{x, y})) return control;
    }
    return nullptr;
}

void SetHot(TForm& form, TControl* control) {
    FormPeer& peer = *form.Peer();
    if (peer.hot == control) return;
    if (TControl* old = peer.hot) {
        old->Peer()->hot = false;
        peer.hot = nullptr;
        if (auto* label = dynamic_cast<TRzLabel*>(old)) label->MouseLeave();
    }
    if (control != nullptr) {
        peer.hot = control;
        control->Peer()->hot = true;
        if (auto* label = dynamic_cast<TRzLabel*>(control)) label->MouseEnter();
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, peer.window, 0};
        TrackMouseEvent(&track);
    }
    form.Invalidate();
}

void MoveFocus(TForm& form, bool back) {
    FormPeer& peer = *form.Peer();
    std::vector<TControl*> order;
    for (TControl* control : peer.tabOrder) {
        if (TakesFocus(*control)) order.push_back(control);
    }
    // Controls left out of the set order follow in the order they were made.
    for (int i = 0; i < form.ComponentCount(); ++i) {
        TControl* control = form.Components(i);
        if (TakesFocus(*control) && std::find(order.begin(), order.end(), control) == order.end()) {
            order.push_back(control);
        }
    }
    if (order.empty()) return;
    const auto at = std::find(order.begin(), order.end(), peer.focused);
    std::ptrdiff_t index = at == order.end() ? (back ? 0 : -1) : at - order.begin();
    index = (index + (back ? -1 : 1) + static_cast<std::ptrdiff_t>(order.size())) % static_cast<std::ptrdiff_t>(order.size());
    peer.focused = order[static_cast<std::size_t>(index)];
    form.Invalidate();
}

void Paint(TForm& form, HWND window) {
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(window, &paint);
    const int scale = form.PixelScale();
    const SIZE size = ScreenSize(form, scale);
    // Drawn off screen first, so the controls never flicker over the skin.
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP buffer = CreateCompatibleBitmap(screen, size.cx, size.cy);
    HGDIOBJ old = SelectObject(memory, buffer);
    CanvasPeer canvasPeer{memory, scale};
    TCanvas canvas(canvasPeer);
    form.Paint(canvas);
    for (int i = 0; i < form.ComponentCount(); ++i) {
        TControl* control = form.Components(i);
        PaintControl(memory, *control, control == form.Peer()->focused, scale);
    }
    BitBlt(screen, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(buffer);
    DeleteDC(memory);
    EndPaint(window, &paint);
}

// Centred on the form it is to be centred on, whole on that form's screen;
// else centred on the desktop's work area.
POINT FirstPosition(const TForm& form) {
    const SIZE screenSize = ScreenSize(form, form.PixelScale());
    const TSize size{screenSize.cx, screenSize.cy};
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const TForm* centerOn = form.CenteredOn();
    if (centerOn != nullptr && centerOn->Visible() && !centerOn->Minimized()) {
        const TRect bounds = centerOn->BoundsRect();
        HMONITOR monitor = MonitorFromWindow(centerOn->Peer()->window, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoW(monitor, &info)) area = info.rcWork;
        const int x = bounds.Left + (bounds.Width() - size.Width) / 2;
        const int y = bounds.Top + (bounds.Height() - size.Height) / 2;
        return POINT{std::clamp<int>(x, area.left, std::max<int>(area.left, area.right - size.Width)),
                     std::clamp<int>(y, area.top, std::max<int>(area.top, area.bottom - size.Height))};
    }
    return POINT{area.left + (area.right - area.left - size.Width) / 2,
                 area.top + (area.bottom - area.top - size.Height) / 2};
}

// The window takes a new scale: its size, with its top-left corner at
// `at`, and its shape follow at once; its pictures are loaded again when
// the scale differs.
void ApplyScale(TForm& form, int scale, POINT at) {
    FormPeer& peer = *form.Peer();
    const bool changed = scale != peer.scale;
    peer.scale = scale;
    const SIZE size = ScreenSize(form, scale);
    SetWindowPos(peer.window, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!changed) return;
    if (!peer.shape.empty()) form.SetWindowRgn(TRegion(peer.shape), peer.shapeScale);
    form.ScaleChanged(scale);
    form.Invalidate();
}

bool AnyOtherFormVisible(const TForm& form) {
    for (TForm* other : LiveForms()) {
        if (other != &form && IsWindowVisible(other->Peer()->window)) return true;
    }
    return false;
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TForm* form = FormOfWindow(window);
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    FormPeer& peer = *form->Peer();
    // Mouse positions in design pixels (the other messages do not use them).
    const int x = DesignPixel(GET_X_LPARAM(lParam), peer.scale);
    const int y = DesignPixel(GET_Y_LPARAM(lParam), peer.scale);
    switch (message) {
        case WM_GETDPISCALEDSIZE: {
            // The size the window wants at the coming DPI, so that the
            // rectangle the system then suggests is the right one.
            auto* size = reinterpret_cast<SIZE*>(lParam);
            *size = ScreenSize(*form, DesignScaleForDpi(LOWORD(wParam)));
            return TRUE;
        }
        case WM_DPICHANGED: {
            // Moved to a monitor of another DPI: laid out again at its scale
            // where the system suggests.
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            ApplyScale(*form, DesignScaleForDpi(LOWORD(wParam)), POINT{suggested->left, suggested->top});
            return 0;
        }
        case WM_PAINT:
            Paint(*form, window);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE: {
            TControl* under = ControlAt(*form, x, y);
            if (peer.pressed != nullptr) {
                // A pressed control keeps the mouse; it looks down only while
                // the mouse is over it.
                const bool over = under == peer.pressed;
                if (peer.pressed->Peer()->down != over) {
                    peer.pressed->Peer()->down = over;
                    form->Invalidate();
                }
                return 0;
            }
            SetHot(*form, under);
            return 0;
        }
        case WM_MOUSELEAVE:
            if (peer.pressed == nullptr) SetHot(*form, nullptr);
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                const bool hand = peer.hot != nullptr && peer.hot->Cursor() == TCursor::crHandPoint;
                SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            TControl* under = ControlAt(*form, x, y);
            if (under == nullptr) {
                const TMouseButton button = message == WM_RBUTTONDOWN   ? TMouseButton::mbRight
                                            : message == WM_MBUTTONDOWN ? TMouseButton::mbMiddle
                                                                        : TMouseButton::mbLeft;
                form->MouseDown(button, CurrentShift(), x, y);
                return 0;
            }
            // Presses on a control belong to it; only the left button
            // clicks, and only the clickable controls.
            if (message != WM_RBUTTONDOWN && message != WM_MBUTTONDOWN &&
                (dynamic_cast<TRzLabel*>(under) != nullptr || dynamic_cast<TRzBmpButton*>(under) != nullptr)) {
                peer.pressed = under;
                under->Peer()->down = true;
                SetCapture(window);
                form->Invalidate();
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            TControl* pressed = std::exchange(peer.pressed, nullptr);
            if (pressed == nullptr) return 0;
            pressed->Peer()->down = false;
            ReleaseCapture();
            form->Invalidate();
            TControl* under = ControlAt(*form, x, y);
            SetHot(*form, under);
            if (under == pressed) ClickControl(*pressed);
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (peer.pressed != nullptr) {
                peer.pressed->Peer()->down = false;
                peer.pressed = nullptr;
                form->Invalidate();
            }
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const TShiftState shift = CurrentShift();
            if (wParam == VK_TAB && !shift.Ctrl && !shift.Alt) {
                MoveFocus(*form, shift.Shift);
                return 0;
            }
            if ((wParam == VK_RETURN || wParam == VK_SPACE) && peer.focused != nullptr && (lParam & (1 << 30)) == 0) {
                ClickControl(*peer.focused);
                return 0;
            }
            if (form->KeyDown(static_cast<TKey>(wParam), shift)) return 0;
            break;
        }
        case WM_CLOSE:
            form->Close();
            return 0;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                peer.minimized = true;
            } else if (peer.minimized) {
                // A window restored from its minimised state brings the whole
                // application back, a modal prompt included.
                peer.minimized = false;
                RestoreApplication();
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterFormClass(const std::wstring& name) {
    static std::set<std::wstring> registered;
    if (!registered.insert(name).second) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = FormProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    windowClass.lpszClassName = name.c_str();
    RegisterClassExW(&windowClass);
}

}  // namespace

std::vector<TForm*>& LiveForms() {
    static std::vector<TForm*> forms;
    return forms;
}

TForm::TForm(TForm* owner, TSize clientSize, const std::string& className)
    : clientSize_(clientSize), peer_(std::make_unique<FormPeer>()) {
    const std::wstring windowClass = platform::Utf8ToWide(className);
    RegisterFormClass(windowClass);
    // No frame and no caption: the client area is the whole window.
    peer_->window = CreateWindowExW(0, windowClass.c_str(), L"", WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX |
                                    WS_SYSMENU, 0, 0, clientSize.Width, clientSize.Height,
                                    owner != nullptr ? owner->Peer()->window : nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(peer_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Sized for the DPI of the monitor it was made on; the controls made
    // next measure their text at that scale.
    peer_->scale = DesignScaleForDpi(WindowDpi(peer_->window));
    const SIZE size = ScreenSize(*this, peer_->scale);
    SetWindowPos(peer_->window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LiveForms().push_back(this);
}

TForm::~TForm() {
    while (!components_.empty()) delete components_.back();
    std::erase(LiveForms(), this);
    SetWindowLongPtrW(peer_->window, GWLP_USERDATA, 0);
    DestroyWindow(peer_->window);
}

void TForm::SetCaption(const std::string& caption) {
    SetWindowTextW(peer_->window, platform::Utf8ToWide(caption).c_str());
}

TRect TForm::BoundsRect() const {
    RECT box{};
    GetWindowRect(peer_->window, &box);
    return TRect{box.left, box.top, box.right, box.bottom};
}

int TForm::PictureScale() const { return peer_->scale; }
int TForm::PixelScale() const { return peer_->scale; }

void TForm::Show() {
    if (!peer_->placed) {
        peer_->placed = true;
        // A prompt shown over a window of another scale takes that one, as
        // it will stand on that window's monitor.
        if (centerOn_ != nullptr && centerOn_->PixelScale() != peer_->scale) {
            const TRect bounds = BoundsRect();
            ApplyScale(*this, centerOn_->PixelScale(), POINT{bounds.Left, bounds.Top});
        }
        const POINT at = FirstPosition(*this);
        SetWindowPos(peer_->window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(peer_->window, SW_SHOW);
    SetForegroundWindow(peer_->window);
    UpdateWindow(peer_->window);
}

void TForm::Close() {
    ShowWindow(peer_->window, SW_HIDE);
    if (peer_->modal) {
        peer_->modalDone = true;
    } else if (!AnyOtherFormVisible(*this)) {
        PostQuitMessage(0);
    }
}

bool TForm::Visible() const { return IsWindowVisible(peer_->window) != FALSE; }
bool TForm::Minimized() const { return IsIconic(peer_->window) != FALSE; }
void TForm::Invalidate() { InvalidateRect(peer_->window, nullptr, FALSE); }

void TForm::BeginSystemMove() {
    ReleaseCapture();
    SendMessageW(peer_->window, WM_SYSCOMMAND, kSystemMoveByCaption, 0);
}

void TForm::SetWindowRgn(const TRegion& region, int regionScale) {
    // Kept, to be shaped again at another scale.
    peer_->shape = region;
    peer_->shapeScale = regionScale;
    const int scale = peer_->scale;
    const auto device = [&](int v) { return v * scale / regionScale; };
    // One rectangle per row, combined one at a time; the rows never overlap,
    // so the exclusive-or is their union.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    for (const TRect& row : region) {
        HRGN rect = CreateRectRgn(device(row.Left), device(row.Top), device(row.Right), device(row.Bottom));
        CombineRgn(shape, rect, shape, RGN_XOR);
        DeleteObject(rect);
    }
    // The window owns the region from here on.
    ::SetWindowRgn(peer_->window, shape, FALSE);
}

void TForm::SetTabOrder(const std::vector<TControl*>& controls) {
    peer_->tabOrder = controls;
}

void TForm::ShowModal() {
    // Every other window of the program is disabled while the prompt runs;
    // its owner is the window it is centred on.
    std::vector<HWND> disabled;
    for (TForm* other : LiveForms()) {
        if (other != this && IsWindowEnabled(other->Peer()->window)) {
            EnableWindow(other->Peer()->window, FALSE);
            disabled.push_back(other->Peer()->window);
        }
    }
    if (centerOn_ != nullptr) SetWindowLongPtrW(peer_->window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(centerOn_->Peer()->window));
    peer_->modal = true;
    peer_->modalDone = false;
    Show();
    MSG message;
    while (!peer_->modalDone) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the loop outside
            break;
        }
        if (got < 0) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    peer_->modal = false;
    for (HWND window : disabled) EnableWindow(window, TRUE);
    ShowWindow(peer_->window, SW_HIDE);
    if (centerOn_ != nullptr) SetForegroundWindow(centerOn_->Peer()->window);
}

void TForm::FitCaptions() {
    // Where Tahoma is missing, a caption of a fixed box gets smaller one
    // pixel at a time until it fits.
    // Measured at the window's scale, as the caption is drawn.
    HDC screen = GetDC(nullptr);
    const int scale = peer_->scale;
    const auto fits = [screen, scale](const std::string& caption, const TFont& font, int width, int height,
                                      UINT format) {
        const std::wstring text = platform::Utf8ToWide(caption);
        width *= scale;
        height *= scale;
        RECT needed{0, 0, width, height};
        HGDIOBJ old = SelectObject(screen, FontFor(ScaledFont(font, scale)));
        DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &needed, format | DT_CALCRECT | DT_NOPREFIX);
        SelectObject(screen, old);
        return needed.right - needed.left <= width && needed.bottom - needed.top <= height;
    };
    for (TControl* control : components_) {
        if (auto* label = dynamic_cast<TLabel*>(control)) {
            if (label->AutoSize() || label->Caption().empty()) continue;
            TFont font = label->Font();
            const UINT format = label->WordWrap() ? DT_WORDBREAK : DT_SINGLELINE;
            while (font.Height > kSmallestCaptionPixels && !fits(label->Caption(), font, label->Width(), label->Height(), format)) {
                --font.Height;
            }
            label->SetFont(font);
        } else if (auto* button = dynamic_cast<TRzBmpButton*>(control)) {
            TFont font = button->Font();
            while (font.Height > kSmallestCaptionPixels &&
                   !fits(button->Caption(), font, button->Width(), button->Height(), DT_SINGLELINE)) {
                --font.Height;
            }
            button->SetFont(font);
        }
    }
    ReleaseDC(nullptr, screen);
}

}  // namespace quellory::framework
