// Video Heron's window on Windows: the core's queue and options shown with
// the system's common controls (comctl32 6), sized from the window's DPI.
#pragma once

#include <windows.h>

#include <filesystem>

#include "job_runner.h"
#include "launch_arguments.h"

namespace quellory::heron {

// Creates the window, runs its message loop and returns the exit code.
// `settingsFile` may be empty (nothing is remembered then).
int RunHeronWindow(HINSTANCE instance, JobRunner& runner, const std::filesystem::path& settingsFile,
                   const LaunchArguments& launch, int show);

}  // namespace quellory::heron
