// Whether a path names an existing regular file (links followed).
#pragma once

#include <string>

namespace quellory::platform {

bool FileExists(const std::string& path);

}  // namespace quellory::platform
