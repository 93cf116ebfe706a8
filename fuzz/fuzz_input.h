// What the fuzz targets share: cutting one input into parts, reading
// little-endian fields from it, and a private scratch folder for the files
// a target hands to the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quellory::fuzz {

// The separator between the parts of a text-like input: a line "@@".
inline constexpr std::string_view kPartSeparator = "\n@@\n";

// The input cut at every separator; one part when there is none.
inline std::vector<std::string_view> SplitParts(std::string_view input,
                                                std::string_view separator = kPartSeparator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = input.find(separator);
        parts.push_back(input.substr(0, at));
        if (at == std::string_view::npos) return parts;
        input.remove_prefix(at + separator.size());
    }
}

// Little-endian fields from the front of the input; past its end every
// field reads as zero bytes.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t remaining() const { return empty() ? 0 : size_ - pos_; }

    void Bytes(void* out, std::size_t n) {
        const std::size_t have = n < remaining() ? n : remaining();
        if (have > 0) std::memcpy(out, data_ + pos_, have);
        std::memset(static_cast<uint8_t*>(out) + have, 0, n - have);
        pos_ += n;
    }
    template <typename T>
    T Take() {
        T value;
        Bytes(&value, sizeof value);
        return value;
    }
    uint8_t U8() { return Take<uint8_t>(); }
    uint32_t U32() { return Take<uint32_t>(); }
    std::string_view Rest() {
        const std::size_t have = remaining();
        std::string_view rest(reinterpret_cast<const char*>(data_) + (empty() ? 0 : pos_), have);
        pos_ = size_;
        return rest;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A folder of this process's own under $TMPDIR (or /tmp), removed at exit.
const std::filesystem::path& ScratchFolder();

// Writes `bytes` to `name` in the scratch folder and returns its path.
std::filesystem::path WriteScratchFile(const std::string& name, std::string_view bytes);

}  // namespace quellory::fuzz

namespace quellory::fuzz {

// Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
inline bool IsValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0, n = text.size(); i < n;) {
        const unsigned c = s[i];
        std::size_t extra;
        unsigned lowest;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) extra = 1, lowest = 0x80;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2, lowest = 0x800;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3, lowest = 0x10000;
        else return false;
        if (i + extra >= n) return false;
        unsigned cp = c & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// True when every surrogate of the text is part of a pair.
inline bool HasOnlyPairedSurrogates(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (text[i] >= 0xD800 && text[i] <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// Bytes read as UTF-16LE code units; an odd last byte is dropped.
inline std::u16string Utf16Units(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    return units;
}

// Stops the run with a message when a property does not hold: libFuzzer
// reports the abort and keeps the input.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

}  // namespace quellory::fuzz
