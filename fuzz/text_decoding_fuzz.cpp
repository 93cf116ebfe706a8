// The UTF-16/UTF-8 helpers and the text-file decoder of common/: never a
// fault on any bytes, always valid output, and exact round trips for input
// that is valid to begin with.
#include "fuzz_input.h"
#include "utf16.h"

#include <algorithm>

using namespace quellory;
using namespace quellory::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // UTF-8 -> UTF-16 -> UTF-8: the same text when it was valid.
    const std::u16string wide = Utf8ToUtf16(bytes);
    FUZZ_CHECK(HasOnlyPairedSurrogates(wide));
    const std::string narrow = Utf16ToUtf8(wide);
    FUZZ_CHECK(IsValidUtf8(narrow));
    if (IsValidUtf8(bytes)) FUZZ_CHECK(narrow == bytes);

    // UTF-16 -> UTF-8 -> UTF-16: the same units when every surrogate is paired.
    const std::u16string units = Utf16Units(bytes);
    const std::string fromUnits = Utf16ToUtf8(units);
    FUZZ_CHECK(IsValidUtf8(fromUnits));
    if (HasOnlyPairedSurrogates(units)) FUZZ_CHECK(Utf8ToUtf16(fromUnits) == units);
    const std::u16string terminated = units + u'\0';
    FUZZ_CHECK(Utf16Length(terminated.c_str()) == std::min(units.find(u'\0'), units.size()));
    FUZZ_CHECK(Utf16ToUtf8(terminated.c_str()) == Utf16ToUtf8(std::u16string_view(terminated.c_str())));

    // A text file: UTF-16LE after its BOM, else UTF-8 without its BOM.
    const std::string decoded = DecodeTextBytes(bytes);
    if (bytes.starts_with("\xFF\xFE")) {
        FUZZ_CHECK(decoded == Utf16ToUtf8(Utf16Units(bytes.substr(2))));
    } else {
        FUZZ_CHECK(decoded == (bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes));
    }
    return 0;
}
