#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "progress_channel.h"

namespace quellory {

ProgressReporter ReportProgressTo(long long channel) {
    // A parent that has gone away is no reason to leave the child's work
    // unfinished: the report fails with EPIPE instead of ending the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    // A copy of the descriptor, made now: a number that names nothing yet
    // could later be the output file's, which reports must never reach.
    const int fd = channel >= 0 && channel <= 65535 ? fcntl(int(channel), F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0) return [](double, double) {};
    auto owned = std::shared_ptr<int>(new int(fd), [](int* f) {
        close(*f);
        delete f;
    });
    return [owned](double done, double total) {
        std::string line = ProgressReport(done, total);
        if (write(*owned, line.data(), line.size()) < 0) return;
    };
}

}  // namespace quellory
