#include "json_writer.h"

#include <charconv>
#include <cmath>

#include "utf16.h"

namespace quellory::convhost {

std::string JsonString(std::string_view text) {
    // Through UTF-16 and back: every malformed byte becomes U+FFFD.
    const std::string valid = Utf16ToUtf8(Utf8ToUtf16(text));
    std::string out;
    out.reserve(valid.size() + 2);
    out += '"';
    for (char c : valid) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "null";
}

JsonObject& JsonObject::Key(std::string_view key) {
    if (text_.size() > 1) text_ += ',';
    text_ += JsonString(key);
    text_ += ':';
    return *this;
}

JsonObject& JsonObject::String(std::string_view key, std::string_view value) {
    Key(key).text_ += JsonString(value);
    return *this;
}

JsonObject& JsonObject::StringOrNull(std::string_view key, const std::optional<std::string>& value) {
    return value ? String(key, *value) : Null(key);
}

JsonObject& JsonObject::Integer(std::string_view key, int64_t value) {
    Key(key).text_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Number(std::string_view key, std::optional<double> value) {
    Key(key).text_ += value ? JsonNumber(*value) : "null";
    return *this;
}

JsonObject& JsonObject::Boolean(std::string_view key, std::optional<bool> value) {
    Key(key).text_ += value ? (*value ? "true" : "false") : "null";
    return *this;
}

JsonObject& JsonObject::Null(std::string_view key) {
    Key(key).text_ += "null";
    return *this;
}

JsonObject& JsonObject::Raw(std::string_view key, std::string_view json) {
    Key(key).text_ += json;
    return *this;
}

JsonArray& JsonArray::Raw(std::string_view json) {
    if (text_.size() > 1) text_ += ',';
    text_ += json;
    return *this;
}

}  // namespace quellory::convhost
