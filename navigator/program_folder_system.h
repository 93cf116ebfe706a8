// What finding the program folder asks of the system: one declaration, a
// body per system.
#pragma once

#include <string>

namespace quellory::navigator::system {

// The folder of the running executable, ending in a separator.
std::string ExecutableFolder();

// Adds the system's separator unless `folder` already ends in one.
void EndWithSeparator(std::string& folder);

}  // namespace quellory::navigator::system
