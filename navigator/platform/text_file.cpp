#include "text_file.h"

#include "utf16.h"

#include <fstream>

namespace quellory::platform {

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read in pieces up to one byte past the limit: a file that grows while
    // it is read cannot make this hold more than the limit.
    std::string bytes;
    char piece[65536];
    while (in && bytes.size() <= maxBytes) {
        const std::size_t room = maxBytes - bytes.size();
        in.read(piece, std::streamsize(room >= sizeof piece ? sizeof piece : room + 1));
        bytes.append(piece, std::size_t(in.gcount()));
    }
    if (in.bad() || bytes.size() > maxBytes) return std::nullopt;
    return DecodeTextBytes(bytes);
}

}  // namespace quellory::platform
