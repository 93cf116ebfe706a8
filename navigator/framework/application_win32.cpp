#include "application.h"

#include "form.h"
#include "platform/win32_text.h"
#include "win32_peers.h"

#include <objbase.h>

namespace quellory::framework {
namespace {

std::wstring& Title() {
    static std::wstring title = L"Quellory Navigator";
    return title;
}

HWND WindowOf(const TForm& form) { return form.Peer()->window; }

// On top of every window, then back among the others: the window comes
// forward even where no window manager raises it on request.
void Raise(HWND window) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
}

}  // namespace

struct ApplicationPeer {
    bool comStarted = false;
};

const std::wstring& ApplicationTitle() { return Title(); }
void SetApplicationTitle(const std::string& title) { Title() = platform::Utf8ToWide(title); }

TApplication::TApplication(int&, char**, const std::string& title) : peer_(std::make_unique<ApplicationPeer>()) {
    SetApplicationTitle(title);
    // The picture decoder is a COM component of the system.
    peer_->comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

TApplication::~TApplication() {
    if (peer_->comStarted) CoUninitialize();
}

void TApplication::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A Windows program always has its desktop.
bool DisplayAvailable(int, char**) {
    return true;
}

void MinimizeApplication() {
    for (TForm* form : LiveForms()) {
        if (IsWindowVisible(WindowOf(*form)) && !IsIconic(WindowOf(*form))) ShowWindow(WindowOf(*form), SW_MINIMIZE);
    }
}

void RestoreApplication() {
    for (TForm* form : LiveForms()) {
        if (IsIconic(WindowOf(*form))) ShowWindow(WindowOf(*form), SW_RESTORE);
    }
}

void SetApplicationEnabled(bool enabled) {
    for (TForm* form : LiveForms()) EnableWindow(WindowOf(*form), enabled ? TRUE : FALSE);
}

void BringApplicationToFront(TForm& mainForm) {
    RestoreApplication();
    Raise(WindowOf(mainForm));
    // An open prompt stays above the launcher.
    for (TForm* form : LiveForms()) {
        if (form != &mainForm && form->Peer()->modal && IsWindowVisible(WindowOf(*form))) Raise(WindowOf(*form));
    }
}

}  // namespace quellory::framework
