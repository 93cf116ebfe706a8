// The plugin contract of plugin_interface.h with C++20 conveniences: the
// records are the same bytes, with FourCC built from a four-character
// literal and text fields that refuse, at compile time, a text without
// room for its terminator.
#ifndef QUELLORY_PLUGIN_INTERFACE_HPP
#define QUELLORY_PLUGIN_INTERFACE_HPP

#if !defined(__cplusplus) || __cplusplus < 202002L
#error "plugin_interface.hpp needs C++20; C and older C++ include plugin_interface.h"
#endif
#ifdef QUELLORY_PLUGIN_INTERFACE_H
#error "plugin_interface.h was included before in its plain form (QUELLORY_PLUGIN_C_VIEW)"
#endif

#include <cstddef>
#include <cstdint>

// Four ASCII characters stored in text order; read as a little-endian
// 32-bit integer "AC3 " is 0x20334341. Case and trailing blanks count.
struct FourCC {
    uint32_t code = 0;

    constexpr FourCC() = default;
    constexpr explicit FourCC(uint32_t value) : code(value) {}
    constexpr FourCC(const char (&text)[5])
        : code(uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
               uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24) {}

    friend constexpr bool operator==(FourCC, FourCC) = default;
};
static_assert(FourCC("AC3 ").code == 0x20334341u);

// A fixed array of UTF-16 code units, NUL-terminated inside the array and
// zero after the terminator. The constructor takes a string literal and is
// consteval, so a text that does not leave room for its terminator fails to
// compile instead of producing an unterminated field.
template <std::size_t N>
struct TextField {
    char16_t units[N] = {};

    constexpr TextField() = default;
    template <std::size_t M>
    consteval TextField(const char16_t (&text)[M]) {
        static_assert(M <= N, "text does not fit its field with a terminator");
        for (std::size_t i = 0; i + 1 < M; ++i) units[i] = text[i];
    }

    constexpr const char16_t* data() const { return units; }
    static constexpr std::size_t capacity() { return N; }
};

#define QUELLORY_PLUGIN_CXX_FIELDS 1
#include "plugin_interface.h"

static_assert(sizeof(TextField<10>) == 20 && alignof(TextField<10>) == 2);

#endif  // QUELLORY_PLUGIN_INTERFACE_HPP
