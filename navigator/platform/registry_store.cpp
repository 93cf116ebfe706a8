#include "registry_store.h"

#include "text_file.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace quellory::platform {
namespace {

constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";

std::string Fold(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toCaseFolded()
        .toStdString();
}

std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string JoinFolded(const std::vector<std::string>& parts, std::size_t count) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) joined += '\\';
        joined += Fold(parts[i]);
    }
    return joined;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Reads a quoted string at the start of `text`, undoing the \\ and \"
// escapes; leaves `text` after the closing quote.
std::optional<std::string> TakeQuoted(std::string_view& text) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            text.remove_prefix(i + 1);
            return out;
        }
        if (c == '\\') {
            if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return std::nullopt;
            out += text[++i];
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::string cleaned;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\\') cleaned += c;
    }
    if (cleaned.empty()) return bytes;
    std::size_t start = 0;
    while (start <= cleaned.size()) {
        const std::size_t end = std::min(cleaned.find(',', start), cleaned.size());
        const std::string part = cleaned.substr(start, end - start);
        if (part.size() != 2 || !std::isxdigit(static_cast<unsigned char>(part[0])) ||
            !std::isxdigit(static_cast<unsigned char>(part[1]))) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::strtoul(part.c_str(), nullptr, 16)));
        start = end + 1;
    }
    return bytes;
}

// The value data after '=': nullopt when malformed; a value of type Other
// with `deleted` set for "-".
std::optional<RegistryValue> ParseData(std::string_view data, bool& deleted) {
    deleted = false;
    RegistryValue value;
    if (data == "-") {
        deleted = true;
        return value;
    }
    if (data.starts_with('"')) {
        auto text = TakeQuoted(data);
        if (!text || !Trim(data).empty()) return std::nullopt;
        value.type = RegistryValue::Type::String;
        value.text = std::move(*text);
        return value;
    }
    const std::string lower = Fold(data);
    if (lower.starts_with("dword:")) {
        const std::string digits = lower.substr(6);
        if (digits.empty() || digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            return std::nullopt;
        }
        value.type = RegistryValue::Type::Dword;
        value.dword = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
        return value;
    }
    std::size_t colon = lower.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string kind = lower.substr(0, colon);
    const bool plain = kind == "hex";
    const bool typed = kind.starts_with("hex(") && kind.ends_with(")") && kind.size() > 5;
    if (!plain && !typed) return std::nullopt;
    auto bytes = ParseHexBytes(data.substr(colon + 1));
    if (!bytes) return std::nullopt;
    value.type = plain ? RegistryValue::Type::Binary : RegistryValue::Type::Other;
    value.bytes = std::move(*bytes);
    return value;
}

}  // namespace

std::filesystem::path RegistryStore::Folder() {
    const char* folder = std::getenv("QUELLORY_REGISTRY_DIR");
    return folder != nullptr && folder[0] != '\0' ? std::filesystem::path(folder)
                                                  : std::filesystem::path(kDefaultFolder);
}

RegistryStore RegistryStore::LoadFolder(const std::filesystem::path& folder) {
    RegistryStore store;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".reg" && entry.is_regular_file(error)) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        if (auto text = ReadTextFile(file)) store.MergeDecoded(*text);
    }
    return store;
}

bool RegistryStore::Merge(std::string_view fileBytes) {
    return MergeDecoded(DecodeTextBytes(fileBytes));
}

bool RegistryStore::MergeDecoded(std::string_view text) {
    RegistryStore merged = *this;
    if (!merged.MergeText(text)) return false;
    *this = std::move(merged);
    return true;
}

bool RegistryStore::MergeText(std::string_view text) {
    std::vector<std::string> lines;
    {
        std::istringstream in{std::string(text)};
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
    }

    std::size_t i = 0;
    while (i < lines.size() && Trim(lines[i]).empty()) ++i;
    if (i == lines.size()) return false;
    const std::string_view header = Trim(lines[i]);
    if (header != "Windows Registry Editor Version 5.00" && header != "REGEDIT4") return false;

    Key* current = nullptr;
    bool inForeignRoot = false;
    for (++i; i < lines.size(); ++i) {
        std::string joined(Trim(lines[i]));
        // Binary data may continue over lines that end in a backslash.
        while (!joined.empty() && joined.back() == '\\' && joined.find('=') != std::string::npos &&
               joined.find('"', joined.find('=')) == std::string::npos && i + 1 < lines.size()) {
            joined.pop_back();
            joined += Trim(lines[++i]);
        }
        const std::string_view line = joined;
        if (line.empty() || line.front() == ';') continue;

        if (line.front() == '[') {
            if (line.back() != ']') return false;
            std::string_view path = line.substr(1, line.size() - 2);
            const bool remove = path.starts_with('-');
            if (remove) path.remove_prefix(1);
            std::vector<std::string> parts = SplitPath(path);
            if (parts.empty()) return false;
            inForeignRoot = Fold(parts.front()) != Fold(kLocalMachine);
            current = nullptr;
            if (inForeignRoot) continue;
            parts.erase(parts.begin());
            if (remove) {
                if (!parts.empty()) Delete(parts);
            } else {
                current = &Create(parts);
            }
            continue;
        }

        std::string_view rest = line;
        std::string name;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            auto quoted = TakeQuoted(rest);
            if (!quoted) return false;
            name = std::move(*quoted);
        }
        rest = Trim(rest);
        if (rest.empty() || rest.front() != '=') return false;
        bool deleted = false;
        auto value = ParseData(Trim(rest.substr(1)), deleted);
        if (!value) return false;
        if (inForeignRoot) continue;
        if (current == nullptr) return false;  // a value before any key
        if (deleted) {
            current->values.erase(Fold(name));
        } else {
            current->values[Fold(name)] = std::move(*value);
        }
    }
    return true;
}

RegistryStore::Key& RegistryStore::Create(const std::vector<std::string>& parts) {
    Key* parent = &keys_[""];
    for (std::size_t depth = 1; depth <= parts.size(); ++depth) {
        const std::string folded = Fold(parts[depth - 1]);
        parent->subkeys.try_emplace(folded, parts[depth - 1]);
        parent = &keys_[JoinFolded(parts, depth)];
    }
    return *parent;
}

void RegistryStore::Delete(const std::vector<std::string>& parts) {
    const std::string path = JoinFolded(parts, parts.size());
    const std::string below = path + '\\';
    for (auto it = keys_.begin(); it != keys_.end();) {
        if (it->first == path || it->first.starts_with(below)) {
            it = keys_.erase(it);
        } else {
            ++it;
        }
    }
    const auto parent = keys_.find(JoinFolded(parts, parts.size() - 1));
    if (parent != keys_.end()) parent->second.subkeys.erase(Fold(parts.back()));
}

const RegistryStore::Key* RegistryStore::Find(std::string_view keyPath) const {
    const std::vector<std::string> parts = SplitPath(keyPath);
    const auto it = keys_.find(JoinFolded(parts, parts.size()));
    return it == keys_.end() ? nullptr : &it->second;
}

bool RegistryStore::KeyExists(std::string_view keyPath) const {
    return keyPath.empty() || Find(keyPath) != nullptr;
}

std::optional<std::vector<std::string>> RegistryStore::SubKeyNames(std::string_view keyPath) const {
    const Key* key = Find(keyPath);
    if (key == nullptr) {
        if (!keyPath.empty()) return std::nullopt;
        return std::vector<std::string>{};
    }
    std::vector<std::string> names;
    for (const auto& [folded, name] : key->subkeys) names.push_back(name);
    return names;
}

const RegistryValue* RegistryStore::Value(std::string_view keyPath, std::string_view valueName) const {
    const Key* key = Find(keyPath);
    if (key == nullptr) return nullptr;
    const auto it = key->values.find(Fold(valueName));
    return it == key->values.end() ? nullptr : &it->second;
}

}  // namespace quellory::platform
