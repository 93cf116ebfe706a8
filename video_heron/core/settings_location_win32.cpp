#include <cwchar>
#include <cstdlib>

#include "settings.h"

namespace quellory::heron {

// The roaming application data folder, as %APPDATA% names it.
std::filesystem::path SettingsPath() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (!appData || !appData[0]) return {};
    return std::filesystem::path(appData) / L"Quellory" / L"VideoHeron.ini";
}

}  // namespace quellory::heron
