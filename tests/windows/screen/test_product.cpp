// A product for the launcher's on-screen tests. Beside itself it appends
// "start" to product.log, then waits until a file named "gate" appears (or
// 20 s pass, so that nothing hangs), appends "end" and exits 0. While it
// waits, once a file "restore" appears there, it restores the minimised
// window whose title that file holds, as a user would from the task bar.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

void AppendLine(const std::wstring& file, const char* line) {
    if (FILE* log = _wfopen(file.c_str(), L"ab")) {
        std::fprintf(log, "%s\n", line);
        std::fclose(log);
    }
}

bool Exists(const std::wstring& file) {
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Restores every minimised top-level window of that title.
BOOL CALLBACK RestoreIfNamed(HWND window, LPARAM title) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    if (IsIconic(window) && std::strcmp(text, reinterpret_cast<const char*>(title)) == 0) {
        ShowWindow(window, SW_RESTORE);
    }
    return TRUE;
}

void RestoreWindowNamedIn(const std::wstring& file) {
    FILE* in = _wfopen(file.c_str(), L"rb");
    if (in == nullptr) return;
    char title[256] = {};
    const size_t length = std::fread(title, 1, sizeof title - 1, in);
    std::fclose(in);
    title[length] = '\0';
    EnumWindows(RestoreIfNamed, reinterpret_cast<LPARAM>(title));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::wstring folder = ProgramFolder();
    AppendLine(folder + L"product.log", "start");
    bool restored = false;
    for (int waited = 0; waited < 20000 && !Exists(folder + L"gate"); waited += 50) {
        if (!restored && Exists(folder + L"restore")) {
            RestoreWindowNamedIn(folder + L"restore");
            restored = true;
        }
        Sleep(50);
    }
    AppendLine(folder + L"product.log", "end");
    return 0;
}
