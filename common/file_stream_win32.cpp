#include "file_stream.h"

#include <cerrno>
#include <string>

namespace quellory {

std::FILE* OpenFileStream(const char16_t* path, const char* mode) {
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    // A mode is a few ASCII letters ("wb", "r+b").
    wchar_t wide[16];
    std::size_t n = 0;
    for (; mode[n] && n + 1 < std::size(wide); ++n) wide[n] = wchar_t(static_cast<unsigned char>(mode[n]));
    wide[n] = 0;
    return _wfopen(reinterpret_cast<const wchar_t*>(path), wide);
}

int SeekFileStream(std::FILE* stream, int64_t offset, int origin) { return _fseeki64(stream, offset, origin); }

int64_t TellFileStream(std::FILE* stream) { return _ftelli64(stream); }

}  // namespace quellory
