#include "media_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "errors.h"
#include "interruption.h"
#include "libav_log.h"
#include "media_file.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace quellory::convhost {
namespace {

// How much earlier than its header says a stream may end and still count
// as complete (encoders round the last packet's length).
constexpr double kTruncationSlack = 0.5;

// Frames the final drain may fail to decode in a row before it gives up.
constexpr int kMaxDrainFailures = 64;

std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

}  // namespace

MediaInput::MediaInput(const std::filesystem::path& path, const StreamChoice& choice) : path_(path) {
    input_ = OpenMediaFile(path);

    video_.index = FindStream(AVMEDIA_TYPE_VIDEO, choice.videoTrack);
    audio_.index = FindStream(AVMEDIA_TYPE_AUDIO, choice.audioTrack);
    for (Stream* stream : {&video_, &audio_})
        if (stream->index >= 0) stream->timeBase = input_->streams[stream->index]->time_base;

    double earliest = INFINITY;
    for (const Stream* stream : {&audio_, &video_}) {
        if (stream->index < 0) continue;
        const AVStream* s = input_->streams[stream->index];
        if (s->start_time != AV_NOPTS_VALUE) earliest = std::min(earliest, s->start_time * av_q2d(s->time_base));
    }
    origin_ = std::isfinite(earliest) ? earliest : 0;

    if (video_.index >= 0) {
        AVStream* s = input_->streams[video_.index];
        info_.hasVideo = true;
        DescribeVideo(s->codecpar->width, s->codecpar->height);
        info_.sampleAspect = SampleAspect(*input_, *s);
        info_.rotation = StreamRotation(*s);
        // A stream without a plausible rate is read at 25 fps.
        info_.frameRate = StreamFrameRate(*input_, *s).value_or(25.0);
        info_.progressive = s->codecpar->field_order == AV_FIELD_PROGRESSIVE;
        info_.videoCodec = avcodec_get_name(s->codecpar->codec_id);
    }
    if (audio_.index >= 0) {
        info_.hasAudio = true;
        DescribeAudio(input_->streams[audio_.index]->codecpar->sample_rate,
                      input_->streams[audio_.index]->codecpar->ch_layout);
        info_.audioCodec = avcodec_get_name(input_->streams[audio_.index]->codecpar->codec_id);
    }
    if (input_->duration > 0) info_.duration = double(input_->duration) / AV_TIME_BASE;
    info_.name = path_.string();
    info_.container = input_->iformat->name;
}

void MediaInput::DescribeVideo(int width, int height) {
    info_.width = width;
    info_.height = height;
}

void MediaInput::DescribeAudio(int sampleRate, const AVChannelLayout& layout) {
    info_.sampleRate = sampleRate;
    info_.channels = layout.nb_channels;
    info_.channelMask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
}

int MediaInput::FindStream(AVMediaType type, const std::optional<int>& track) const {
    const char* kind = av_get_media_type_string(type);
    if (!track) return DefaultStream(*input_, type);
    std::vector<int> tracks = TrackStreams(*input_, type);
    if (*track <= int(tracks.size())) return tracks[std::size_t(*track - 1)];
    const int seen = int(tracks.size());
    throw UsageError("--" + std::string(kind) + "-track " + std::to_string(*track) + ": the input '" +
                     path_.string() + "' has " + (seen == 0 ? "no" : std::to_string(seen)) + " " + kind +
                     (seen == 1 ? " track" : " tracks"));
}

std::string MediaInput::CodecOf(const Stream& stream) const {
    const AVCodecParameters& par = *input_->streams[stream.index]->codecpar;
    std::string kind = av_get_media_type_string(par.codec_type);
    // A tag libavformat does not know is all there is to name the codec by.
    if (par.codec_id == AV_CODEC_ID_NONE && par.codec_tag != 0) {
        char tag[AV_FOURCC_MAX_STRING_SIZE];
        return kind + " codec tagged '" + av_fourcc_make_string(tag, par.codec_tag) + "'";
    }
    return kind + " codec '" + avcodec_get_name(par.codec_id) + "'";
}

void MediaInput::OpenStream(Stream& stream) {
    const AVStream& s = *input_->streams[stream.index];
    const bool video = s.codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    const std::string codec = CodecOf(stream);
    const std::string leaveOut = video ? "; --no-video leaves the video out" : "; --no-audio leaves the sound out";
    // Pictures get as many threads as their decoder finds useful; one is
    // plenty for sound.
    CodecContextPtr decoder;
    int result = OpenStreamDecoder(s, video ? 0 : 1, decoder);
    if (result == AVERROR_DECODER_NOT_FOUND)
        throw ConversionError("no decoder for the " + codec + " of '" + path_.string() + "'" + leaveOut);
    if (result == AVERROR(ENOMEM)) throw std::bad_alloc();
    if (result < 0)
        throw ConversionError("cannot open the decoder of the " + codec + " of '" + path_.string() +
                              "': " + AvErrorText(result) + leaveOut);
    bool known = video ? decoder->width > 0 && decoder->height > 0
                       : decoder->sample_rate > 0 && decoder->ch_layout.nb_channels > 0;
    if (!known)
        throw ConversionError("the " + codec + " of '" + path_.string() + "' gives no " +
                              (video ? "picture size" : "sample rate or channel count") + leaveOut);
    if (video)
        DescribeVideo(decoder->width, decoder->height);
    else
        DescribeAudio(decoder->sample_rate, decoder->ch_layout);
    stream.decoder = std::move(decoder);
}

void MediaInput::OpenDecoders(bool wantAudio, bool wantVideo) {
    if (wantVideo && video_.index >= 0 && !video_.decoder) OpenStream(video_);
    if (wantAudio && audio_.index >= 0 && !audio_.decoder) OpenStream(audio_);
}

std::vector<std::string> MediaInput::UnusedStreams() const {
    std::vector<std::string> unused;
    for (const Stream* stream : {&video_, &audio_}) {
        if (stream->index < 0 || stream->decoder) continue;
        bool decodable = avcodec_find_decoder(input_->streams[stream->index]->codecpar->codec_id) != nullptr;
        unused.push_back("stream " + std::to_string(stream->index) + " of '" + path_.string() + "', in the " +
                         CodecOf(*stream) + ", is not converted" +
                         (decodable ? "" : "; this build has no decoder for it"));
    }
    return unused;
}

void MediaInput::Deliver(Stream& stream, bool video, FrameSink& sink, AVFrame& frame) {
    int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = stream.nextPts;
    int64_t length = video ? frame.pkt_duration : av_rescale_q(frame.nb_samples, {1, frame.sample_rate}, stream.timeBase);
    double duration = std::max<int64_t>(length, 0) * av_q2d(stream.timeBase);
    // A picture said to last longer than a minute lasts one frame: its
    // length comes from the same damaged time base as its stamps (which may
    // be too coarse to hold one frame).
    if (video && (length <= 0 || duration > kLongestPictureSeconds)) {
        duration = 1 / info_.frameRate;
        length = av_rescale_q(1, av_inv_q(av_d2q(info_.frameRate, 1 << 20)), stream.timeBase);
    }
    if (pts != AV_NOPTS_VALUE) stream.nextPts = pts + std::max<int64_t>(length, 0);
    double stamped = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(stream.timeBase) - origin_;
    double seconds = timeline_.Place(stream.index, stamped, duration);
    if (video)
        sink.OnVideoFrame(frame, seconds, duration);
    else
        sink.OnAudioFrame(frame, seconds);
    sink.OnProgress(seconds);
}

void MediaInput::Send(Stream& stream, bool video, FrameSink& sink, AVFrame& frame, const AVPacket* packet) {
    int result = avcodec_send_packet(stream.decoder.get(), packet);
    if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN)) {
        // One damaged packet: the decoder drops it, conceals what it can
        // and goes on with the next.
        ++decodeErrors_;
        lastDecodeError_ = result;
    }
    // At the end the drain goes on past a damaged frame, but not for ever.
    for (int failures = 0;;) {
        result = avcodec_receive_frame(stream.decoder.get(), &frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        if (result == AVERROR(ENOMEM)) throw std::bad_alloc();
        if (result < 0) {
            ++decodeErrors_;
            lastDecodeError_ = result;
            // The next packet picks up where this one failed.
            if (packet || ++failures > kMaxDrainFailures) return;
            continue;
        }
        Deliver(stream, video, sink, frame);
        av_frame_unref(&frame);
    }
}

std::string MediaInput::Run(FrameSink& sink, bool wantAudio, bool wantVideo) {
    PacketPtr packet(av_packet_alloc());
    FramePtr frame = AllocFrame();
    if (!packet) throw std::bad_alloc();
    Stream* wanted[2] = {wantAudio && audio_.index >= 0 ? &audio_ : nullptr,
                         wantVideo && video_.index >= 0 ? &video_ : nullptr};
    for (Stream* stream : wanted)
        if (stream && !stream->decoder) throw std::logic_error("MediaInput::Run before OpenDecoders");
    std::vector<double> streamEnds(input_->nb_streams, 0.0);
    std::string damage;
    libavErrorsBefore_ = LibavErrors();

    for (;;) {
        StopIfInterrupted();
        int result = av_read_frame(input_.get(), packet.get());
        if (result == AVERROR_EOF) break;
        if (result == AVERROR(EAGAIN)) continue;
        StopIfInterrupted();
        if (result < 0) {
            // What was read so far is still converted; the rest is lost.
            double reached = streamEnds.empty() ? 0 : *std::max_element(streamEnds.begin(), streamEnds.end());
            damage = "cannot read '" + path_.string() + "' beyond " + FormatSeconds(std::max(0.0, reached)) + ": " +
                     AvErrorText(result);
            break;
        }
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
            // A packet flagged corrupt (a reception drop-out, files joined
            // with cat, a short read) is decoded like any other: the decoder
            // conceals what it can.
            Send(*stream, i == 1, sink, *frame, packet.get());
        }
        av_packet_unref(packet.get());
    }
    for (int i = 0; i < 2; ++i)
        if (wanted[i]) Send(*wanted[i], i == 1, sink, *frame, nullptr);
    ReportDamage();
    if (damage.empty()) damage = CheckComplete(streamEnds, wanted);
    return damage;
}

void MediaInput::ReportDamage() const {
    if (decodeErrors_ > 0)
        std::cerr << "convhost: warning: " << decodeErrors_ << (decodeErrors_ == 1 ? " packet" : " packets") << " of '"
                  << path_.string() << "' could not be decoded (" << AvErrorText(lastDecodeError_)
                  << ") and " << (decodeErrors_ == 1 ? "was" : "were") << " skipped\n";
    else if (int concealed = LibavErrors() - libavErrorsBefore_; concealed > 0)
        // Said only in FFmpeg's messages, which are in the log.
        std::cerr << "convhost: warning: FFmpeg reported " << concealed << (concealed == 1 ? " error" : " errors")
                  << " while reading '" << path_.string()
                  << "'; what it could not read was skipped or concealed (--verbose shows its messages)\n";
    if (timeline_.Discontinuities() > 0)
        std::cerr << "convhost: warning: the time stamps of '" << path_.string() << "' jump "
                  << timeline_.Discontinuities() << (timeline_.Discontinuities() == 1 ? " time" : " times")
                  << "; the conversion goes on after each jump without a gap\n";
}

std::string MediaInput::CheckComplete(const std::vector<double>& streamEnds, Stream* const wanted[2]) const {
    // Demuxers end a cut-off file as if it were complete; the durations its
    // header promised tell the difference. A duration estimated from the
    // bit rate or from the time stamps at the file's end promises nothing,
    // and after a jump in the time stamps the file's own times no longer
    // say where its data ends.
    if (input_->duration_estimation_method != AVFMT_DURATION_FROM_STREAM || timeline_.Discontinuities() > 0)
        return {};
    for (int i = 0; i < 2; ++i) {
        if (!wanted[i]) continue;
        const AVStream* s = input_->streams[wanted[i]->index];
        if (s->duration <= 0 || s->start_time == AV_NOPTS_VALUE) continue;
        double expected = (s->start_time + s->duration) * av_q2d(s->time_base) - origin_;
        if (streamEnds[wanted[i]->index] < expected - kTruncationSlack) return Truncated(streamEnds[wanted[i]->index]);
    }
    if (input_->duration > 0) {
        // Containers differ on whether their duration counts from the first
        // time stamp or from zero; the earlier end is the one promised.
        double start = input_->start_time != AV_NOPTS_VALUE ? double(input_->start_time) / AV_TIME_BASE : 0;
        double duration = double(input_->duration) / AV_TIME_BASE;
        double end = duration > start ? std::min(duration, start + duration) : start + duration;
        double reached = streamEnds.empty() ? 0 : *std::max_element(streamEnds.begin(), streamEnds.end());
        if (reached < end - origin_ - kTruncationSlack) return Truncated(reached);
    }
    return {};
}

std::string MediaInput::Truncated(double seconds) const {
    return "'" + path_.string() + "' is damaged or truncated: its data ends at " +
           FormatSeconds(std::max(0.0, seconds)) +
           (info_.duration > 0 ? " of " + FormatSeconds(info_.duration) : std::string());
}

}  // namespace quellory::convhost
