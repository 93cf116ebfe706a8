// A job's progress channel as its parent reads it (the batch's and Video
// Heron's): byte 0 says where to split, the rest is what came through the
// channel. Read in two pieces or at once, the reader must agree, and the
// fraction is either unknown (negative) or within 0..1.
#include <algorithm>

#include "fuzz_input.h"
#include "progress_channel.h"

using namespace quellory::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view channel(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t split = std::min<std::size_t>(data[0], channel.size());
    quellory::ProgressReader pieces, whole;
    pieces.Take(channel.substr(0, split));
    pieces.Take(channel.substr(split));
    whole.Take(channel);
    const double fraction = whole.Fraction();
    FUZZ_CHECK(pieces.Fraction() == fraction || (pieces.Fraction() != pieces.Fraction() && fraction != fraction));
    FUZZ_CHECK(fraction < 0 || (fraction >= 0 && fraction <= 1));
    return 0;
}
