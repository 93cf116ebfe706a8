// A plugin whose encoder table (ENDLESS_ENCODER_TABLE) or whose format's
// video encoder list never reaches its terminating zero record within any
// bound a real plugin needs.
#include "../plugin_interface/plugin_interface.h"

#include <cstddef>

namespace {

constexpr std::size_t kRecords = 5000;
EncoderDescriptor encoders[kRecords];
FileFormatDescriptor formats[2];
EncoderRef refs[kRecords];

}  // namespace

QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders() {
#ifdef ENDLESS_ENCODER_TABLE
    for (auto& e : encoders) e.fourcc = FourCC("ENDL");
#endif
    return encoders;
}

QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats() {
    for (auto& r : refs) r.fourcc = FourCC("ENDL");
    formats[0].fourcc = FourCC("ENDL");
    formats[0].videoEncoders = refs;
    return formats;
}
