// Opening a media file and reading its streams' form: shared by the
// conversion (MediaInput) and --probe, so both say the same about a file.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "ffmpeg_ptr.h"

namespace quellory::convhost {

// The longest a picture of a real stream is shown; longer is a damaged clock.
inline constexpr double kLongestPictureSeconds = 60.0;

// Opens the file and reads its streams' parameters. Throws ConversionError
// naming the file ("cannot open 'x': ...") when it cannot be read as media;
// Ctrl-C and SIGTERM end a read that blocks.
InputContextPtr OpenMediaFile(const std::filesystem::path& path);

// Cover art is no video.
bool IsPicture(const AVStream& stream);

// The stream of a kind a conversion reads without --audio-track or
// --video-track, the one FFmpeg deems best; -1 when there is none.
int DefaultStream(AVFormatContext& input, AVMediaType type);

// The streams of a kind as --audio-track N and --video-track N count them
// (N = position + 1), cover art left out.
std::vector<int> TrackStreams(const AVFormatContext& input, AVMediaType type);

// Opens the stream's decoder with `threads` threads (0: as many as it finds
// useful) into `decoder`; returns FFmpeg's error code, negative on failure
// (AVERROR_DECODER_NOT_FOUND when this build has none).
int OpenStreamDecoder(const AVStream& stream, int threads, CodecContextPtr& decoder);

// Pixel width / pixel height from the container or the codec; 1 when
// neither says.
double SampleAspect(AVFormatContext& input, AVStream& stream);

// The clockwise quarter turn (0, 90, 180, 270) the display matrix asks for.
int StreamRotation(const AVStream& stream);

// The stream's frame rate; empty when it has none or an implausible one.
std::optional<double> StreamFrameRate(AVFormatContext& input, AVStream& stream);

}  // namespace quellory::convhost
