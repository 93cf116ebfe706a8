// The program folder: the folder of the running executable, with a trailing
// '/'. Every file the launcher opens is named relative to it, never to the
// current directory.
#pragma once

#include <string>

namespace quellory::navigator {

const std::string& ProgramFolder();

// Points the program folder elsewhere (tests and benchmarks).
void SetProgramFolder(std::string folder);

}  // namespace quellory::navigator
