// Encodes a frame source into an MPEG-2 program stream (a DVD-style VOB)
// with libavcodec and libavformat, handing the muxed bytes to a callback.
// The demo uses it to have an already encoded stream for the stream-copy
// format.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "frame_source.h"

namespace quellory::convhost {

using ByteWriter = std::function<void(std::span<const uint8_t>)>;

// Runs the whole source through the encoders; `write` receives the stream
// block by block. Throws ConversionError when an encoder fails.
void EncodeProgramStream(FrameSource& source, const ByteWriter& write);

}  // namespace quellory::convhost
