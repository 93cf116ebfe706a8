// Start-up of the launcher: the name it runs under, from Sys.dat, and the
// single-instance rule built on it.
#pragma once

#include <string>

namespace quellory::navigator {

// "System.FullName" of program folder + "Sys.dat", read through tracekit;
// "" when the file does not exist or the key has no value.
std::string ReadFullName(const std::string& programFolder);

// The whole program: returns the exit code. A second copy under the same
// full name returns 0 at once, before any window exists.
int RunNavigator(int argc, char** argv);

}  // namespace quellory::navigator
