// A job's progress channel, as Video Heron reads it: any bytes, fed in two
// growing pieces (split at the first byte's value). The fraction is always
// within 0..1, and reading in pieces gives what reading at once gives.
#include <algorithm>

#include "fuzz_input.h"
#include "progress_reader.h"

using namespace quellory::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view channel(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t split = std::min<std::size_t>(data[0], channel.size());
    quellory::heron::ProgressReader pieces, whole;
    pieces.Read(channel.substr(0, split));
    pieces.Read(channel);
    whole.Read(channel);
    FUZZ_CHECK(pieces.Fraction() == whole.Fraction());
    if (auto fraction = whole.Fraction()) FUZZ_CHECK(*fraction >= 0 && *fraction <= 1);
    return 0;
}
