#include "system_error_text.h"

#include <windows.h>

#include "utf16.h"

namespace quellory {

std::string SystemErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text = length != 0 ? std::u16string(reinterpret_cast<const char16_t*>(buffer), length)
                                      : u"error " + Utf8ToUtf16(std::to_string(code));
    LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ' || text.back() == u'.'))
        text.pop_back();
    return Utf16ToUtf8(text);
}

}  // namespace quellory
