#include "config_file_read.h"

#include <windows.h>

namespace tracekit {

bool ReadConfigFileBytes(const char16_t* path, std::size_t max_bytes, std::string& bytes) {
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // A pipe or a console is no disk file; a folder does not open at all.
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
              uint64_t(size.QuadPart) <= max_bytes;
    if (ok) {
        bytes.assign(std::size_t(size.QuadPart), '\0');
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            DWORD n = 0;
            ok = ReadFile(file, bytes.data() + done, DWORD(bytes.size() - done), &n, nullptr) && n > 0;
            done += n;
        }
    }
    CloseHandle(file);
    return ok;
}

}  // namespace tracekit
