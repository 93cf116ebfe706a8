#include "file_removal.h"

#include <windows.h>

#include <new>

#include "utf16.h"

namespace quellory {

void DeleteOldFile(const std::string& path) {
    std::u16string wide;
    try {
        wide = Utf8ToUtf16(path);
    } catch (const std::bad_alloc&) {
        return;
    }
    const auto* name = reinterpret_cast<const wchar_t*>(wide.c_str());
    // Only a handle tells a disk file from a device ("NUL", "COM1", a pipe);
    // opening it with no access rights touches neither. A link is opened
    // itself, not followed, as DeleteFileW would remove the link.
    HANDLE probe = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                               nullptr);
    if (probe == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = GetFileType(probe) == FILE_TYPE_DISK && GetFileInformationByHandle(probe, &info) &&
                         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(probe);
    if (regular) DeleteFileW(name);
}

}  // namespace quellory
