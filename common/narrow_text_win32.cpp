#include "narrow_text.h"

#include <windows.h>

#include <climits>

namespace quellory {
namespace {

std::wstring_view Wide(std::u16string_view text) {
    // wchar_t is the UTF-16 unit on Windows.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

}  // namespace

NarrowText ToNarrowText(std::u16string_view text) {
    NarrowText out;
    if (text.empty() || text.size() > std::size_t(INT_MAX)) return out;
    const std::wstring_view wide = Wide(text);
    const int units = int(wide.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        out.exact = false;
        return out;
    }
    out.bytes.resize(std::size_t(bytes));
    WideCharToMultiByte(CP_ACP, 0, wide.data(), units, out.bytes.data(), bytes, nullptr, nullptr);
    // Whatever the code page lacks was replaced, by its default character or
    // a look-alike ("best fit"); only the way back shows it.
    out.exact = FromNarrowText(out.bytes) == text;
    return out;
}

std::u16string FromNarrowText(std::string_view text) {
    std::u16string out;
    if (text.empty() || text.size() > std::size_t(INT_MAX)) return out;
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    if (units <= 0) return out;
    out.resize(std::size_t(units));
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), reinterpret_cast<wchar_t*>(out.data()),
                        units);
    return out;
}

}  // namespace quellory
