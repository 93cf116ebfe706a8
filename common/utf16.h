// Conversion between UTF-16 (the contract's text form) and UTF-8 (the
// Linux form of every 8-bit string, file paths included).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quellory {

// Length of a NUL-terminated UTF-16 string; 0 for null.
std::size_t Utf16Length(const char16_t* text);

// UTF-16 to UTF-8. An unpaired surrogate becomes '?'. Null gives "".
std::string Utf16ToUtf8(std::u16string_view text);
std::string Utf16ToUtf8(const char16_t* text);

// UTF-8 to UTF-16. A malformed byte sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// How many of the first bytes end on a whole character: a multi-byte
// sequence cut at the end is left for the bytes still to come.
std::size_t WholeUtf8Prefix(std::string_view bytes);

// A path from its UTF-8 name. A plain char string would be taken as the
// ANSI code page on Windows; char8_t text is UTF-8 everywhere.
std::filesystem::path PathFromUtf8(std::string_view text);
// The path's name as UTF-8, on Windows too.
std::string PathToUtf8(const std::filesystem::path& path);

// The bytes of a text file as Windows tools write them (UTF-8, UTF-8 with
// a BOM, or UTF-16LE with a BOM) decoded to UTF-8, BOM removed.
std::string DecodeTextBytes(std::string_view bytes);

}  // namespace quellory
