// Starting a program as a separate process and learning when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quellory::platform {

// A started process: its id on POSIX systems, its handle on Windows.
struct ProcessHandle {
    std::intptr_t value = 0;
};

// Starts the regular file at `path` with no arguments besides its own name,
// no shell, and this process's environment and current directory. Returns
// nullopt when `path` is not a regular file or cannot be run; then
// StartFailureReason() says why.
std::optional<ProcessHandle> StartProcess(const std::string& path);

// Why the last StartProcess of this thread failed, in the system's words.
std::string StartFailureReason();

// Blocks until the process ends and lets go of it; returns its exit code,
// 128 + the signal that ended it, or -1 when it cannot be waited for.
int WaitForProcess(ProcessHandle process);

// A watch on a process; destroyed before the process ends, it ends the
// watch and its handler is never called.
class ProcessWatch {
public:
    virtual ~ProcessWatch() = default;
};

// Calls `onExit` with the exit code (as WaitForProcess gives it) once the
// process has ended, on the calling thread, while its windows go on
// painting. With an event loop that watches processes (Linux) it returns at
// once and the handler runs from the loop; otherwise (Windows) it runs a
// message loop that repaints and drops input until then.
std::unique_ptr<ProcessWatch> WatchProcess(ProcessHandle process, std::function<void(int exitCode)> onExit);

}  // namespace quellory::platform
