#include "raise_request.h"

#include "win32_text.h"

#include <windows.h>

namespace quellory::platform {
namespace {

// A hidden window of this class, titled with the name, stands for the
// copy that holds it; the request is a message to it.
constexpr wchar_t kWindowClass[] = L"QuelloryNavigatorRaise";
constexpr UINT kRaiseMessage = WM_APP + 1;

}  // namespace

struct RaiseRequests::Listener {
    HWND window = nullptr;
    std::function<void()> onRaise;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kRaiseMessage) {
            auto* listener = reinterpret_cast<Listener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (listener != nullptr && listener->onRaise) listener->onRaise();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

RaiseRequests::RaiseRequests(std::string_view name, std::function<void()> onRaise)
    : listener_(std::make_unique<Listener>()) {
    listener_->onRaise = std::move(onRaise);
    if (name.empty()) return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Listener::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);  // fails harmlessly when already registered
    listener_->window = CreateWindowExW(0, kWindowClass, ThroughAnsi(name).c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (listener_->window != nullptr) {
        SetWindowLongPtrW(listener_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(listener_.get()));
    }
}

RaiseRequests::~RaiseRequests() {
    if (listener_->window != nullptr) DestroyWindow(listener_->window);
}

bool RaiseRequests::Listening() const {
    return listener_->window != nullptr;
}

bool RequestRaise(std::string_view name) {
    if (name.empty()) return false;
    HWND holder = FindWindowW(kWindowClass, ThroughAnsi(name).c_str());
    return holder != nullptr && PostMessageW(holder, kRaiseMessage, 0, 0);
}

}  // namespace quellory::platform
