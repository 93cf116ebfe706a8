// Inputs with sound and a video stream that cannot be decoded, made with
// Debian's ffmpeg, for the tests of conversions that leave the video out.
#pragma once

#include <string>

namespace quellory::testing {

// One second of FLAC sound beside Theora pictures whose header data in the
// Matroska track is damaged: the Theora decoder exists but fails to open.
// True when the file was made.
bool MakeTheoraWithDamagedHeaders(const std::string& path);

// One second of MP2 sound beside a video stream that the transport stream
// declares as AVS2, a codec no FFmpeg 5.1 decoder reads (neither Debian's
// nor the Windows build's); its bytes are never decoded, so start codes
// with filler are enough. True when the file was made.
bool MakeUndecodableVideo(const std::string& path);

}  // namespace quellory::testing
