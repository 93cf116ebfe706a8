#include "config_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "utf16.h"

namespace tracekit {

bool ReadConfigFileBytes(const char16_t* path, std::size_t max_bytes, std::string& bytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(quellory::Utf16ToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) <= max_bytes;
    if (ok) {
        bytes.assign(std::size_t(info.st_size), '\0');
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ok = false;  // the file shrank, or cannot be read
            else done += std::size_t(n);
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace tracekit
