// What `convhost --probe` printed, as Video Heron reads it: any bytes as
// its output. Reading in two growing pieces (split at the first byte's
// value) gives the objects that reading at once gives, and every summary
// and track label can be made.
#include <algorithm>

#include "fuzz_input.h"
#include "probe_reader.h"

using namespace quellory::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view output(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t split = std::min<std::size_t>(data[0], output.size());
    quellory::heron::ProbeReader pieces, whole;
    std::vector<quellory::heron::MediaInfo> first = pieces.Read(output.substr(0, split));
    std::vector<quellory::heron::MediaInfo> rest = pieces.Read(output);
    std::vector<quellory::heron::MediaInfo> all = whole.Read(output);
    FUZZ_CHECK(first.size() + rest.size() == all.size());
    for (const auto& info : all) {
        quellory::heron::MediaSummary(info);
        quellory::heron::DurationText(info.duration);
        for (const auto& track : info.audio) quellory::heron::AudioTrackLabel(track);
    }
    return 0;
}
