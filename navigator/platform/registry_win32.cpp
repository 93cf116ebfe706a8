#include "registry.h"

#include "win32_text.h"

#include <windows.h>

namespace quellory::platform {
namespace {

// Far above any product's path; a larger value is taken for none.
constexpr DWORD kMaxValueBytes = 64 * 1024;

class OpenKey {
public:
    explicit OpenKey(std::string_view keyPath) {
        // Read only, and the 32-bit view, where a 32-bit installer writes.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, Utf8ToAnsi(keyPath).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key_) !=
            ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~OpenKey() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

class LocalMachine : public RegistryReader {
public:
    std::optional<std::vector<std::string>> SubKeyNames(std::string_view keyPath) const override {
        const OpenKey key(keyPath);
        if (key.get() == nullptr) return std::nullopt;
        std::vector<std::string> names;
        for (DWORD index = 0;; ++index) {
            char name[256];  // a key name holds at most 255 characters
            DWORD length = sizeof(name);
            const LONG rc = RegEnumKeyExA(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            if (rc != ERROR_SUCCESS) continue;
            names.push_back(AnsiToUtf8(std::string_view(name, length)));
        }
        return names;
    }

    std::optional<std::string> StringValue(std::string_view keyPath, std::string_view valueName) const override {
        const OpenKey key(keyPath);
        if (key.get() == nullptr) return std::nullopt;
        const std::string name = Utf8ToAnsi(valueName);
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        if (type != REG_SZ || size > kMaxValueBytes) return std::nullopt;
        std::string value(size, '\0');
        // The value may change in between: then it no longer fits, and is
        // taken for none.
        if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ) {
            return std::nullopt;
        }
        // Stored with or without its terminating zero; text stops at the first.
        value.resize(std::min<std::size_t>(size, value.size()));
        if (const std::size_t end = value.find('\0'); end != std::string::npos) value.resize(end);
        return AnsiToUtf8(value);
    }
};

}  // namespace

std::unique_ptr<RegistryReader> OpenLocalMachine() {
    return std::make_unique<LocalMachine>();
}

}  // namespace quellory::platform
