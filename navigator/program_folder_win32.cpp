#include "program_folder_system.h"

#include "platform/win32_text.h"

#include <windows.h>

#include <vector>

namespace quellory::navigator::system {

std::string ExecutableFolder() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return ".\\";
        if (length < path.size()) {
            std::wstring exe(path.data(), length);
            return platform::WideToUtf8(exe.substr(0, exe.find_last_of(L"\\/") + 1));
        }
        path.resize(path.size() * 2);
    }
}

// Either separator ends a Windows folder; the one added is the system's own.
void EndWithSeparator(std::string& folder) {
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
}

}  // namespace quellory::navigator::system
