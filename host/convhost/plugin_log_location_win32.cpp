#include "plugin_log.h"

#include "process_environment.h"
#include "utf16.h"

namespace fs = std::filesystem;

namespace quellory::convhost {

fs::path DefaultPluginLogPath() {
    std::optional<std::string> appData = EnvironmentText("LOCALAPPDATA");
    fs::path folder = appData ? PathFromUtf8(*appData) : fs::path();
    if (!folder.is_absolute()) return {};
    return folder / "Quellory" / "tracekit.log";
}

}  // namespace quellory::convhost
