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
    // Opens the file and its audio and video streams. Throws
    // ConversionError naming the file when it cannot be read as media, and
    // UsageError when it has no such track as asked for.
    explicit MediaInput(const std::filesystem::path& path, const StreamChoice& choice = {});

    SourceInfo Info() const override { return info_; }
    std::string Run(FrameSink& sink, bool wantAudio, bool wantVideo) override;

private:
    struct Stream {
        int index = -1;
        CodecContextPtr decoder;
        AVRational timeBase{0, 1};
        int64_t nextPts = AV_NOPTS_VALUE;  // for frames that carry no time
    };

    int FindStream(AVMediaType type, const std::optional<int>& track) const;
    void OpenStream(AVMediaType type, int index, Stream& stream);
    CodecContextPtr OpenDecoder(const AVStream& s, int threads) const;
    void Send(Stream& stream, bool video, FrameSink& sink, AVFrame& frame, const AVPacket* packet);
    void Deliver(Stream& stream, bool video, FrameSink& sink, AVFrame& frame);
    std::string CheckComplete(const std::vector<double>& streamEnds, Stream* const wanted[2]) const;
    void ReportDamage() const;
    [[noreturn]] void Fail(const std::string& what, int code) const;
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
