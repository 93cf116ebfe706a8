// The rgbmovie plugin's AVI format through its slots; the input layout is
// described in slot_driver.h. With QUELLORY_FUZZ_KEEP_OUTPUT naming a
// folder, every file that Create accepted is kept there, one per input, so
// a test can hand each to ffprobe.
#include "slot_driver.h"

#include "avi_writer_state.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>

namespace {

// The plugin's Create with 256 KiB parts instead of 1 GiB ones.
FormatHandle CreateWithSmallParts(const char16_t* path, const MediaParams* params) {
    quellory::avi::FileOptions options;
    options.riffSplit = 256 << 10;
    try {
        return quellory::rgbmovie::Create(path, params, options);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto run = quellory::fuzz::DriveFormatSlots(data, size, CreateWithSmallParts);
    const char* keep = std::getenv("QUELLORY_FUZZ_KEEP_OUTPUT");
    if (run.created && keep && *keep) {
        const std::size_t hash = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size));
        std::filesystem::copy_file(run.outputPath, std::filesystem::path(keep) / (std::to_string(hash) + ".avi"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return 0;
}
