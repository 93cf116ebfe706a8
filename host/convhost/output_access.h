// Whether the system lets the host write a file, in the system's own words.
#pragma once

#include <filesystem>
#include <string>

namespace quellory::convhost {

// Why the system refuses to write `path` ("Permission denied"; on Windows
// "Access is denied"), found by opening it for writing without changing
// it, or by creating it and removing it again when it did not exist.
// Empty when the system would let the host write it.
std::string WriteRefusal(const std::filesystem::path& path);

}  // namespace quellory::convhost
