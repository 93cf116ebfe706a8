#include <csignal>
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
    const int fd = int(channel);
    return [fd](double done, double total) {
        std::string line = ProgressReport(done, total);
        if (write(fd, line.data(), line.size()) < 0) return;
    };
}

}  // namespace quellory
