// Loading a shared library and finding its exports: dlopen on Linux,
// LoadLibraryW on Windows.
#pragma once

#include <filesystem>
#include <string>

namespace quellory::host {

// The file name suffix of a loadable module: ".so", ".dll".
extern const char* const kModuleSuffix;

// The loaded module, or null with the loader's own message in why.
void* LoadModule(const std::filesystem::path& path, std::string& why);

// The export of that name, or null with the loader's message in why.
void* FindExport(void* module, const char* name, std::string& why);

void UnloadModule(void* module);

}  // namespace quellory::host
