// Reads what `convhost --probe FILE...` prints: one JSON object per input
// and line, in the order given, each flushed as soon as it is known.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellory::heron {

struct VideoInfo {
    std::string codec;
    int width = 0;
    int height = 0;
    int displayWidth = 0;
    int displayHeight = 0;
    std::optional<double> fps;
    int rotation = 0;  // 0, 90, 180 or 270
    std::optional<bool> interlaced;
    bool decodable = false;
};

struct AudioTrackInfo {
    int track = 0;  // the N of --audio-track N
    std::string codec;
    int channels = 0;
    std::optional<std::string> layout;
    int rate = 0;
    std::optional<std::string> language;  // ISO 639
    std::optional<std::string> title;
    bool isDefault = false;
    bool decodable = false;
};

struct MediaInfo {
    std::string file;  // the path as given
    bool ok = false;
    std::string error;  // the host's reason, when not ok
    std::string format;
    long long size = 0;
    std::optional<double> duration;
    std::optional<VideoInfo> video;
    std::vector<AudioTrackInfo> audio;
};

// One line of the output. nullopt when it is not an object of this form
// (a damaged line is skipped, never a crash); fields that are missing or
// of another type keep their defaults.
std::optional<MediaInfo> ParseProbeLine(std::string_view line);

// Reads the output as it grows, a whole line at a time.
class ProbeReader {
public:
    // Everything the job has printed so far; returns the objects of the
    // lines that became whole since the last call.
    std::vector<MediaInfo> Read(std::string_view outputSoFar);

private:
    std::size_t consumed_ = 0;
};

// The input's short summary for the queue: "12.3 MB · h264 640×480 · aac
// stereo, ac3 5.1 (2 tracks)"; the error when it could not be read.
std::string MediaSummary(const MediaInfo& info);

// "1:05" or "1:02:03"; empty when unknown.
std::string DurationText(std::optional<double> seconds);
// "840 KB", "12.3 MB", "1.2 GB".
std::string SizeText(long long bytes);

// One sound track as a choice lists it: "2: English, 5.1 (ac3)".
std::string AudioTrackLabel(const AudioTrackInfo& track);

}  // namespace quellory::heron
