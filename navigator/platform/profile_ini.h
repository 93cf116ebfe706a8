// Reading INI files by the Windows profile-string rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quellory::platform {

// The value of `key` in `[section]` of the INI file at `path` (UTF-8):
// - sections and keys match without regard to letter case; the first
//   matching section and, in it, the first matching key win;
// - blanks around names and values are trimmed, and one pair of matching
//   single or double quotes around a value is removed;
// - lines that start with ';' are comments;
// - a missing file, section or key gives `defaultValue`;
// - the result holds at most `bufferSize` - 1 characters (Unicode code
//   points, never a cut sequence), as a buffer of that size would.
// The file may be UTF-8 (with or without BOM) or UTF-16LE with BOM.
std::string GetPrivateProfileString(const std::string& path, std::string_view section,
                                    std::string_view key, std::string_view defaultValue,
                                    std::size_t bufferSize);

}  // namespace quellory::platform
