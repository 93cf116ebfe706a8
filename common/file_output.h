// Output files written at chosen offsets: the AVI writer's disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quellory {

// A POSIX descriptor, or a Windows file handle; kNoOutput for none.
using OutputHandle = std::intptr_t;
inline constexpr OutputHandle kNoOutput = -1;

struct OutputPiece {
    const void* data;
    std::size_t bytes;
};

// Creates the file at the UTF-8 path, or truncates an existing one, for
// writing. kNoOutput on failure, with errno set.
OutputHandle CreateOutputFile(const std::string& path);

// Writes the pieces back to back from offset. False unless every byte was
// written (a full disk included).
bool WriteOutputAt(OutputHandle file, uint64_t offset, const OutputPiece* pieces, std::size_t count);

// Sets the file's length.
bool TruncateOutputFile(OutputHandle file, uint64_t length);

void CloseOutputFile(OutputHandle file);

}  // namespace quellory
