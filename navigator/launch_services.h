// How a product is started and waited for. The launcher goes through these
// two calls so that tests can stand in for real processes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

namespace quellory::navigator {

struct ProductLaunchServices {
    std::function<std::optional<pid_t>(const std::string& path)> Start;
    std::function<int(pid_t)> Wait;
};

// The services in use; by default the platform's process start and wait.
ProductLaunchServices& ProductLauncher();

}  // namespace quellory::navigator
