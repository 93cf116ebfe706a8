#include "process_environment.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace quellory::convhost {

const char kPathListSeparator = ':';
const char* const kNullDevice = "/dev/null";

std::filesystem::path ExecutablePath() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe;
}

std::optional<std::string> EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

void SetEnvironmentText(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

unsigned long CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

}  // namespace quellory::convhost
