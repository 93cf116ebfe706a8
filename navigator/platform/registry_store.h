// A read-only registry: HKEY_LOCAL_MACHINE as the keys and values of the
// registry export files (".reg") in one drop-in folder. Installed products
// describe themselves by dropping a file there; the launcher only reads.
#pragma once

#include "registry.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellory::platform {

struct RegistryValue {
    enum class Type {
        String,  // "name"="text"
        Dword,   // "name"=dword:0000002a
        Binary,  // "name"=hex:01,02
        Other,   // "name"=hex(n):..., any other typed binary form
    };
    Type type = Type::String;
    std::string text;            // String: the text, unescaped
    std::uint32_t dword = 0;     // Dword
    std::vector<std::uint8_t> bytes;  // Binary and Other
};

class RegistryStore : public RegistryReader {
public:
    // Default folder of the drop-in files.
    static constexpr const char* kDefaultFolder = "/etc/quellory/registry.d";
    // Limits far above any product's export (a real value stays below 1 MB,
    // about 3.3 MB as exported text): a larger file is skipped like a
    // malformed one, and so is a file holding a larger value.
    static constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;
    static constexpr std::size_t kMaxValueBytes = std::size_t(16) << 20;  // the data as text

    // The folder named by QUELLORY_REGISTRY_DIR, else kDefaultFolder.
    static std::filesystem::path Folder();
    // Loads every "*.reg" file of the folder in name order, later files
    // adding to and overriding earlier ones. A file that is not a well-formed
    // export, or is larger than kMaxFileBytes, is skipped whole and the
    // others are kept; a missing folder gives an empty registry. Never throws.
    static RegistryStore LoadFolder(const std::filesystem::path& folder);
    static RegistryStore LoadLocalMachine() { return LoadFolder(Folder()); }

    // Applies one export file's text (UTF-8, UTF-16LE with BOM, or UTF-8 with
    // BOM). Returns false and changes nothing when the text is malformed or
    // larger than kMaxFileBytes.
    bool Merge(std::string_view fileBytes);

    // Key paths are relative to HKEY_LOCAL_MACHINE, separated by '\', and
    // compared without regard to letter case.
    bool KeyExists(std::string_view keyPath) const;
    // The named value of the key ("" names the default value), or null.
    const RegistryValue* Value(std::string_view keyPath, std::string_view valueName) const;

    // Names of the key's direct subkeys as first written; nullopt when the
    // key does not exist.
    std::optional<std::vector<std::string>> SubKeyNames(std::string_view keyPath) const override;
    std::optional<std::string> StringValue(std::string_view keyPath, std::string_view valueName) const override;

private:
    struct Key {
        std::map<std::string, std::string> subkeys;  // folded name -> name as written
        std::map<std::string, RegistryValue> values;  // folded name -> value
    };

    const Key* Find(std::string_view keyPath) const;
    Key& Create(const std::vector<std::string>& components);
    void Delete(const std::vector<std::string>& components);
    bool MergeDecoded(std::string_view text);  // all or nothing
    bool MergeText(std::string_view text);     // may stop half way

    std::map<std::string, Key> keys_;  // folded full path below the root -> key
};

}  // namespace quellory::platform
