// How a product is started and how the launcher learns that it ended. The
// launcher goes through these two calls so that tests can stand in for real
// processes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

class QObject;

namespace quellory::navigator {

struct ProductLaunchServices {
    std::function<std::optional<pid_t>(const std::string& path)> Start;
    // Calls the handler from the event loop once the process has ended;
    // never blocks. The watch ends with the context object.
    std::function<void(pid_t, QObject* context, std::function<void(int exitCode)>)> Watch;
};

// The services in use; by default the platform's process start and watch.
ProductLaunchServices& ProductLauncher();

}  // namespace quellory::navigator
