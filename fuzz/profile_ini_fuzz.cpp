// The launcher's INI reader (DownLoad.ini). Parts, separated by a line "@@":
// the file's bytes, the section, the key, the default value, and a part
// whose length is the buffer size (2048 when absent).
#include "fuzz_input.h"
#include "platform/profile_ini.h"
#include "utf16.h"

#include <algorithm>
#include <string>

using namespace quellory::fuzz;

namespace {

std::size_t CodePoints(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto parts = SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    parts.resize(std::max<std::size_t>(parts.size(), 4));
    const std::size_t bufferSize = parts.size() > 4 ? parts[4].size() : 2048;
    const auto path = WriteScratchFile("DownLoad.ini", parts[0]);

    const std::string value =
        quellory::platform::GetPrivateProfileString(path, parts[1], parts[2], parts[3], bufferSize);
    FUZZ_CHECK(CodePoints(value) + 1 <= std::max<std::size_t>(bufferSize, 1));
    // A cut never splits a character: valid text stays valid.
    const std::string file = quellory::DecodeTextBytes(parts[0]);
    if (IsValidUtf8(file) && IsValidUtf8(parts[3])) FUZZ_CHECK(IsValidUtf8(value));
    return 0;
}
