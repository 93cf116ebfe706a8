// Text files as Windows tools write them: UTF-8, UTF-8 with a BOM, or
// UTF-16LE with a BOM, all handed back as UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "utf16.h"

namespace quellory::platform {

using quellory::DecodeTextBytes;

// The whole file decoded; nullopt when it cannot be read, is no regular file
// or holds more than `maxBytes` bytes.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path,
                                        std::size_t maxBytes = std::size_t(-1));

}  // namespace quellory::platform
