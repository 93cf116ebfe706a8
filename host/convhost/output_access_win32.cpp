#include "output_access.h"

#include <windows.h>

#include "system_error_text.h"
#include "utf16.h"

namespace quellory::convhost {

std::string WriteRefusal(const std::filesystem::path& path) {
    std::error_code error;
    // Windows calls a folder opened as a file "Access is denied".
    if (std::filesystem::is_directory(path, error)) return "it is a folder";
    const std::u16string name = Utf8ToUtf16(path.string());
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(name.c_str());
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Opened for writing as it is, not truncated; a file made for the test
    // goes again when its handle closes.
    HANDLE file = CreateFileW(wide, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
        file = CreateFileW(wide, GENERIC_WRITE | DELETE, kShareAll, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return quellory::SystemErrorText(GetLastError());
    CloseHandle(file);
    return {};
}

}  // namespace quellory::convhost
