// The window's seam to the processes it runs: every conversion, probe and
// preview is one `convhost` run, started and watched through this interface.
// The queue only speaks to it, so its state table is tested with a fake;
// the real body is an adapter over the suite's child-process library.
#pragma once

#include <filesystem>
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
    // The part of its work done by its last report on the progress channel
    // (--progress-fd lines "DONE TOTAL"), from 0 to 1; negative while it has
    // reported nothing or its work has no known length.
    virtual double Fraction() const = 0;
    // Asks it to stop as Ctrl-C does: it closes and names its partial file.
    virtual void Interrupt() = 0;
};

class JobRunner {
public:
    virtual ~JobRunner() = default;

    // Starts `convhost` with `args` after the program name; with
    // `progress`, "--progress-fd=<channel>" comes first, so that the job
    // reports how far it has got. Throws std::runtime_error when the
    // program cannot be started.
    virtual std::unique_ptr<Job> Start(const std::vector<std::string>& args, bool progress = false) = 0;
    // Takes in what every running job wrote and whether it ended, without
    // waiting.
    virtual void Poll() = 0;
    // The `convhost` it runs, as the window's command line names it.
    virtual std::filesystem::path Program() const = 0;
};

}  // namespace quellory::heron
