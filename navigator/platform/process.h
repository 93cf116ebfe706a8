// Starting a program as a separate process and learning when it ends.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

class QObject;

namespace quellory::platform {

// Starts the regular file at `path` with no arguments besides its own name,
// no shell, and this process's environment and current directory. Returns
// nullopt (errno set) when `path` is not a regular file or cannot be run.
std::optional<pid_t> StartProcess(const std::string& path);

// Blocks until the process ends; returns its exit code, 128 + the signal
// that ended it, or -1 when it cannot be waited for.
int WaitForProcess(pid_t pid);

// Calls `onExit` with the exit code (as WaitForProcess gives it) from the
// calling thread's event loop once the child `pid` has ended, without ever
// blocking that loop. The watch belongs to `context`: destroyed first, it
// takes the watch with it and `onExit` is never called.
void WatchProcess(pid_t pid, QObject* context, std::function<void(int exitCode)> onExit);

}  // namespace quellory::platform
