// The names a shared object defines in its dynamic symbol table, read from
// the file itself (32- or 64-bit ELF, either byte order of the host's own).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quellory::plugin_check {

// Sorted; nullopt with a reason in *error when the file is no ELF shared
// object this reader understands.
std::optional<std::vector<std::string>> DefinedDynamicSymbols(const std::filesystem::path& file,
                                                              std::string* error);

}  // namespace quellory::plugin_check
