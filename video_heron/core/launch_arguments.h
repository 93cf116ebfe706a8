// The window's own command line:
//   quellory-video-heron [--to EXT] [-o DIR] [FILE...]
// --to and -o preselect the output kind and folder; the files join the
// queue. Toolkits pass their own options (-platform ...) on untouched.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "conversion_options.h"

namespace quellory::heron {

struct LaunchArguments {
    std::optional<OutputKind> kind;
    std::optional<std::filesystem::path> outputDir;
    std::vector<std::filesystem::path> files;
    bool help = false;
    std::string error;  // a usage error; the rest is then empty
};

// `args` are argv[1..] as UTF-8. "--to=EXT", "-oDIR" and "--" are taken too.
LaunchArguments ParseLaunchArguments(const std::vector<std::string>& args);

// The usage text for --help and errors, ending in a newline.
std::string LaunchUsage();

}  // namespace quellory::heron
