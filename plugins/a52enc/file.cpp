#include "file.h"

#include <string>

#include "file_stream.h"
#include "narrow_text.h"

namespace a52enc {

File::~File() { CloseFile(); }

int File::OpenFile(const char16_t* path, const char* mode) {
    CloseFile();
    if (!path || !mode) return 0;
    // A name whose 8-bit form with its terminator does not fit the buffer is
    // not opened rather than opened cut short.
    const quellory::NarrowText name = quellory::ToNarrowText(path);
    if (name.bytes.size() + 1 > kPathBufferBytes) return 0;
    // A name the 8-bit form cannot hold is opened by its UTF-16 form: its
    // stand-in characters would name another file.
    stream = name.exact ? std::fopen(name.bytes.c_str(), mode) : quellory::OpenFileStream(path, mode);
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
    const int64_t position = quellory::TellFileStream(stream);
    quellory::SeekFileStream(stream, 0, SEEK_END);
    const int64_t size = quellory::TellFileStream(stream);
    quellory::SeekFileStream(stream, position, SEEK_SET);
    return size;
}

int File::Seek(int64_t offset, Origin origin) {
    return stream ? quellory::SeekFileStream(stream, offset, origin) : -1;
}

int64_t File::Tell() { return stream ? quellory::TellFileStream(stream) : -1; }

int File::Placeholder(int32_t) { return 0; }

}  // namespace a52enc
