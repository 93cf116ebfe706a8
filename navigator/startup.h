// Start-up of the launcher: the name it runs under, from Sys.dat, the
// single-instance rule built on it, and what is settled before any window.
#pragma once

#include "framework/application.h"

#include <optional>
#include <string>

namespace quellory::navigator {

class TFrmMain;

// "System.FullName" of program folder + "Sys.dat", read through tracekit;
// "" when the file does not exist or the key has no value.
std::string ReadFullName(const std::string& programFolder);

// True when a window can be opened with the environment and arguments
// given (on Linux: a display server is named, or the Qt platform asked for
// needs none).
using framework::DisplayAvailable;

// The exit code when the command line asks for the help or the version
// (printed to standard output), else nullopt.
std::optional<int> AnswerInformationOptions(int argc, char** argv);

// Brings the launcher forward: restored when minimised, raised, and its
// open prompt above it.
void BringToFront(TFrmMain& mainWindow);

// The whole program: returns the exit code. A second copy under the same
// full name asks the running one to come forward and returns 0 at once,
// before any window exists.
int RunNavigator(int argc, char** argv);

}  // namespace quellory::navigator
