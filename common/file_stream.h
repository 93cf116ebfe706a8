// Buffered stdio streams opened by a UTF-16 path, with 64-bit positions.
#pragma once

#include <cstdint>
#include <cstdio>

namespace quellory {

// Opens the path with the fopen mode: on Linux its UTF-8 form with fopen, on
// Windows the UTF-16 name itself with _wfopen. Null on failure (errno set).
std::FILE* OpenFileStream(const char16_t* path, const char* mode);

// fseek and ftell with 64-bit offsets: 0 / the position on success, -1 on failure.
int SeekFileStream(std::FILE* stream, int64_t offset, int origin);
int64_t TellFileStream(std::FILE* stream);

}  // namespace quellory
