// A media file read with libavformat and decoded with libavcodec.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ffmpeg_ptr.h"
#include "frame_source.h"
#include "media_timeline.h"

namespace quellory::convhost {

// Which streams to read: the default ones, or the Nth of their kind
// (counted from 1).
struct StreamChoice {
    std::optional<int> audioTrack;
    std::optional<int> videoTrack;
};

class MediaInput : public FrameSource {
public:
    // Opens the file and chooses its audio and video streams, whose form
    // Info gives as the file states it; no decoder is opened yet. Throws
    // ConversionError naming the file when it cannot be read as media, and
    // UsageError when it has no such track as asked for.
    explicit MediaInput(const std::filesystem::path& path, const StreamChoice& choice = {});

    // Opens the decoders of the chosen streams a conversion takes, and only
    // those, before anything is written; Info then gives their form as the
    // decoders read it. Throws ConversionError naming the codec when a
    // wanted stream cannot be decoded (no decoder in this build, one that
    // fails to open, or a form it cannot tell).
    void OpenDecoders(bool wantAudio, bool wantVideo);
    // The chosen streams whose decoder was not opened, each said in a
    // sentence with its codec, and whether this build could decode it.
    std::vector<std::string> UnusedStreams() const;

    SourceInfo Info() const override { return info_; }
    // Decodes the wanted streams whose decoders OpenDecoders opened.
    std::string Run(FrameSink& sink, bool wantAudio, bool wantVideo) override;

private:
    struct Stream {
        int index = -1;
        CodecContextPtr decoder;
        AVRational timeBase{0, 1};
        int64_t nextPts = AV_NOPTS_VALUE;  // for frames that carry no time
    };

    int FindStream(AVMediaType type, const std::optional<int>& track) const;
    void OpenStream(Stream& stream);
    void DescribeVideo(int width, int height);
    void DescribeAudio(int sampleRate, const AVChannelLayout& layout);
    std::string CodecOf(const Stream& stream) const;
    void Send(Stream& stream, bool video, FrameSink& sink, AVFrame& frame, const AVPacket* packet);
    void Deliver(Stream& stream, bool video, FrameSink& sink, AVFrame& frame);
    std::string CheckComplete(const std::vector<double>& streamEnds, Stream* const wanted[2]) const;
    void ReportDamage() const;
    std::string Truncated(double seconds) const;

    std::filesystem::path path_;
    InputContextPtr input_;
    Stream audio_;
    Stream video_;
    SourceInfo info_;
    double origin_ = 0;  // seconds of the earliest stream start
    MediaTimeline timeline_;
    int decodeErrors_ = 0;
    int lastDecodeError_ = 0;
    int libavErrorsBefore_ = 0;  // FFmpeg's error messages before the decoding
};

}  // namespace quellory::convhost
