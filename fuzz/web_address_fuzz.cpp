// The launcher's web-address check: whatever it accepts is an http or https
// address, so nothing else ever reaches the desktop's opener.
#include "fuzz_input.h"
#include "platform/shell_open.h"

#include <QString>

using namespace quellory::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    if (quellory::platform::IsWebAddress(address)) {
        const QString text = QString::fromUtf8(address.data(), qsizetype(address.size())).trimmed();
        FUZZ_CHECK(text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                   text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
    }
    return 0;
}
