// A job of a batch: this program run again, as a child process, on one
// file. Its standard error and the progress it reports come back through
// pipes; it runs in a process group of its own, so that a signal reaches it
// once, from the batch, and not a second time from the terminal.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "progress.h"

namespace quellory::convhost {

// Whether this platform has the batch's child processes.
bool ChildProcessesAvailable();

class ChildProcess {
public:
    // The descriptor the child reports its progress on (--progress-fd).
    static constexpr int kProgressFd = 3;

    // Starts this program with `args` after the program name. Throws
    // ConversionError when it cannot be started.
    explicit ChildProcess(const std::vector<std::string>& args);
    // A child still running is killed and waited for.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits up to `milliseconds` (less when a signal comes) for any of the
    // children to write or end, and takes in what they wrote.
    static void Poll(const std::vector<ChildProcess*>& children, int milliseconds);

    bool Running() const { return running_; }
    // Its exit status once it has ended: 128 + the signal that ended it.
    int ExitCode() const { return exitCode_; }
    // Its standard error so far.
    const std::string& Errors() const { return errors_; }
    // The part of its work done by its last report, from 0 to 1; negative
    // while it has reported nothing or its work has no known length.
    double Fraction() const { return fraction_; }
    // Sends it SIGINT or SIGTERM.
    void Signal(int signal);

private:
    struct Pipes;
    void Take(bool ended);

    std::unique_ptr<Pipes> pipes_;
    bool running_ = true;
    int exitCode_ = -1;
    std::string errors_;
    std::string progressLine_;
    double fraction_ = -1;
};

// What a job hands to ProgressLine::ReportTo: a line "DONE TOTAL" on `fd`
// for each report.
ProgressLine::Reporter ReportProgressTo(int fd);

}  // namespace quellory::convhost
