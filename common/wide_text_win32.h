// UTF-8 text as the Windows API's wide strings take it (wchar_t is UTF-16
// there); only the Windows build has it.
#pragma once

#include <string>
#include <string_view>

namespace quellory {

// A malformed byte sequence becomes U+FFFD, as in Utf8ToUtf16.
std::wstring Utf8ToWide(std::string_view utf8);

}  // namespace quellory
