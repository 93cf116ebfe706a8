#include "registry_store.h"

#include "text_file.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <exception>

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

// 0-15 for an ASCII hexadecimal digit, else -1 (whatever the locale).
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "01,02,ff": two hexadecimal digits per byte, separated by commas; blanks
// and line-continuation backslashes between them do not count.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    int digits[2];
    int count = 0;
    bool any = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\\') continue;
        any = true;
        if (c == ',') {
            if (count != 2) return std::nullopt;
            bytes.push_back(static_cast<std::uint8_t>(digits[0] << 4 | digits[1]));
            count = 0;
            continue;
        }
        const int digit = HexDigitValue(c);
        if (digit < 0 || count == 2) return std::nullopt;
        digits[count++] = digit;
    }
    if (!any) return bytes;
    if (count != 2) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(digits[0] << 4 | digits[1]));
    return bytes;
}

bool IsHexDigits(std::string_view text, std::size_t maxDigits) {
    return !text.empty() && text.size() <= maxDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

// True when `text` starts with the ASCII word `prefix`, in any letter case.
bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

// The value data after '=': nullopt when malformed; a value of type Other
// with `deleted` set for "-". The type words are ASCII, so they are matched
// on the data itself: a case-folded copy may differ in length once it holds
// other letters, and its offsets would not fit the data.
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
    if (StartsWithAsciiNoCase(data, "dword:")) {
        const std::string digits(data.substr(6));
        if (!IsHexDigits(digits, 8)) return std::nullopt;
        value.type = RegistryValue::Type::Dword;
        value.dword = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
        return value;
    }
    const std::size_t colon = data.find(':');
    if (colon == std::string_view::npos || !StartsWithAsciiNoCase(data, "hex")) return std::nullopt;
    // "hex:" or "hex(N):" with N the value type as a 32-bit hexadecimal number.
    const std::string_view kind = data.substr(3, colon - 3);
    const bool plain = kind.empty();
    const bool typed = kind.size() > 2 && kind.front() == '(' && kind.back() == ')' &&
                       IsHexDigits(kind.substr(1, kind.size() - 2), 8);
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
    std::vector<std::filesystem::path> files;
    std::error_code error;
    try {
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code entryError;  // a broken link is passed over, not the end of the folder
            if (it->path().extension() == ".reg" && it->is_regular_file(entryError)) files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
    } catch (const std::exception&) {
        return store;
    }
    // Each file stands alone: one that is too large, unreadable or malformed
    // is skipped and the others are kept.
    for (const auto& file : files) {
        try {
            const auto size = std::filesystem::file_size(file, error);
            if (error || size > kMaxFileBytes) continue;
            if (auto text = ReadTextFile(file, kMaxFileBytes)) store.MergeDecoded(*text);
        } catch (const std::exception&) {
        }
    }
    return store;
}

bool RegistryStore::Merge(std::string_view fileBytes) {
    if (fileBytes.size() > kMaxFileBytes) return false;
    return MergeDecoded(DecodeTextBytes(fileBytes));
}

bool RegistryStore::MergeDecoded(std::string_view text) {
    RegistryStore merged = *this;
    if (!merged.MergeText(text)) return false;
    *this = std::move(merged);
    return true;
}

namespace {

// The lines of a text, split at '\n', without copying.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text), done_(text.empty()) {}
    bool Next(std::string_view& line) {
        if (done_) return false;
        const std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        if (end == std::string_view::npos || end + 1 == rest_.size()) {
            done_ = true;
        } else {
            rest_.remove_prefix(end + 1);
        }
        return true;
    }

private:
    std::string_view rest_;
    bool done_;
};

}  // namespace

bool RegistryStore::MergeText(std::string_view text) {
    Lines lines(text);
    std::string_view raw;
    std::string_view header;
    while (lines.Next(raw) && (header = Trim(raw)).empty()) {
    }
    if (header != "Windows Registry Editor Version 5.00" && header != "REGEDIT4") return false;

    Key* current = nullptr;
    bool inForeignRoot = false;
    std::string continued;
    while (lines.Next(raw)) {
        const std::string_view line = Trim(raw);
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
        std::string_view data = Trim(rest.substr(1));
        // Binary data may continue over lines that end in a backslash; each
        // piece is appended once, so a long value costs its length.
        if (!data.starts_with('"') && data.ends_with('\\')) {
            continued.assign(data.substr(0, data.size() - 1));
            std::string_view next;
            bool more = true;
            while (more && lines.Next(next)) {
                next = Trim(next);
                more = next.ends_with('\\');
                continued.append(more ? next.substr(0, next.size() - 1) : next);
                if (continued.size() > kMaxValueBytes) return false;
            }
            data = continued;
        }
        if (data.size() > kMaxValueBytes) return false;
        bool deleted = false;
        auto value = ParseData(data, deleted);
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
    std::string path;
    for (const std::string& part : parts) {
        const std::string folded = Fold(part);
        parent->subkeys.try_emplace(folded, part);
        if (!path.empty()) path += '\\';
        path += folded;
        parent = &keys_[path];
    }
    return *parent;
}

void RegistryStore::Delete(const std::vector<std::string>& parts) {
    const std::string path = JoinFolded(parts, parts.size());
    keys_.erase(path);
    // The keys below it sort together right after "path\".
    const std::string below = path + '\\';
    auto it = keys_.lower_bound(below);
    while (it != keys_.end() && it->first.starts_with(below)) it = keys_.erase(it);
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

std::optional<std::string> RegistryStore::StringValue(std::string_view keyPath, std::string_view valueName) const {
    const RegistryValue* value = Value(keyPath, valueName);
    if (value == nullptr || value->type != RegistryValue::Type::String) return std::nullopt;
    return value->text;
}

std::unique_ptr<RegistryReader> OpenLocalMachine() {
    return std::make_unique<RegistryStore>(RegistryStore::LoadLocalMachine());
}

}  // namespace quellory::platform
