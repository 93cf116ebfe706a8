#include "file.h"

#include <string>

#include "utf16.h"

namespace a52enc {

File::~File() { CloseFile(); }

int File::OpenFile(const char16_t* path, const char* mode) {
    CloseFile();
    if (!path || !mode) return 0;
    // The 8-bit form of a path is UTF-8 (an unpaired surrogate becomes '?').
    // A name whose UTF-8 form with its terminator does not fit the buffer is
    // not opened rather than opened cut short.
    const std::string name = quellory::Utf16ToUtf8(path);
    if (name.size() + 1 > kPathBufferBytes) return 0;
    stream = std::fopen(name.c_str(), mode);
    return stream ? 1 : 0;
}

void File::CloseFile() {
    if (stream) {
        std::fclose(stream);
        stream = nullptr;
    }
}

void File::Flush() {
    if (stream) std::fflush(stream);
}

std::size_t File::Write(const void* data, std::size_t bytes) {
    return stream ? std::fwrite(data, 1, bytes, stream) : 0;
}

std::size_t File::Read(void* data, std::size_t bytes) {
    return stream ? std::fread(data, 1, bytes, stream) : 0;
}

int64_t File::GetSize() {
    if (!stream) return 0;
    const off_t position = ftello(stream);
    fseeko(stream, 0, SEEK_END);
    const off_t size = ftello(stream);
    fseeko(stream, position, SEEK_SET);
    return size;
}

int File::Seek(int64_t offset, Origin origin) {
    return stream ? fseeko(stream, off_t(offset), origin) : -1;
}

int64_t File::Tell() { return stream ? ftello(stream) : -1; }

int File::Placeholder(int32_t) { return 0; }

}  // namespace a52enc
