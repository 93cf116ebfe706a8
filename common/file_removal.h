// Deleting the file an output is about to replace.
#pragma once

#include <string>

namespace quellory {

// Deletes what the UTF-8 path names when it is a regular file (on Linux a
// symbolic link too: the link goes, not its target), never a device, pipe,
// socket or folder. The result is not reported: a later create tells.
void DeleteOldFile(const std::string& path);

}  // namespace quellory
