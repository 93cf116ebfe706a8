#include "media_summary.h"

#include <cstdio>
#include <system_error>

#include "ffmpeg_ptr.h"

namespace quellory::convhost {
namespace {

std::string Describe(const AVStream& stream) {
    const AVCodecParameters& p = *stream.codecpar;
    char text[160];
    const char* codec = avcodec_get_name(p.codec_id);
    if (p.codec_type == AVMEDIA_TYPE_VIDEO) {
        double rate = stream.avg_frame_rate.den ? av_q2d(stream.avg_frame_rate) : av_q2d(stream.r_frame_rate);
        std::snprintf(text, sizeof text, "video %s %dx%d %.5g fps", codec, p.width, p.height, rate);
    } else if (p.codec_type == AVMEDIA_TYPE_AUDIO) {
        std::snprintf(text, sizeof text, "audio %s %d Hz %d ch", codec, p.sample_rate, p.ch_layout.nb_channels);
    } else {
        std::snprintf(text, sizeof text, "%s %s", av_get_media_type_string(p.codec_type) ?: "data", codec);
    }
    return text;
}

}  // namespace

MediaSummary Summarize(const std::filesystem::path& path) {
    MediaSummary summary;
    std::error_code error;
    summary.size = std::filesystem::file_size(path, error);
    AVFormatContext* raw = nullptr;
    int result = avformat_open_input(&raw, InputUrl(path).c_str(), nullptr, nullptr);
    if (result < 0) {
        summary.streams = "unreadable: " + AvErrorText(result);
        return summary;
    }
    InputContextPtr input(raw);
    avformat_find_stream_info(input.get(), nullptr);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (!summary.streams.empty()) summary.streams += ", ";
        summary.streams += Describe(*input->streams[i]);
    }
    if (summary.streams.empty()) summary.streams = "no streams";
    if (input->duration > 0) summary.duration = double(input->duration) / AV_TIME_BASE;
    return summary;
}

}  // namespace quellory::convhost
