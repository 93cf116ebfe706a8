// Reading HKEY_LOCAL_MACHINE, never writing it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellory::platform {

class RegistryReader {
public:
    virtual ~RegistryReader() = default;
    // Key paths are relative to HKEY_LOCAL_MACHINE, separated by '\', and
    // compared without regard to letter case.
    // Names of the key's direct subkeys; nullopt when it does not open.
    virtual std::optional<std::vector<std::string>> SubKeyNames(std::string_view keyPath) const = 0;
    // The named string value; nullopt when the key or the value is missing,
    // the value has another type or is larger than a reader accepts.
    virtual std::optional<std::string> StringValue(std::string_view keyPath, std::string_view valueName) const = 0;
};

// HKEY_LOCAL_MACHINE as this system keeps it.
std::unique_ptr<RegistryReader> OpenLocalMachine();

}  // namespace quellory::platform
