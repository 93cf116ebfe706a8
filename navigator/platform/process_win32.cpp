#include "process.h"

#include "file_exists.h"
#include "win32_text.h"

#include <windows.h>

#include <vector>

namespace quellory::platform {
namespace {

thread_local DWORD lastStartError = 0;
thread_local std::string lastStartPath;

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// No watch outlives its call here: the process has ended when it returns.
class EndedWatch : public ProcessWatch {};

}  // namespace

std::optional<ProcessHandle> StartProcess(const std::string& path) {
    lastStartPath = path;
    if (!FileExists(path)) {
        lastStartError = ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    const std::wstring application = Utf8ToWide(path);
    // The program's own name is its only argument; the application name is
    // given, so nothing is looked up or split at blanks.
    std::wstring commandLine = L"\"" + application + L"\"";
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        lastStartError = GetLastError();
        return std::nullopt;
    }
    CloseHandle(process.hThread);
    return ProcessHandle{reinterpret_cast<std::intptr_t>(process.hProcess)};
}

std::string StartFailureReason() {
    // Some texts name the file by a placeholder ("Bad EXE format for %1").
    std::string reason = SystemErrorText(lastStartError);
    if (const std::size_t at = reason.find("%1"); at != std::string::npos) {
        const std::size_t slash = lastStartPath.find_last_of("\\/");
        reason.replace(at, 2, slash == std::string::npos ? lastStartPath : lastStartPath.substr(slash + 1));
    }
    return reason;
}

int WaitForProcess(ProcessHandle process) {
    HANDLE handle = reinterpret_cast<HANDLE>(process.value);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(handle, &code);
    CloseHandle(handle);
    return ended ? static_cast<int>(code) : -1;
}

std::unique_ptr<ProcessWatch> WatchProcess(ProcessHandle process, std::function<void(int exitCode)> onExit) {
    HANDLE handle = reinterpret_cast<HANDLE>(process.value);
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1) break;  // ended, or nothing more to wait on
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = message.wParam;
                continue;
            }
            // Input meanwhile is dropped, never kept for later; painting and
            // the desktop's requests go on.
            if (IsInput(message.message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    onExit(WaitForProcess(process));
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return std::make_unique<EndedWatch>();
}

}  // namespace quellory::platform
