#include "wide_text_win32.h"

#include "utf16.h"

namespace quellory {

std::wstring Utf8ToWide(std::string_view utf8) {
    std::u16string units = Utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

}  // namespace quellory
