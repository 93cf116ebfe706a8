// A JSON object written on one line (RFC 8259), for output that scripts
// and the converter window read. Strings are any bytes: what is not valid
// UTF-8 becomes U+FFFD, control characters are escaped as \uXXXX.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quellory::convhost {

// The text as a quoted JSON string.
std::string JsonString(std::string_view text);

// The number in its shortest form that reads back the same; null when it
// is not finite (JSON has no NaN or infinity).
std::string JsonNumber(double value);

class JsonObject {
public:
    JsonObject& String(std::string_view key, std::string_view value);
    // null when empty.
    JsonObject& StringOrNull(std::string_view key, const std::optional<std::string>& value);
    JsonObject& Integer(std::string_view key, int64_t value);
    JsonObject& Number(std::string_view key, std::optional<double> value);
    JsonObject& Boolean(std::string_view key, std::optional<bool> value);
    JsonObject& Null(std::string_view key);
    // A value already written as JSON: an object or an array.
    JsonObject& Raw(std::string_view key, std::string_view json);

    // "{...}", on one line.
    std::string Text() const { return text_ + "}"; }

private:
    JsonObject& Key(std::string_view key);
    std::string text_ = "{";
};

// Appends values written as JSON to one array.
class JsonArray {
public:
    JsonArray& Raw(std::string_view json);
    std::string Text() const { return text_ + "]"; }

private:
    std::string text_ = "[";
};

}  // namespace quellory::convhost
