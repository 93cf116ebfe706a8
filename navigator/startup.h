// Start-up of the launcher: the name it runs under, from Sys.dat, the
// single-instance rule built on it, and what is settled before any window.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace quellory::navigator {

// "System.FullName" of program folder + "Sys.dat", read through tracekit;
// "" when the file does not exist or the key has no value.
std::string ReadFullName(const std::string& programFolder);

// True when Qt can open a window with the environment and arguments given:
// a display server is named (DISPLAY, WAYLAND_DISPLAY), or the platform
// asked for needs none (offscreen, say).
bool DisplayAvailable(int argc, char** argv);

// The exit code when the command line asks for the help or the version
// (printed to standard output), else nullopt.
std::optional<int> AnswerInformationOptions(int argc, char** argv);

// Brings the launcher forward: restored when minimised, raised, and its
// open prompt above it.
void BringToFront(QWidget& mainWindow);

// The whole program: returns the exit code. A second copy under the same
// full name asks the running one to come forward and returns 0 at once,
// before any window exists.
int RunNavigator(int argc, char** argv);

}  // namespace quellory::navigator
