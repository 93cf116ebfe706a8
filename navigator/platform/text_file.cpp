#include "text_file.h"

#include "utf16.h"

#include <fstream>
#include <iterator>

namespace quellory::platform {

std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return DecodeTextBytes(bytes);
}

}  // namespace quellory::platform
