#include <cstdlib>

#include "settings.h"
#include "utf16.h"

namespace quellory::heron {

// The XDG base directory rule: $XDG_CONFIG_HOME when it is absolute, else
// ~/.config.
std::filesystem::path SettingsPath() {
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = PathFromUtf8(config);
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = PathFromUtf8(home) / ".config";
    } else {
        return {};
    }
    return base / "quellory" / "video-heron.conf";
}

}  // namespace quellory::heron
