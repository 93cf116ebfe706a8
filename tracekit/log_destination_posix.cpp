#include "log_destination.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tracekit {

void WriteLogLine(const std::string& line) {
    const char* target = std::getenv("TRACEKIT_LOG");
    if (!target || !*target || std::strcmp(target, "-") == 0) {
        (void)!write(STDERR_FILENO, line.data(), line.size());
        return;
    }
    int fd = open(target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return;
    // One write per line: O_APPEND makes each write land whole at the end,
    // so lines of concurrent writers never interleave.
    ssize_t written;
    do {
        written = write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    close(fd);
}

std::string LocalTimeStamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[64];
    std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    offset = offset < 0 ? -offset : offset;
    std::snprintf(stamp + n, sizeof stamp - n, ".%03ld%c%02ld:%02ld", long(now.tv_usec / 1000), sign,
                  offset / 60, offset % 60);
    return stamp;
}

unsigned long CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

}  // namespace tracekit
