// What convhost --probe reports about an input: its container, size and
// duration, the picture a conversion would read and every sound track in
// the order --audio-track counts them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace quellory::convhost {

struct VideoFacts {
    std::string codec;
    FrameSize coded;
    FrameSize display;  // square pixels, upright: the shape the AVI keeps
    std::optional<double> frameRate;
    int rotation = 0;
    std::optional<bool> interlaced;  // empty when the stream does not say
    bool decodable = false;
};

struct AudioFacts {
    int track = 0;  // N of --audio-track N
    std::string codec;
    int channels = 0;
    std::optional<std::string> layout;  // "stereo", "5.1(side)"
    int sampleRate = 0;
    std::optional<std::string> language;
    std::optional<std::string> title;
    bool isDefault = false;  // the file marks it as its default
    bool selected = false;   // a conversion without --audio-track reads it
    bool decodable = false;
};

struct MediaFacts {
    std::string format;  // libavformat's name of the container
    std::optional<uint64_t> size;
    std::optional<double> duration;
    std::optional<VideoFacts> video;
    std::vector<AudioFacts> audio;
};

// Reads the facts of a media file. Throws ConversionError with the reason a
// conversion of it would give when it cannot be read as media.
MediaFacts ProbeMedia(const std::filesystem::path& path);

// One line of --probe's output for `file`, without the line's end: the
// facts, or (with `error`) why the file could not be read.
std::string ProbeLine(std::string_view file, const MediaFacts& facts);
std::string ProbeFailureLine(std::string_view file, std::string_view error);

}  // namespace quellory::convhost
