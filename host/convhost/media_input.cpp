#include "media_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

#include "errors.h"
#include "interruption.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace quellory::convhost {
namespace {

// How much earlier than its header says a stream may end and still count
// as complete (encoders round the last packet's length).
constexpr double kTruncationSlack = 0.5;

std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

}  // namespace

MediaInput::MediaInput(const std::filesystem::path& path) : path_(path) {
    AVFormatContext* raw = nullptr;
    int result = avformat_open_input(&raw, InputUrl(path).c_str(), nullptr, nullptr);
    if (result < 0) Fail("cannot open", result);
    input_.reset(raw);
    if ((result = avformat_find_stream_info(input_.get(), nullptr)) < 0) Fail("cannot read the streams of", result);

    OpenStream(AVMEDIA_TYPE_VIDEO, video_);
    OpenStream(AVMEDIA_TYPE_AUDIO, audio_);

    double earliest = INFINITY;
    for (const Stream* stream : {&audio_, &video_}) {
        if (stream->index < 0) continue;
        const AVStream* s = input_->streams[stream->index];
        if (s->start_time != AV_NOPTS_VALUE) earliest = std::min(earliest, s->start_time * av_q2d(s->time_base));
    }
    origin_ = std::isfinite(earliest) ? earliest : 0;

    if (video_.index >= 0) {
        const AVStream* s = input_->streams[video_.index];
        info_.hasVideo = true;
        info_.width = video_.decoder->width;
        info_.height = video_.decoder->height;
        AVRational rate = av_guess_frame_rate(input_.get(), const_cast<AVStream*>(s), nullptr);
        info_.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    }
    if (audio_.index >= 0) {
        info_.hasAudio = true;
        info_.sampleRate = audio_.decoder->sample_rate;
        info_.channels = audio_.decoder->ch_layout.nb_channels;
    }
    if (input_->duration > 0) info_.duration = double(input_->duration) / AV_TIME_BASE;
    info_.name = path_.string();
}

void MediaInput::OpenStream(AVMediaType type, Stream& stream) {
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(input_.get(), type, -1, -1, &codec, 0);
    if (index < 0) return;
    AVStream* s = input_->streams[index];
    if (s->disposition & AV_DISPOSITION_ATTACHED_PIC) return;  // cover art is no video
    const char* kind = av_get_media_type_string(type);
    if (!codec) {
        std::cerr << "convhost: warning: no decoder for the " << kind << " codec '"
                  << avcodec_get_name(s->codecpar->codec_id) << "' of '" << path_.string()
                  << "'; that stream is skipped\n";
        return;
    }
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder) throw std::bad_alloc();
    int result = avcodec_parameters_to_context(decoder.get(), s->codecpar);
    if (result >= 0) {
        decoder->pkt_timebase = s->time_base;
        decoder->thread_count = 0;  // as many as the decoder finds useful
        result = avcodec_open2(decoder.get(), codec, nullptr);
    }
    if (result < 0) Fail(std::string("cannot open the ") + kind + " decoder for", result);
    if (type == AVMEDIA_TYPE_VIDEO && (decoder->width <= 0 || decoder->height <= 0)) return;
    if (type == AVMEDIA_TYPE_AUDIO && (decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0)) return;
    stream.index = index;
    stream.timeBase = s->time_base;
    stream.decoder = std::move(decoder);
}

void MediaInput::Fail(const std::string& what, int code) const {
    throw ConversionError(what + " '" + path_.string() + "': " + AvErrorText(code));
}

void MediaInput::Deliver(Stream& stream, bool video, FrameSink& sink, AVFrame& frame) {
    int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = stream.nextPts;
    double seconds = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(stream.timeBase) - origin_;
    int64_t length = video ? frame.pkt_duration : av_rescale_q(frame.nb_samples, {1, frame.sample_rate}, stream.timeBase);
    if (video && length <= 0) length = av_rescale_q(1, av_inv_q(av_d2q(info_.frameRate, 1 << 20)), stream.timeBase);
    if (pts != AV_NOPTS_VALUE) stream.nextPts = pts + std::max<int64_t>(length, 0);
    if (video)
        sink.OnVideoFrame(frame, seconds, length * av_q2d(stream.timeBase));
    else
        sink.OnAudioFrame(frame, seconds);
}

void MediaInput::Drain(Stream& stream, bool video, FrameSink& sink, AVFrame& frame) {
    for (;;) {
        int result = avcodec_receive_frame(stream.decoder.get(), &frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        if (result < 0) Fail("cannot decode", result);
        Deliver(stream, video, sink, frame);
        av_frame_unref(&frame);
    }
}

void MediaInput::Run(FrameSink& sink, bool wantAudio, bool wantVideo) {
    PacketPtr packet(av_packet_alloc());
    FramePtr frame = AllocFrame();
    if (!packet) throw std::bad_alloc();
    Stream* wanted[2] = {wantAudio && audio_.index >= 0 ? &audio_ : nullptr,
                         wantVideo && video_.index >= 0 ? &video_ : nullptr};
    std::vector<double> streamEnds(input_->nb_streams, 0.0);
    int decodeErrors = 0;

    for (;;) {
        StopIfInterrupted();
        int result = av_read_frame(input_.get(), packet.get());
        if (result == AVERROR_EOF) break;
        if (result < 0) Fail("cannot read", result);
        const AVStream* s = input_->streams[packet->stream_index];
        int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        double seconds = time == AV_NOPTS_VALUE ? 0 : time * av_q2d(s->time_base) - origin_;
        double end = seconds + std::max<int64_t>(packet->duration, 0) * av_q2d(s->time_base);
        // A program stream may show a stream for the first time mid-file.
        if (std::size_t(packet->stream_index) >= streamEnds.size()) streamEnds.resize(input_->nb_streams, 0.0);
        streamEnds[packet->stream_index] = std::max(streamEnds[packet->stream_index], end);
        for (int i = 0; i < 2; ++i) {
            Stream* stream = wanted[i];
            if (!stream || packet->stream_index != stream->index) continue;
            // A short read at the end of the file: the file was cut off.
            if (packet->flags & AV_PKT_FLAG_CORRUPT) Truncated(seconds);
            result = avcodec_send_packet(stream->decoder.get(), packet.get());
            if (result == AVERROR_INVALIDDATA) {
                ++decodeErrors;  // one damaged packet; the decoder goes on
            } else if (result < 0) {
                Fail("cannot decode", result);
            }
            Drain(*stream, i == 1, sink, *frame);
            sink.OnProgress(seconds);
        }
        av_packet_unref(packet.get());
    }
    for (int i = 0; i < 2; ++i) {
        if (!wanted[i]) continue;
        avcodec_send_packet(wanted[i]->decoder.get(), nullptr);
        Drain(*wanted[i], i == 1, sink, *frame);
    }
    CheckComplete(streamEnds, wanted);
    if (decodeErrors > 0)
        std::cerr << "convhost: warning: " << decodeErrors << " damaged packets in '" << path_.string()
                  << "' were skipped\n";
}

void MediaInput::CheckComplete(const std::vector<double>& streamEnds, Stream* const wanted[2]) const {
    // Demuxers end a cut-off file as if it were complete; the durations its
    // header promised tell the difference. A duration guessed from the bit
    // rate promises nothing.
    if (input_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return;
    for (int i = 0; i < 2; ++i) {
        if (!wanted[i]) continue;
        const AVStream* s = input_->streams[wanted[i]->index];
        if (s->duration <= 0 || s->start_time == AV_NOPTS_VALUE) continue;
        double expected = (s->start_time + s->duration) * av_q2d(s->time_base) - origin_;
        if (streamEnds[wanted[i]->index] < expected - kTruncationSlack) Truncated(streamEnds[wanted[i]->index]);
    }
    if (input_->duration > 0) {
        double start = input_->start_time != AV_NOPTS_VALUE ? double(input_->start_time) / AV_TIME_BASE : 0;
        double expected = start + double(input_->duration) / AV_TIME_BASE - origin_;
        double reached = streamEnds.empty() ? 0 : *std::max_element(streamEnds.begin(), streamEnds.end());
        if (reached < expected - kTruncationSlack) Truncated(reached);
    }
}

void MediaInput::Truncated(double seconds) const {
    throw ConversionError("'" + path_.string() + "' is damaged or truncated: its data ends at " +
                          FormatSeconds(std::max(0.0, seconds)) +
                          (info_.duration > 0 ? " of " + FormatSeconds(info_.duration) : std::string()));
}

}  // namespace quellory::convhost
