// tracekit's configuration calls on any file. Parts, separated by a line
// "@@": the file's bytes, then dotted keys, each in UTF-8, or as raw
// UTF-16LE units (unpaired surrogates included) when the part starts with
// the bytes FF FE. Every value returned must stay readable until the handle
// is destroyed; after that, and for handles never issued, the calls yield
// null and do nothing, also when destroyed twice.
#include "fuzz_input.h"
#include "tracekit.h"
#include "utf16.h"

#include <string>
#include <vector>

using namespace quellory::fuzz;

namespace {

std::u16string Key(std::string_view part) {
    return part.starts_with("\xFF\xFE") ? Utf16Units(part.substr(2)) : quellory::Utf8ToUtf16(part);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto parts = SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::u16string path = quellory::Utf8ToUtf16(WriteScratchFile("Sys.dat", parts[0]).string());

    const ConfigHandle handle = ConfigFileInit(path.c_str());
    std::vector<std::u16string> keys;
    for (std::size_t i = 1; i < parts.size(); ++i) keys.push_back(Key(parts[i]));
    keys.push_back(u"System.FullName");

    std::vector<const char16_t*> values;
    for (const auto& key : keys) values.push_back(ConfigGetStrPtr(handle, key.c_str()));
    // Read every value whole only now: earlier lookups must not have moved them.
    std::size_t units = 0;
    for (const char16_t* value : values) units += quellory::Utf16Length(value);
    (void)units;

    FUZZ_CHECK(ConfigGetStrPtr(handle, nullptr) == nullptr);
    ConfigFileDestroy(handle);
    ConfigFileDestroy(handle);
    for (const auto& key : keys) FUZZ_CHECK(ConfigGetStrPtr(handle, key.c_str()) == nullptr);
    for (ConfigHandle stale : {ConfigHandle(0), ConfigHandle(handle + 1), ConfigHandle(0xFFFFFFFFu)}) {
        FUZZ_CHECK(ConfigGetStrPtr(stale, keys.front().c_str()) == nullptr);
        ConfigFileDestroy(stale);
    }
    return 0;
}
