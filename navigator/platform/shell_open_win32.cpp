#include "shell_open.h"

#include "win32_text.h"

#include <windows.h>
#include <shellapi.h>

#include <cctype>
#include <string>

namespace quellory::platform {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Characters no well-formed address holds as they stand.
bool Allowed(unsigned char c) {
    if (c >= 0x80) return true;  // international text, sent as UTF-16
    if (c <= 0x20 || c == 0x7F) return false;
    return std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) == std::string_view::npos;
}

}  // namespace

bool IsWebAddress(std::string_view address) {
    address = Trimmed(address);
    std::size_t rest;
    if (StartsWithNoCase(address, "http://")) {
        rest = 7;
    } else if (StartsWithNoCase(address, "https://")) {
        rest = 8;
    } else {
        return false;
    }
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (!Allowed(static_cast<unsigned char>(address[i]))) return false;
        if (address[i] == '%' && (i + 2 >= address.size() || !std::isxdigit(static_cast<unsigned char>(address[i + 1])) ||
                                  !std::isxdigit(static_cast<unsigned char>(address[i + 2])))) {
            return false;
        }
    }
    std::string_view authority = address.substr(rest, address.find_first_of("/?#", rest) - rest);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    const std::size_t colon = authority.rfind(':');
    const std::string_view host = authority.substr(0, authority.starts_with('[') ? authority.find(']') + 1 : colon);
    if (colon != std::string_view::npos && !authority.starts_with('[')) {
        for (char c : authority.substr(colon + 1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        }
    }
    return !host.empty();
}

bool OpenWebAddress(std::string_view address) {
    if (!IsWebAddress(address)) return false;
    const std::wstring url = Utf8ToWide(Trimmed(address));
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(GetActiveWindow(), L"open", url.c_str(), L"", L"", SW_SHOW));
    return result > 32;
}

}  // namespace quellory::platform
