#include <windows.h>

#include <algorithm>

#include "errors.h"
#include "input_patterns.h"
#include "utf16.h"

namespace fs = std::filesystem;

namespace quellory::convhost {
namespace {

// The file system's own rule for case, which knows every script.
bool SameLetter(wchar_t a, wchar_t b) { return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL; }

// The pattern's own rules on a whole name, without case: the system also
// matches the short 8.3 names, so that "*.htm" would find "page.html". One
// star at a time is backtracked to, so no pattern takes more than
// pattern × name steps.
bool Matches(const std::wstring& pattern, const std::wstring& name) {
    std::size_t p = 0, n = 0, star = std::wstring::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || SameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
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
            if (Matches(namePattern, found.cFileName)) names.emplace_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    if (names.empty()) throw UsageError("'" + PathToUtf8(pattern) + "' matches no file");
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
