// Starting a program as a separate process and waiting for it to end.
#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace quellory::platform {

// Starts the regular file at `path` with no arguments besides its own name,
// no shell, and this process's environment and current directory. Returns
// nullopt (errno set) when `path` is not a regular file or cannot be run.
std::optional<pid_t> StartProcess(const std::string& path);

// Blocks until the process ends; returns its exit code, 128 + the signal
// that ended it, or -1 when it cannot be waited for.
int WaitForProcess(pid_t pid);

}  // namespace quellory::platform
