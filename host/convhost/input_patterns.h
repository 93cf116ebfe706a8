// The batch's inputs as the user meant them. A Linux shell has expanded
// any wildcards already; on Windows the program does it itself, since
// cmd.exe passes `clips\*.mp4` on as it stands.
#pragma once

#include <filesystem>
#include <vector>

namespace quellory::convhost {

// Each input that is a pattern (holds * or ?, and names no existing file)
// becomes the files it matches, sorted by name, in its place. Throws
// UsageError naming a pattern that matches no file.
std::vector<std::filesystem::path> ExpandInputPatterns(const std::vector<std::filesystem::path>& inputs);

}  // namespace quellory::convhost
