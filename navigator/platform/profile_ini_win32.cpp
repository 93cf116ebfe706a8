#include "profile_ini.h"

#include "win32_text.h"

#include <windows.h>
// The header names the wide or narrow call after ours; ours keeps its name.
#undef GetPrivateProfileString

#include <vector>

namespace quellory::platform {

std::string GetPrivateProfileString(const std::string& path, std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize) {
    if (bufferSize == 0) return {};
    // The full path: a bare file name would be looked for in the Windows
    // folder.
    if (ThroughAnsi(path) != Utf8ToWide(path)) {
        // A folder the ANSI code page cannot spell is read by its UTF-16 name.
        std::vector<wchar_t> buffer(bufferSize, L'\0');
        const DWORD length = ::GetPrivateProfileStringW(
            Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), Utf8ToWide(defaultValue).c_str(), buffer.data(),
            static_cast<DWORD>(bufferSize), Utf8ToWide(path).c_str());
        return WideToUtf8(std::wstring_view(buffer.data(), length));
    }
    std::vector<char> buffer(bufferSize, '\0');
    const DWORD length = ::GetPrivateProfileStringA(
        Utf8ToAnsi(section).c_str(), Utf8ToAnsi(key).c_str(), Utf8ToAnsi(defaultValue).c_str(), buffer.data(),
        static_cast<DWORD>(bufferSize), Utf8ToAnsi(path).c_str());
    return AnsiToUtf8(std::string_view(buffer.data(), length));
}

}  // namespace quellory::platform
