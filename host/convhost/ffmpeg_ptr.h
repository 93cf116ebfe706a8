// Owning pointers for the FFmpeg objects the host uses, and error text.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace quellory::convhost {

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct InputContextDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct SwsDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

// av_frame_alloc that throws std::bad_alloc instead of returning null.
FramePtr AllocFrame();

// The text FFmpeg gives for an AVERROR code; a code it has no text for
// (a decoder's own) reads as invalid data, never as a bare number.
std::string AvErrorText(int code);

// The name to hand libavformat for a path: a local file is read as that file
// even when its name looks like a protocol ("pipe:1.mp4", "take:2.mkv");
// other names go as they are, so FFmpeg's network inputs still open.
std::string InputUrl(const std::filesystem::path& path);

}  // namespace quellory::convhost
