// Whether a path names an existing regular file (links followed).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace quellory::platform {

inline bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace quellory::platform
