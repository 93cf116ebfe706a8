// The window's seam to the processes it runs: every conversion, probe and
// preview is one `convhost` run, started and watched through this interface.
// The queue only speaks to it, so its state table is tested with a fake;
// the real body is an adapter over the suite's child-process library.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quellory::heron {

// One running `convhost`. Every call returns at once: a window's timer asks
// the runner to poll, then reads the jobs.
class Job {
public:
    virtual ~Job() = default;

    virtual bool Running() const = 0;
    // Its exit status once it has ended (0 success, 1 conversion error,
    // 2 usage error, 130 after an interruption).
    virtual int ExitCode() const = 0;
    // Its standard output and standard error so far.
    virtual const std::string& Output() const = 0;
    virtual const std::string& Errors() const = 0;
    // What it wrote on its progress channel so far (--progress-fd lines
    // "DONE TOTAL"), for a ProgressReader.
    virtual const std::string& Progress() const = 0;
    // Asks it to stop as Ctrl-C does: it closes and names its partial file.
    virtual void Interrupt() = 0;
};

class JobRunner {
public:
    virtual ~JobRunner() = default;

    // Starts `convhost` with `args` after the program name. The job reports
    // its progress on the descriptor that ProgressFd() names. Throws
    // std::runtime_error when the program cannot be started.
    virtual std::unique_ptr<Job> Start(const std::vector<std::string>& args) = 0;
    // Takes in what every running job wrote and whether it ended, without
    // waiting.
    virtual void Poll() = 0;
    // The number given to --progress-fd.
    virtual int ProgressFd() const = 0;
};

}  // namespace quellory::heron
