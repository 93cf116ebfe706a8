#include "media_probe.h"

#include <system_error>

#include "ffmpeg_ptr.h"
#include "json_writer.h"
#include "media_file.h"
#include "picture_geometry.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

namespace quellory::convhost {
namespace {

std::optional<std::string> Tag(const AVStream& stream, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(stream.metadata, key, nullptr, 0);
    if (!entry || !entry->value || !*entry->value) return std::nullopt;
    return std::string(entry->value);
}

bool Decodable(const AVStream& stream) {
    CodecContextPtr decoder;
    return OpenStreamDecoder(stream, 1, decoder) >= 0;
}

std::optional<bool> Interlaced(AVFieldOrder order) {
    switch (order) {
        case AV_FIELD_PROGRESSIVE: return false;
        case AV_FIELD_TT:
        case AV_FIELD_BB:
        case AV_FIELD_TB:
        case AV_FIELD_BT: return true;
        default: return std::nullopt;
    }
}

std::optional<VideoFacts> Video(AVFormatContext& input) {
    int index = DefaultStream(input, AVMEDIA_TYPE_VIDEO);
    if (index < 0) return std::nullopt;
    AVStream& s = *input.streams[index];
    const AVCodecParameters& p = *s.codecpar;
    if (p.width <= 0 || p.height <= 0) return std::nullopt;
    VideoFacts video;
    video.codec = avcodec_get_name(p.codec_id);
    video.coded = {p.width, p.height};
    video.rotation = StreamRotation(s);
    video.display = DisplaySize({p.width, p.height, SampleAspect(input, s), video.rotation});
    video.frameRate = StreamFrameRate(input, s);
    video.interlaced = Interlaced(p.field_order);
    video.decodable = Decodable(s);
    return video;
}

std::vector<AudioFacts> Audio(AVFormatContext& input) {
    std::vector<AudioFacts> tracks;
    const int chosen = DefaultStream(input, AVMEDIA_TYPE_AUDIO);
    for (int index : TrackStreams(input, AVMEDIA_TYPE_AUDIO)) {
        const AVStream& s = *input.streams[index];
        const AVCodecParameters& p = *s.codecpar;
        AudioFacts track;
        track.track = int(tracks.size()) + 1;
        track.codec = avcodec_get_name(p.codec_id);
        track.channels = p.ch_layout.nb_channels;
        char layout[128];
        if (p.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC &&
            av_channel_layout_describe(&p.ch_layout, layout, sizeof layout) > 0)
            track.layout = layout;
        track.sampleRate = p.sample_rate;
        track.language = Tag(s, "language");
        // "und" is ISO 639's code for a language the file does not name.
        if (track.language == "und") track.language.reset();
        track.title = Tag(s, "title");
        track.isDefault = (s.disposition & AV_DISPOSITION_DEFAULT) != 0;
        track.selected = index == chosen;
        track.decodable = Decodable(s);
        tracks.push_back(std::move(track));
    }
    return tracks;
}

}  // namespace

MediaFacts ProbeMedia(const std::filesystem::path& path) {
    InputContextPtr input = OpenMediaFile(path);
    MediaFacts facts;
    facts.format = input->iformat->name;
    std::error_code error;
    uint64_t bytes = std::filesystem::file_size(path, error);
    if (!error)
        facts.size = bytes;
    else if (input->pb && avio_size(input->pb) >= 0)
        facts.size = uint64_t(avio_size(input->pb));
    if (input->duration > 0) facts.duration = double(input->duration) / AV_TIME_BASE;
    facts.video = Video(*input);
    facts.audio = Audio(*input);
    return facts;
}

std::string ProbeLine(std::string_view file, const MediaFacts& facts) {
    JsonObject line;
    line.String("file", file).Boolean("ok", true).String("format", facts.format);
    if (facts.size)
        line.Integer("size", int64_t(*facts.size));
    else
        line.Null("size");
    line.Number("duration", facts.duration);
    if (const auto& v = facts.video) {
        JsonObject video;
        video.String("codec", v->codec)
            .Integer("width", v->coded.width)
            .Integer("height", v->coded.height)
            .Integer("display_width", v->display.width)
            .Integer("display_height", v->display.height)
            .Number("fps", v->frameRate)
            .Integer("rotation", v->rotation)
            .Boolean("interlaced", v->interlaced)
            .Boolean("decodable", v->decodable);
        line.Raw("video", video.Text());
    } else {
        line.Null("video");
    }
    JsonArray audio;
    for (const AudioFacts& a : facts.audio)
        audio.Raw(JsonObject()
                      .Integer("track", a.track)
                      .String("codec", a.codec)
                      .Integer("channels", a.channels)
                      .StringOrNull("layout", a.layout)
                      .Integer("rate", a.sampleRate)
                      .StringOrNull("language", a.language)
                      .StringOrNull("title", a.title)
                      .Boolean("default", a.isDefault)
                      .Boolean("selected", a.selected)
                      .Boolean("decodable", a.decodable)
                      .Text());
    line.Raw("audio", audio.Text());
    return line.Text();
}

std::string ProbeFailureLine(std::string_view file, std::string_view error) {
    return JsonObject().String("file", file).Boolean("ok", false).String("error", error).Text();
}

}  // namespace quellory::convhost
