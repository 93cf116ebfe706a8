// What the host asks of its own process: where its program file lies, its
// environment as UTF-8 and its id. On Windows the wide calls are used, so
// that names the ANSI code page cannot hold come through whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quellory::convhost {

// The running program's file; empty when the system does not say.
std::filesystem::path ExecutablePath();

// The variable's value as UTF-8; nothing when it is not set.
std::optional<std::string> EnvironmentText(const char* name);

// Sets the variable (UTF-8) where the plugins' own getenv / _wgetenv sees it.
void SetEnvironmentText(const char* name, const std::string& value);

unsigned long CurrentProcessId();

// What separates the folders of a search path such as QUELLORY_PLUGIN_PATH.
extern const char kPathListSeparator;

// The file that swallows whatever is written to it.
extern const char* const kNullDevice;

}  // namespace quellory::convhost
