// File: the `.ac3` writer's wrapper around one buffered stdio stream, whose
// address is the handle the host holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace a52enc {

class File {
public:
    enum Origin : int { kFromStart = SEEK_SET, kFromCurrent = SEEK_CUR, kFromEnd = SEEK_END };

    // Room for the path's 8-bit form and its terminating zero.
    static constexpr std::size_t kPathBufferBytes = 1024;

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes the stream if one is open.
    virtual ~File();

    // Closes any open stream, then opens the UTF-16 path with the fopen
    // mode. Returns 1 when a stream was opened, else 0.
    virtual int OpenFile(const char16_t* path, const char* mode);
    virtual void CloseFile();
    virtual void Flush();
    // One fwrite/fread of element size 1; 0 without a stream.
    virtual std::size_t Write(const void* data, std::size_t bytes);
    virtual std::size_t Read(void* data, std::size_t bytes);
    // The file's size, leaving the position where it was; 0 without a stream.
    virtual int64_t GetSize();
    // 0 on success; -1 without a stream.
    virtual int Seek(int64_t offset, Origin origin);
    // The position; -1 without a stream.
    virtual int64_t Tell();
    // Does nothing and returns 0.
    virtual int Placeholder(int32_t value);

private:
    std::FILE* stream = nullptr;
};

}  // namespace a52enc
