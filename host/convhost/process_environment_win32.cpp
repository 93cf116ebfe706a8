#include "process_environment.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "utf16.h"
#include "wide_text_win32.h"

namespace quellory::convhost {

const char kPathListSeparator = ';';
const char* const kNullDevice = "NUL";

namespace {

}  // namespace

std::filesystem::path ExecutablePath() {
    // The buffer grows until the whole name fits (long paths pass MAX_PATH).
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0) return {};
        if (length < name.size()) return std::filesystem::path(std::wstring(name.data(), length));
        name.resize(name.size() * 2);
    }
}

std::optional<std::string> EnvironmentText(const char* name) {
    // The C runtime's copy of the environment: the one _wputenv_s changes
    // and the plugins read.
    const wchar_t* value = _wgetenv(Utf8ToWide(name).c_str());
    if (!value) return std::nullopt;
    return Utf16ToUtf8(reinterpret_cast<const char16_t*>(value));
}

void SetEnvironmentText(const char* name, const std::string& value) {
    _wputenv_s(Utf8ToWide(name).c_str(), Utf8ToWide(value).c_str());
}

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

}  // namespace quellory::convhost
