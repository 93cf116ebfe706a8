// Video Heron's settings reader: any bytes as the settings file. Whatever
// it reads must write out as text that reads back to the same settings.
#include "fuzz_input.h"
#include "settings.h"

using namespace quellory::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    quellory::heron::SettingsRead read = quellory::heron::ParseSettings(text);
    quellory::heron::SettingsRead again = quellory::heron::ParseSettings(quellory::heron::FormatSettings(read.settings));
    FUZZ_CHECK(again.settings == read.settings);
    FUZZ_CHECK(again.problems.empty());
    return 0;
}
