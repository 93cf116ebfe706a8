#include "file_exists.h"

#include <filesystem>
#include <system_error>

namespace quellory::platform {

bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace quellory::platform
