// Configuration files: INI text read once at ConfigFileInit, values handed
// out as UTF-16 pointers that live as long as their handle.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "config_file_read.h"
#include "tracekit.h"
#include "tracekit_config.h"
#include "utf16.h"

namespace tracekit {
namespace {

// Files larger than this are not configuration files.
constexpr std::size_t kMaxConfigBytes = std::size_t(16) << 20;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r\n\f\v";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

struct Registry {
    std::mutex lock;
    std::map<ConfigHandle, std::unique_ptr<ConfigFile>> files;
    ConfigHandle next = 1;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // outlives every static destructor
    return *registry;
}

}  // namespace

ConfigFile ConfigFile::Parse(const std::string& bytes) {
    ConfigFile file;
    std::string text = quellory::DecodeTextBytes(bytes);
    std::string section;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            std::size_t close = line.find(']');
            section = Lower(Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)));
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string key = Lower(Trim(line.substr(0, equals)));
        if (key.empty()) continue;
        std::string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The first occurrence of a key wins, as profile readers do.
        file.values_.try_emplace(section + '\n' + key, quellory::Utf8ToUtf16(value));
    }
    return file;
}

const std::u16string* ConfigFile::Find(std::string_view dotted_key) const {
    // "Section.Key": the key is what follows the last dot, so section names
    // may themselves hold dots; a key without a dot lies before any section.
    std::size_t dot = dotted_key.rfind('.');
    std::string section = dot == std::string_view::npos ? "" : Lower(dotted_key.substr(0, dot));
    std::string key = Lower(dot == std::string_view::npos ? dotted_key : dotted_key.substr(dot + 1));
    auto it = values_.find(section + '\n' + key);
    return it == values_.end() ? nullptr : &it->second;
}

std::unique_ptr<ConfigFile> ConfigFile::Load(const char16_t* path) {
    std::string bytes;
    if (!ReadConfigFileBytes(path, kMaxConfigBytes, bytes)) return nullptr;
    return std::make_unique<ConfigFile>(Parse(bytes));
}

}  // namespace tracekit

extern "C" ConfigHandle TRACEKIT_CALL ConfigFileInit(const char16_t* path) {
    try {
        if (!path) return 0;
        auto file = tracekit::ConfigFile::Load(path);
        if (!file) return 0;
        auto& registry = tracekit::TheRegistry();
        std::lock_guard guard(registry.lock);
        ConfigHandle handle = registry.next;
        while (handle == 0 || registry.files.count(handle)) ++handle;
        registry.next = handle + 1;
        registry.files.emplace(handle, std::move(file));
        return handle;
    } catch (...) {
        return 0;
    }
}

extern "C" const char16_t* TRACEKIT_CALL ConfigGetStrPtr(ConfigHandle handle, const char16_t* key) {
    try {
        if (handle == 0 || !key) return nullptr;
        auto& registry = tracekit::TheRegistry();
        std::lock_guard guard(registry.lock);
        auto it = registry.files.find(handle);
        if (it == registry.files.end()) return nullptr;
        const std::u16string* value = it->second->Find(quellory::Utf16ToUtf8(key));
        return value ? value->c_str() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

extern "C" void TRACEKIT_CALL ConfigFileDestroy(ConfigHandle handle) {
    if (handle == 0) return;
    std::unique_ptr<tracekit::ConfigFile> doomed;
    auto& registry = tracekit::TheRegistry();
    std::lock_guard guard(registry.lock);
    auto it = registry.files.find(handle);
    if (it == registry.files.end()) return;
    doomed = std::move(it->second);
    registry.files.erase(it);
}
