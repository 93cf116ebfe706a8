#include "file_output.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

static_assert(sizeof(off_t) == 8, "files pass 4 GiB: build with 64-bit file offsets");

namespace quellory {

OutputHandle CreateOutputFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? kNoOutput : OutputHandle(fd);
}

bool WriteOutputAt(OutputHandle file, uint64_t offset, const OutputPiece* pieces, std::size_t count) {
    constexpr std::size_t kMaxPieces = 8;
    if (file == kNoOutput || count > kMaxPieces) return false;
    iovec parts[kMaxPieces];
    for (std::size_t i = 0; i < count; ++i) parts[i] = {const_cast<void*>(pieces[i].data), pieces[i].bytes};
    std::size_t first = 0;
    while (first < count) {
        if (parts[first].iov_len == 0) {
            ++first;
            continue;
        }
        const ssize_t done = ::pwritev(int(file), parts + first, int(count - first), off_t(offset));
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (done == 0) return false;
        offset += uint64_t(done);
        std::size_t left = std::size_t(done);
        while (left > 0) {
            const std::size_t take = std::min(left, parts[first].iov_len);
            parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + take;
            parts[first].iov_len -= take;
            left -= take;
            if (parts[first].iov_len == 0) ++first;
        }
    }
    return true;
}

bool TruncateOutputFile(OutputHandle file, uint64_t length) {
    return file != kNoOutput && ::ftruncate(int(file), off_t(length)) == 0;
}

void CloseOutputFile(OutputHandle file) {
    if (file != kNoOutput) ::close(int(file));
}

}  // namespace quellory
