// The checks every output plugin must pass, whatever its formats: what a
// host relies on when it loads a plugin it has never seen. The checker
// program runs them one by one; the contract tests run them on every
// plugin the build makes.
#pragma once

#include <filesystem>
#include <span>

#include "failures.h"
#include "plugin_library.h"

namespace quellory::plugin_check {

struct CheckContext {
    const host::PluginLibrary& plugin;
    std::filesystem::path scratch;  // an empty folder the check may write into
};

struct ContractCheck {
    const char* name;
    void (*run)(const CheckContext& context, Failures& failures);
};

// In the order they are best read: tables first, a whole conversion last.
std::span<const ContractCheck> ContractChecks();

// The name of the check on the shared object's exports (elf_exports.cpp).
inline constexpr const char* kExportsCheckName = "exports exactly GetEncoders and GetFileFormats";

// Adds a failure unless the file's dynamic symbol table defines exactly the
// two table functions.
void CheckExports(const std::filesystem::path& library, Failures& failures);

}  // namespace quellory::plugin_check
