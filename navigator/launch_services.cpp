#include "launch_services.h"

#include "platform/process.h"

namespace quellory::navigator {

ProductLaunchServices& ProductLauncher() {
    static ProductLaunchServices services{platform::StartProcess, platform::WatchProcess};
    return services;
}

}  // namespace quellory::navigator
