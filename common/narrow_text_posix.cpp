#include "narrow_text.h"

#include "utf16.h"

namespace quellory {

NarrowText ToNarrowText(std::u16string_view text) {
    NarrowText out{Utf16ToUtf8(text), true};
    // Only an unpaired surrogate has no UTF-8 form.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out.exact = false;
        }
    }
    return out;
}

std::u16string FromNarrowText(std::string_view text) { return Utf8ToUtf16(text); }

}  // namespace quellory
