// One parsed configuration file: INI sections and keys, case-insensitive.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tracekit {

class ConfigFile {
public:
    // Reads and parses the file at a UTF-16 path; null when it is no regular
    // file or cannot be read.
    static std::unique_ptr<ConfigFile> Load(const char16_t* path);
    // Parses INI text (UTF-8, or UTF-16LE with a BOM).
    static ConfigFile Parse(const std::string& bytes);

    // The value of "Section.Key", or null.
    const std::u16string* Find(std::string_view dotted_key) const;

private:
    // "section\nkey" in lower case -> value.
    std::unordered_map<std::string, std::u16string> values_;
};

}  // namespace tracekit
