// The rgbmovie plugin's AVI format through its slots; the input layout is
// described in slot_driver.h. With QUELLORY_FUZZ_KEEP_OUTPUT naming a
// folder, every file that Create accepted is kept there, one per input, so
// a test can hand each to ffprobe.
#include "slot_driver.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto run = quellory::fuzz::DriveFormatSlots(data, size);
    const char* keep = std::getenv("QUELLORY_FUZZ_KEEP_OUTPUT");
    if (run.created && keep && *keep) {
        const std::size_t hash = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size));
        std::filesystem::copy_file(run.outputPath, std::filesystem::path(keep) / (std::to_string(hash) + ".avi"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return 0;
}
