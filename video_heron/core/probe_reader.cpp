#include "probe_reader.h"

#include <cmath>
#include <limits>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "clock_text.h"

namespace quellory::heron {
namespace {

using nlohmann::json;

// Each field is read only when it is there with its own type.
std::string String(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
std::optional<std::string> OptionalString(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
std::optional<double> OptionalNumber(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    double value = it->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}
// Integers out of int's range, and fractions, read as 0.
template <typename Int>
Int Integer(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return 0;
    if (it->is_number_unsigned()) {
        auto value = it->get<unsigned long long>();
        return value <= static_cast<unsigned long long>(std::numeric_limits<Int>::max()) ? Int(value) : 0;
    }
    auto value = it->get<long long>();
    return value >= std::numeric_limits<Int>::min() && value <= std::numeric_limits<Int>::max() ? Int(value) : 0;
}
std::optional<bool> OptionalBool(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}
bool Bool(const json& object, const char* key) { return OptionalBool(object, key).value_or(false); }

VideoInfo ReadVideo(const json& v) {
    VideoInfo video;
    video.codec = String(v, "codec");
    video.width = Integer<int>(v, "width");
    video.height = Integer<int>(v, "height");
    video.displayWidth = Integer<int>(v, "display_width");
    video.displayHeight = Integer<int>(v, "display_height");
    video.fps = OptionalNumber(v, "fps");
    int rotation = Integer<int>(v, "rotation");
    video.rotation = rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0;
    video.interlaced = OptionalBool(v, "interlaced");
    video.decodable = Bool(v, "decodable");
    return video;
}

AudioTrackInfo ReadAudio(const json& a) {
    AudioTrackInfo track;
    track.track = Integer<int>(a, "track");
    track.codec = String(a, "codec");
    track.channels = Integer<int>(a, "channels");
    track.layout = OptionalString(a, "layout");
    track.rate = Integer<int>(a, "rate");
    track.language = OptionalString(a, "language");
    track.title = OptionalString(a, "title");
    track.isDefault = Bool(a, "default");
    track.decodable = Bool(a, "decodable");
    return track;
}

std::string ChannelsText(const AudioTrackInfo& track) {
    if (track.layout && !track.layout->empty()) return *track.layout;
    if (track.channels == 1) return "mono";
    if (track.channels == 2) return "stereo";
    return std::to_string(track.channels) + " ch";
}

}  // namespace

std::optional<MediaInfo> ParseProbeLine(std::string_view line) {
    json object = json::parse(line.begin(), line.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    MediaInfo info;
    info.file = String(object, "file");
    info.ok = Bool(object, "ok");
    info.error = String(object, "error");
    info.format = String(object, "format");
    info.size = Integer<long long>(object, "size");
    info.duration = OptionalNumber(object, "duration");
    if (auto video = object.find("video"); video != object.end() && video->is_object()) info.video = ReadVideo(*video);
    if (auto audio = object.find("audio"); audio != object.end() && audio->is_array())
        for (const json& track : *audio)
            if (track.is_object()) info.audio.push_back(ReadAudio(track));
    return info;
}

std::vector<MediaInfo> ProbeReader::Read(std::string_view output) {
    std::vector<MediaInfo> read;
    if (output.size() < consumed_) consumed_ = 0;
    for (;;) {
        std::size_t end = output.find('\n', consumed_);
        if (end == std::string_view::npos) return read;
        if (auto info = ParseProbeLine(output.substr(consumed_, end - consumed_))) read.push_back(std::move(*info));
        consumed_ = end + 1;
    }
}

std::string DurationText(std::optional<double> seconds) {
    if (!seconds || !(*seconds >= 0) || *seconds > 1e9) return {};
    return FormatClock(*seconds);
}

std::string SizeText(long long bytes) {
    char text[32];
    if (bytes < 1000) std::snprintf(text, sizeof text, "%lld B", bytes < 0 ? 0 : bytes);
    else if (bytes < 1000 * 1000) std::snprintf(text, sizeof text, "%lld KB", (bytes + 500) / 1000);
    else if (bytes < 1000LL * 1000 * 1000) std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    else std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / 1e9);
    return text;
}

std::string AudioTrackLabel(const AudioTrackInfo& track) {
    std::string label = std::to_string(track.track) + ":";
    if (track.language && !track.language->empty()) label += " " + *track.language + ",";
    label += " " + ChannelsText(track) + " (" + track.codec + ")";
    if (track.title && !track.title->empty()) label += " \u201C" + *track.title + "\u201D";
    return label;
}

std::string MediaSummary(const MediaInfo& info) {
    if (!info.ok) return info.error.empty() ? "cannot be read" : info.error;
    std::string summary = SizeText(info.size);
    if (info.video)
        summary += " \u00B7 " + info.video->codec + " " + std::to_string(info.video->displayWidth) + "\u00D7" +
                   std::to_string(info.video->displayHeight);
    if (!info.audio.empty()) {
        summary += " \u00B7 ";
        const AudioTrackInfo& first = info.audio.front();
        summary += first.codec + " " + ChannelsText(first);
        if (info.audio.size() > 1) summary += " (" + std::to_string(info.audio.size()) + " tracks)";
    }
    if (!info.video && info.audio.empty()) summary += " \u00B7 no video or sound";
    return summary;
}

}  // namespace quellory::heron
