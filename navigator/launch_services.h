// How a product is started and how the launcher learns that it ended. The
// launcher goes through these two calls so that tests can stand in for real
// processes.
#pragma once

#include "platform/process.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quellory::navigator {

struct ProductLaunchServices {
    std::function<std::optional<platform::ProcessHandle>(const std::string& path)> Start;
    // Calls the handler once the process has ended, the launcher's windows
    // painting meanwhile; the watch ends when the returned object goes.
    std::function<std::unique_ptr<platform::ProcessWatch>(platform::ProcessHandle, std::function<void(int exitCode)>)>
        Watch;
};

// The services in use; by default the platform's process start and watch.
ProductLaunchServices& ProductLauncher();

}  // namespace quellory::navigator
