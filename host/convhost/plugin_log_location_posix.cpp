#include "plugin_log.h"

#include "process_environment.h"
#include "utf16.h"

namespace fs = std::filesystem;

namespace quellory::convhost {

fs::path DefaultPluginLogPath() {
    auto absolute = [](const char* name) -> fs::path {
        std::optional<std::string> value = EnvironmentText(name);
        fs::path path = value ? PathFromUtf8(*value) : fs::path();
        return path.is_absolute() ? path : fs::path();
    };
    fs::path state = absolute("XDG_STATE_HOME");
    if (state.empty()) {
        fs::path home = absolute("HOME");
        if (home.empty()) return {};
        state = home / ".local" / "state";
    }
    return state / "quellory" / "tracekit.log";
}

}  // namespace quellory::convhost
