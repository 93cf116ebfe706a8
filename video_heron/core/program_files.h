// Where the window finds what it needs on this system.
#pragma once

#include <filesystem>

namespace quellory::heron {

// The folder of the running program.
std::filesystem::path ProgramFolder();

// `convhost` beside the window's program: the build tree's bin/, the
// installed bin/ or the Windows program folder.
std::filesystem::path ConvhostProgram();

}  // namespace quellory::heron
