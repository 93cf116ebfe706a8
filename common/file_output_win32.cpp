#include "file_output.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "utf16.h"

namespace quellory {
namespace {

HANDLE Native(OutputHandle file) { return reinterpret_cast<HANDLE>(file); }

int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

}  // namespace

// INVALID_HANDLE_VALUE is the handle -1, so kNoOutput stands for it too.
static_assert(sizeof(OutputHandle) == sizeof(HANDLE));

OutputHandle CreateOutputFile(const std::string& path) {
    std::u16string wide;
    try {
        wide = Utf8ToUtf16(path);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return kNoOutput;
    }
    // Others may read, write or delete it meanwhile, as with a POSIX file.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return kNoOutput;
    }
    return reinterpret_cast<OutputHandle>(handle);
}

bool WriteOutputAt(OutputHandle file, uint64_t offset, const OutputPiece* pieces, std::size_t count) {
    if (file == kNoOutput) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const auto* data = static_cast<const uint8_t*>(pieces[i].data);
        std::size_t left = pieces[i].bytes;
        while (left > 0) {
            // A synchronous handle writes at the offset an OVERLAPPED names.
            OVERLAPPED at{};
            at.Offset = DWORD(offset);
            at.OffsetHigh = DWORD(offset >> 32);
            const DWORD ask = DWORD(std::min<std::size_t>(left, 1u << 30));
            DWORD done = 0;
            if (!WriteFile(Native(file), data, ask, &done, &at) || done == 0) return false;
            data += done;
            left -= done;
            offset += done;
        }
    }
    return true;
}

bool TruncateOutputFile(OutputHandle file, uint64_t length) {
    if (file == kNoOutput) return false;
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(length);
    return SetFilePointerEx(Native(file), at, nullptr, FILE_BEGIN) && SetEndOfFile(Native(file));
}

void CloseOutputFile(OutputHandle file) {
    if (file != kNoOutput) CloseHandle(Native(file));
}

}  // namespace quellory
