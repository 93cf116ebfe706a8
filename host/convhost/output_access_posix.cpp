#include "output_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quellory::convhost {

std::string WriteRefusal(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return "it is a folder";
    // Without O_TRUNC an existing file keeps what it holds; O_NONBLOCK keeps a
    // pipe without a reader from holding the host up.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0) ::unlink(path.c_str());
    }
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return {};
}

}  // namespace quellory::convhost
