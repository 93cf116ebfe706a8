#include "file_stream.h"

#include <sys/types.h>

#include <cerrno>
#include <new>
#include <string>

#include "utf16.h"

static_assert(sizeof(off_t) == 8, "build with 64-bit file offsets");

namespace quellory {

std::FILE* OpenFileStream(const char16_t* path, const char* mode) {
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    try {
        return std::fopen(Utf16ToUtf8(path).c_str(), mode);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return nullptr;
    }
}

int SeekFileStream(std::FILE* stream, int64_t offset, int origin) {
    return fseeko(stream, off_t(offset), origin);
}

int64_t TellFileStream(std::FILE* stream) { return ftello(stream); }

}  // namespace quellory
