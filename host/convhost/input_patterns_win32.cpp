#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "errors.h"
#include "input_patterns.h"
#include "utf16.h"

namespace fs = std::filesystem;

namespace quellory::convhost {
namespace {

wchar_t Folded(wchar_t c) { return wchar_t(std::towupper(wint_t(c))); }

// The pattern's own rules on a whole name, without case: the system also
// matches the short 8.3 names, so that "*.htm" would find "page.html".
bool Matches(const wchar_t* pattern, const wchar_t* name) {
    if (*pattern == L'\0') return *name == L'\0';
    if (*pattern == L'*') return Matches(pattern + 1, name) || (*name != L'\0' && Matches(pattern, name + 1));
    if (*name == L'\0') return false;
    if (*pattern != L'?' && Folded(*pattern) != Folded(*name)) return false;
    return Matches(pattern + 1, name + 1);
}

std::string Utf8(const std::wstring& wide) {
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

bool IsPattern(const fs::path& input) {
    std::wstring name = input.filename().wstring();
    if (name.find_first_of(L"*?") == std::wstring::npos) return false;
    // A file by that very name (made on another system) is that file.
    return GetFileAttributesW(input.wstring().c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::vector<fs::path> Expand(const fs::path& pattern) {
    const std::wstring namePattern = pattern.filename().wstring();
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.wstring().c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (Matches(namePattern.c_str(), found.cFileName)) names.emplace_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    if (names.empty()) throw UsageError("'" + Utf8(pattern.wstring()) + "' matches no file");
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        int order = CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE);
        return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
    });
    std::vector<fs::path> files;
    for (const std::wstring& name : names) files.push_back(pattern.parent_path() / name);
    return files;
}

}  // namespace

std::vector<fs::path> ExpandInputPatterns(const std::vector<fs::path>& inputs) {
    std::vector<fs::path> expanded;
    for (const fs::path& input : inputs) {
        if (!IsPattern(input)) {
            expanded.push_back(input);
            continue;
        }
        for (fs::path& file : Expand(input)) expanded.push_back(std::move(file));
    }
    return expanded;
}

}  // namespace quellory::convhost
