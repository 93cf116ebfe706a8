// A program started as a child process, with UTF-8 arguments, whose
// standard error and progress reports come back through pipes, and which
// never outlives the process that started it.
//
// Linux: the child runs in a process group of its own, so that a terminal's
// Ctrl-C reaches it once, from its parent, and not a second time from the
// terminal; PR_SET_PDEATHSIG kills it should the thread that started it
// end. Start children from a thread that outlives them (the main thread).
//
// Windows: the child shares the parent's console, if the parent has one,
// so the console's Ctrl-C, Ctrl-Break and close reach it once, by
// themselves, and the parent passes nothing on; a parent without a console
// (a window) gives each child a hidden console of its own. Interrupt()
// closes the pipe that is the child's standard input (parent_interrupt.h
// is the child's side of it): CTRL_C_EVENT reaches every process on a
// console, and one aimed at a process group needs that group to start with
// Ctrl-C ignored (and Wine does not deliver it). Every child is in one job object with
// JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE, so a parent that is killed leaves no
// child running. Only the child's own pipe ends and the null device are
// inherited (PROC_THREAD_ATTRIBUTE_HANDLE_LIST).
//
// The progress channel: the child is told its number by one argument put
// before the others, `progressOption`=NUMBER. On Linux the number is the
// descriptor (always 3); on Windows it is the value of an inherited pipe
// handle, which the child writes with WriteFile (progress_channel.h holds
// both sides of it).
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "progress_channel.h"

namespace quellory {

// A child that could not be started.
class ChildProcessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ChildProcess {
public:
    // What becomes of the child's standard output: the null device, or a
    // pipe read into Output() (a program that reports on it, such as
    // `convhost --probe`).
    enum class StandardOutput { Discarded, Captured };

    // Starts `program` with `args` after its name; when `progressOption` is
    // not empty, "<progressOption>=<channel>" comes first. Standard input
    // is the null device on Linux. Throws ChildProcessError.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::string& progressOption = "", StandardOutput output = StandardOutput::Discarded);
    // A child still running is killed and waited for.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits up to `milliseconds` (0: not at all, as from a window's timer)
    // for any of the children to write or end, and takes in what they
    // wrote. On Linux a signal ends the wait early.
    static void Poll(const std::vector<ChildProcess*>& children, int milliseconds);

    bool Running() const { return running_; }
    // The system's id of the process.
    unsigned long Id() const;
    // Its exit status once it has ended; on Linux 128 + the signal that
    // ended it, as a shell says.
    int ExitCode() const { return exitCode_; }
    // Its standard error so far.
    const std::string& Errors() const { return errors_; }
    // Its standard output so far, when Captured.
    const std::string& Output() const { return output_; }
    // From its progress channel, as ProgressReader reads it.
    double Fraction() const { return progress_.Fraction(); }

    // The Ctrl-C of a terminal or console, to this child alone: SIGINT on
    // Linux; on Windows its standard input's end (see above).
    void Interrupt();
    // Ends it: SIGTERM on Linux, which a child may catch to finish its file;
    // on Windows, which has no such request, TerminateProcess with status
    // 143, as a shell reports SIGTERM.
    void Terminate();

    // Whether a console's Ctrl-C reaches the children by itself (Windows),
    // so that passing it on would stop them twice.
    static bool ChildrenShareInterruptions();

private:
    struct Handles;
    void Take();

    std::unique_ptr<Handles> handles_;
    bool running_ = true;
    int exitCode_ = -1;
    std::string errors_;
    std::string output_;
    ProgressReader progress_;
};

}  // namespace quellory
