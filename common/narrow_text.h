// The system's 8-bit text: UTF-8 on Linux, the ANSI code page on Windows.
#pragma once

#include <string>
#include <string_view>

namespace quellory {

struct NarrowText {
    std::string bytes;
    // False when some character has no 8-bit form and another stands in its
    // place, so the bytes name something else than the UTF-16 text did.
    bool exact = true;
};

// UTF-16 to the 8-bit form (Linux: an unpaired surrogate becomes '?';
// Windows: WideCharToMultiByte(CP_ACP) with no flags).
NarrowText ToNarrowText(std::u16string_view text);

// The 8-bit form back to UTF-16.
std::u16string FromNarrowText(std::string_view text);

}  // namespace quellory
