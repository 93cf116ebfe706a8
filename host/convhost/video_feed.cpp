#include "video_feed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "errors.h"
#include "picture_geometry.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace quellory::convhost {
namespace {

// Bicubic, as ffmpeg scales by default. SWS_ACCURATE_RND is left out: with
// it the RGB round trip lost about 11 dB on colour bars, and it is slower.
constexpr int kScaleFlags = SWS_BICUBIC;
// The time base of the chain's input: microseconds.
constexpr AVRational kTimeBase{1, 1000000};

FramePtr AllocPicture(AVPixelFormat format, int width, int height) {
    FramePtr frame = AllocFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
    return frame;
}

// Threads for the chain's slices. The decoder keeps the processors busy
// and waking a thread costs about as much as scaling a few hundred
// thousand pixels: the scaler alone gets one for 640x480 and four for
// 1080p, the deinterlacer's heavier work four from a DVD's size on
// (measured).
int SliceThreads(int width, int height, bool deinterlacing) {
    return deinterlacing ? 4 : std::clamp(int(int64_t(width) * height / 400000), 1, 4);
}

bool Deinterlaces(const PicturePlan& plan, int width, int height, int format) {
    bool wanted = plan.deinterlace == Deinterlace::On || (plan.deinterlace == Deinterlace::Auto && !plan.progressive);
    return wanted && CanDeinterlace(width, height, format);
}

std::string Rational(AVRational q) { return std::to_string(q.num) + "/" + std::to_string(q.den); }

// libswscale refuses some sizes that libavutil accepts (a width of 699115 for
// 48 rows, from a damaged aspect ratio), and libavfilter's scale filter leaks
// what it had set up when it does: the scaling is tried on its own first.
void CheckScalable(int width, int height, int rotation, FrameSize picture, ChromaMode chroma) {
    if (rotation == 90 || rotation == 270) std::swap(width, height);
    SwsPtr probe(sws_getContext(width, height, AV_PIX_FMT_YUV420P, picture.width, picture.height,
                                chroma == ChromaMode::SwapForRgb565 ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUV420P,
                                kScaleFlags, nullptr, nullptr, nullptr));
    if (!probe)
        throw ConversionError("a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                              " pixels cannot be scaled to " + std::to_string(picture.width) + "x" +
                              std::to_string(picture.height));
}

}  // namespace

PictureConverter::PictureConverter(int width, int height, ChromaMode mode)
    : width_(width), height_(height), mode_(mode) {
    int chroma = ((width + 1) / 2) * ((height + 1) / 2);
    packed_.resize(std::size_t(width) * height + 2 * std::size_t(chroma));
    if (mode_ == ChromaMode::SwapForRgb565) {
        // libswscale's RGB to 4:2:0 conversion mixes the last chroma column
        // of an odd width with grey: an odd width is converted one column
        // wider, that column a copy of the last, and cut back when packed.
        int even = width + (width & 1);
        yuv_ = AllocPicture(AV_PIX_FMT_YUV420P, even, height);
        if (even != width) rgb_ = AllocPicture(AV_PIX_FMT_RGB24, even, height);
        // The same bytes read as BGR: red and blue exchange places.
        toYuv_.reset(sws_getContext(even, height, AV_PIX_FMT_BGR24, even, height, AV_PIX_FMT_YUV420P, kScaleFlags,
                                    nullptr, nullptr, nullptr));
        if (!toYuv_) throw ConversionError("cannot convert pictures to YUV 4:2:0");
        sws_setColorspaceDetails(toYuv_.get(), sws_getCoefficients(SWS_CS_ITU601), 1,
                                 sws_getCoefficients(SWS_CS_ITU601), 0, 0, 1 << 16, 1 << 16);
    }
}

std::span<const uint8_t> PictureConverter::Convert(const AVFrame& picture) {
    if (picture.width != width_ || picture.height != height_)
        throw ConversionError("the filters gave a picture of " + std::to_string(picture.width) + "x" +
                              std::to_string(picture.height) + " instead of " + std::to_string(width_) + "x" +
                              std::to_string(height_));
    if (mode_ == ChromaMode::Raw) {
        Pack(picture);
        return packed_;
    }
    const uint8_t* const* rgb = picture.data;
    const int* lines = picture.linesize;
    if (rgb_) {
        for (int row = 0; row < height_; ++row) {
            uint8_t* to = rgb_->data[0] + std::ptrdiff_t(row) * rgb_->linesize[0];
            std::memcpy(to, picture.data[0] + std::ptrdiff_t(row) * picture.linesize[0], 3 * std::size_t(width_));
            std::memcpy(to + 3 * width_, to + 3 * (width_ - 1), 3);
        }
        rgb = rgb_->data;
        lines = rgb_->linesize;
    }
    sws_scale(toYuv_.get(), rgb, lines, 0, height_, yuv_->data, yuv_->linesize);
    Pack(*yuv_);
    return packed_;
}

void PictureConverter::Pack(const AVFrame& yuv) {
    uint8_t* out = packed_.data();
    for (int plane = 0; plane < 3; ++plane) {
        int w = plane == 0 ? width_ : (width_ + 1) / 2;
        int h = plane == 0 ? height_ : (height_ + 1) / 2;
        for (int row = 0; row < h; ++row, out += w)
            std::memcpy(out, yuv.data[plane] + std::ptrdiff_t(row) * yuv.linesize[plane], w);
    }
}

bool CanDeinterlace(int width, int height, int format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(format));
    if (!desc) return false;
    return AV_CEIL_RSHIFT(width, desc->log2_chroma_w) >= 3 && AV_CEIL_RSHIFT(height, desc->log2_chroma_h) >= 4 &&
           width >= 3 && height >= 4;
}

std::string VideoFilters(const PicturePlan& plan, int width, int height, int format, double startSeconds) {
    std::string chain;
    auto add = [&chain](const std::string& filter) {
        if (filter.empty()) return;
        if (!chain.empty()) chain += ',';
        chain += filter;
    };
    // Dropping first spares the later filters the pictures that go. The
    // deinterlacer then weaves each kept picture with the kept pictures
    // beside it: within 0.1 dB of weaving every picture (measured on
    // interlaced 25 fps to 15), at three fifths of the work.
    char start[32];
    std::snprintf(start, sizeof start, "%.6f", startSeconds);
    add("fps=fps=" + Rational(av_d2q(plan.frameRate, 1 << 20)) + ":start_time=" + start);
    if (Deinterlaces(plan, width, height, format))
        add(std::string("bwdif=mode=send_frame:parity=auto:deint=") +
            (plan.deinterlace == Deinterlace::On ? "all" : "interlaced"));
    add(RotationFilters(plan.rotation));
    bool swap = plan.chroma == ChromaMode::SwapForRgb565;
    // The large picture is scaled in YUV, which is cheaper than scaling it
    // into RGB; its own matrix comes with each frame (YUV to YUV keeps it),
    // the range becomes limited. The plugin's formula is BT.601 limited.
    // A source with full chroma (RGB, 4:4:4) stays so until it is in RGB:
    // libswscale's RGB to 4:2:0 conversion mixes the last chroma column of
    // an odd width with grey.
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(format));
    bool fullChroma = swap && desc && desc->log2_chroma_w == 0;
    // Shrunk to a half or less both ways, averaging the area each output
    // pixel covers halves the scaler's taps against bicubic: 0.03 dB on
    // 1080p to 320x240, 0.3 dB at exactly a half (640x480) and 0.2 dB on
    // a DVD's 720x576, where the scale was the picture chain's longest
    // step; bilinear would lose 1.1 dB at a half (measured).
    int across = plan.rotation == 90 || plan.rotation == 270 ? height : width;
    int down = plan.rotation == 90 || plan.rotation == 270 ? width : height;
    bool shrinks = 2 * plan.picture.width <= across && 2 * plan.picture.height <= down;
    add("scale=w=" + std::to_string(plan.picture.width) + ":h=" + std::to_string(plan.picture.height) +
        (shrinks ? ":flags=area" : ":flags=bicubic") + (swap ? ":out_range=tv" : ":out_color_matrix=bt601:out_range=tv"));
    add(fullChroma ? "format=yuv444p" : "format=yuv420p");
    if (!(plan.picture == plan.frame))
        add("pad=w=" + std::to_string(plan.frame.width) + ":h=" + std::to_string(plan.frame.height) +
            ":x=" + std::to_string((plan.frame.width - plan.picture.width) / 2) +
            ":y=" + std::to_string((plan.frame.height - plan.picture.height) / 2) + ":color=black");
    // The small frame goes to RGB for the exchange of red and blue, read
    // with the matrix the frame carries.
    if (swap) add("scale=flags=bicubic:out_range=pc,format=rgb24");
    return chain;
}

VideoFeed::VideoFeed(const PicturePlan& plan, Writer writer)
    : plan_(plan), converter_(plan.frame.width, plan.frame.height, plan.chroma), writer_(std::move(writer)),
      held_(AllocFrame()) {}

VideoFeed::~VideoFeed() = default;

void VideoFeed::Build(const Source& source) {
    CheckScalable(source.width, source.height, plan_.rotation, plan_.picture, plan_.chroma);
    char args[256];
    AVRational aspect = source.aspect.num > 0 && source.aspect.den > 0 ? source.aspect : AVRational{1, 1};
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", source.width,
                  source.height, source.format, kTimeBase.num, kTimeBase.den, aspect.num, aspect.den);
    // A new chain (after a change of size or format) goes on where the
    // frames written so far end.
    graph_ = std::make_unique<FilterGraph>(AVMEDIA_TYPE_VIDEO, args,
                                           VideoFilters(plan_, source.width, source.height, source.format,
                                                        double(written_ + holding_) / plan_.frameRate),
                                           SliceThreads(source.width, source.height,
                                                        Deinterlaces(plan_, source.width, source.height, source.format)));
    source_ = source;
}

void VideoFeed::Push(const AVFrame& picture, double seconds, double duration) {
    Source source{picture.width, picture.height, picture.format, picture.sample_aspect_ratio};
    if (graph_ && !(source == source_)) {
        Close(seconds);
        WriteHeld();
    }
    if (!graph_) Build(source);
    AVFrame* frame = pushed_.get();
    if (av_frame_ref(frame, &picture) < 0) throw std::bad_alloc();
    frame->pts = std::llround(seconds / av_q2d(kTimeBase));
    frame->pkt_duration = std::llround(std::max(0.0, duration) / av_q2d(kTimeBase));
    graph_->Push(frame);
    Drain();
    endSeconds_ = std::max(endSeconds_, seconds + duration);
}

void VideoFeed::Write(const AVFrame& frame) {
    last_ = converter_.Convert(frame);
    writer_(last_);
    ++written_;
}

void VideoFeed::WriteHeld() {
    if (holding_) Write(*held_);
    av_frame_unref(held_.get());
    holding_ = false;
}

void VideoFeed::Drain() {
    graph_->Pull([this](AVFrame& frame) {
        WriteHeld();
        av_frame_move_ref(held_.get(), &frame);
        holding_ = true;
    });
}

void VideoFeed::Close(double seconds) {
    graph_->Close(std::llround(seconds / av_q2d(kTimeBase)));
    Drain();
    graph_.reset();
}

void VideoFeed::Flush() {
    if (graph_) Close(endSeconds_);
    // The frame rate filter shows the last picture in the slot nearest its
    // time even when the stream ends before that slot: the frame count stays
    // the one nearest the stream's length, as for every other slot.
    int64_t slots = std::max<int64_t>(1, std::llround(endSeconds_ * plan_.frameRate));
    if (holding_ && written_ < slots) Write(*held_);
    av_frame_unref(held_.get());
    holding_ = false;
}

void VideoFeed::Finish(int64_t totalFrames) {
    Flush();
    while (!last_.empty() && written_ < totalFrames) {
        writer_(last_);
        ++written_;
    }
}

}  // namespace quellory::convhost
