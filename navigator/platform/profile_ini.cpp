#include "profile_ini.h"

#include "text_file.h"

#include <QString>

#include <sstream>

namespace quellory::platform {
namespace {

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// At most `limit` code points of UTF-8 text.
std::string CutToCodePoints(std::string_view text, std::size_t limit) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (count == limit) break;
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++count;
    }
    return std::string(text.substr(0, i));
}

std::string FindValue(const std::string& text, std::string_view section, std::string_view key,
                      std::string_view defaultValue) {
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    bool sectionSeen = false;
    while (std::getline(in, line)) {
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == ';') continue;
        if (trimmed.front() == '[') {
            const std::size_t close = trimmed.find(']');
            if (close == std::string_view::npos) continue;
            // Only the first section of a name counts; a later one of the
            // same name is not read.
            if (inSection) return std::string(defaultValue);
            inSection = !sectionSeen && SameName(Trim(trimmed.substr(1, close - 1)), section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = trimmed.find('=');
        if (equals == std::string_view::npos) continue;
        if (SameName(Trim(trimmed.substr(0, equals)), key)) {
            return std::string(Unquote(Trim(trimmed.substr(equals + 1))));
        }
    }
    return std::string(defaultValue);
}

}  // namespace

std::string GetPrivateProfileString(const std::string& path, std::string_view section,
                                    std::string_view key, std::string_view defaultValue,
                                    std::size_t bufferSize) {
    if (bufferSize == 0) return {};
    const auto text = ReadTextFile(path);
    const std::string value = text ? FindValue(*text, section, key, defaultValue)
                                   : std::string(defaultValue);
    return CutToCodePoints(value, bufferSize - 1);
}

}  // namespace quellory::platform
