// A media file read with libavformat and decoded with libavcodec.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ffmpeg_ptr.h"
#include "frame_source.h"

namespace quellory::convhost {

class MediaInput : public FrameSource {
public:
    // Opens the file and its best audio and video streams. Throws
    // ConversionError naming the file when it cannot be read as media.
    explicit MediaInput(const std::filesystem::path& path);

    SourceInfo Info() const override { return info_; }
    void Run(FrameSink& sink, bool wantAudio, bool wantVideo) override;

private:
    struct Stream {
        int index = -1;
        CodecContextPtr decoder;
        AVRational timeBase{0, 1};
        int64_t nextPts = AV_NOPTS_VALUE;  // for frames that carry no time
    };

    void OpenStream(AVMediaType type, Stream& stream);
    void Deliver(Stream& stream, bool video, FrameSink& sink, AVFrame& frame);
    void Drain(Stream& stream, bool video, FrameSink& sink, AVFrame& frame);
    void CheckComplete(const std::vector<double>& streamEnds, Stream* const wanted[2]) const;
    [[noreturn]] void Fail(const std::string& what, int code) const;
    [[noreturn]] void Truncated(double seconds) const;

    std::filesystem::path path_;
    InputContextPtr input_;
    Stream audio_;
    Stream video_;
    SourceInfo info_;
    double origin_ = 0;  // seconds of the earliest stream start
};

}  // namespace quellory::convhost
