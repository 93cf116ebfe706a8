#include "video_feed.h"

#include <cmath>
#include <cstring>

#include "errors.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace quellory::convhost {
namespace {

// Bicubic, as ffmpeg scales by default. SWS_ACCURATE_RND is left out: with
// it the RGB round trip lost about 11 dB on colour bars, and it is slower.
constexpr int kScaleFlags = SWS_BICUBIC;

FramePtr AllocPicture(AVPixelFormat format, int width, int height) {
    FramePtr frame = AllocFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
    return frame;
}

bool FullRange(const AVFrame& picture) {
    if (picture.color_range == AVCOL_RANGE_JPEG) return true;
    switch (picture.format) {
        case AV_PIX_FMT_YUVJ420P: case AV_PIX_FMT_YUVJ422P: case AV_PIX_FMT_YUVJ444P: return true;
        default: return false;
    }
}

// The picture's own matrix; unknown pictures are taken as BT.601, as
// players take standard-definition video.
int SourceColorspace(const AVFrame& picture) {
    switch (picture.colorspace) {
        case AVCOL_SPC_BT709: return SWS_CS_ITU709;
        case AVCOL_SPC_FCC: return SWS_CS_FCC;
        case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL: case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
        default: return SWS_CS_ITU601;
    }
}

SwsPtr MakeScaler(const AVFrame& source, AVPixelFormat target, int width, int height) {
    SwsPtr scaler(sws_getContext(source.width, source.height, AVPixelFormat(source.format), width, height,
                                 target, kScaleFlags, nullptr, nullptr, nullptr));
    if (!scaler)
        throw ConversionError(std::string("cannot convert pictures of ") +
                              (av_get_pix_fmt_name(AVPixelFormat(source.format)) ?: "unknown format"));
    return scaler;
}

void SetColour(SwsContext* scaler, int sourceSpace, bool sourceFull, int targetSpace, bool targetFull) {
    sws_setColorspaceDetails(scaler, sws_getCoefficients(sourceSpace), sourceFull,
                             sws_getCoefficients(targetSpace), targetFull, 0, 1 << 16, 1 << 16);
}

}  // namespace

PictureConverter::PictureConverter(int width, int height, ChromaMode mode)
    : width_(width), height_(height), mode_(mode) {
    int chroma = ((width + 1) / 2) * ((height + 1) / 2);
    packed_.resize(std::size_t(width) * height + 2 * std::size_t(chroma));
    if (mode_ == ChromaMode::Raw) {
        yuv_ = AllocPicture(AV_PIX_FMT_YUV420P, width, height);
    } else {
        // libswscale's RGB to 4:2:0 conversion mixes the last chroma column
        // of an odd width with grey: an odd width is converted one column
        // wider, that column a copy of the last, and cut back when packed.
        int even = width + (width & 1);
        yuv_ = AllocPicture(AV_PIX_FMT_YUV420P, even, height);
        rgb_ = AllocPicture(AV_PIX_FMT_RGB24, even, height);
    }
}

std::span<const uint8_t> PictureConverter::Convert(const AVFrame& picture) {
    // One context serves every picture of a stream; a change of size or
    // format mid-stream gets a fresh one.
    bool full = FullRange(picture);
    int space = SourceColorspace(picture);
    if (mode_ == ChromaMode::Raw) {
        toTarget_.reset(sws_getCachedContext(toTarget_.release(), picture.width, picture.height,
                                             AVPixelFormat(picture.format), width_, height_, AV_PIX_FMT_YUV420P,
                                             kScaleFlags, nullptr, nullptr, nullptr));
        if (!toTarget_) toTarget_ = MakeScaler(picture, AV_PIX_FMT_YUV420P, width_, height_);
        sws_scale(toTarget_.get(), picture.data, picture.linesize, 0, picture.height, yuv_->data, yuv_->linesize);
    } else {
        toTarget_.reset(sws_getCachedContext(toTarget_.release(), picture.width, picture.height,
                                             AVPixelFormat(picture.format), width_, height_, AV_PIX_FMT_RGB24,
                                             kScaleFlags, nullptr, nullptr, nullptr));
        if (!toTarget_) toTarget_ = MakeScaler(picture, AV_PIX_FMT_RGB24, width_, height_);
        // Setting the matrix rebuilds the scaler's tables: only on a change.
        ColourKey key{picture.width, picture.height, picture.format, space, full};
        if (!(key == colourKey_)) {
            SetColour(toTarget_.get(), space, full, SWS_CS_ITU601, true);
            colourKey_ = key;
        }
        sws_scale(toTarget_.get(), picture.data, picture.linesize, 0, picture.height, rgb_->data, rgb_->linesize);
        const int even = rgb_->width;
        if (even != width_)
            for (int row = 0; row < height_; ++row) {
                uint8_t* last = rgb_->data[0] + std::ptrdiff_t(row) * rgb_->linesize[0] + 3 * (width_ - 1);
                std::memcpy(last + 3, last, 3);
            }
        if (!toYuv_) {
            // The same bytes read as BGR: red and blue exchange places.
            toYuv_.reset(sws_getContext(even, height_, AV_PIX_FMT_BGR24, even, height_, AV_PIX_FMT_YUV420P,
                                        kScaleFlags, nullptr, nullptr, nullptr));
            if (!toYuv_) throw ConversionError("cannot convert pictures to YUV 4:2:0");
            SetColour(toYuv_.get(), SWS_CS_ITU601, true, SWS_CS_ITU601, false);
        }
        sws_scale(toYuv_.get(), rgb_->data, rgb_->linesize, 0, height_, yuv_->data, yuv_->linesize);
    }
    Pack(*yuv_);
    return packed_;
}

void PictureConverter::Pack(const AVFrame& yuv) {
    uint8_t* out = packed_.data();
    for (int plane = 0; plane < 3; ++plane) {
        int w = plane == 0 ? width_ : (width_ + 1) / 2;
        int h = plane == 0 ? height_ : (height_ + 1) / 2;
        for (int row = 0; row < h; ++row, out += w) std::memcpy(out, yuv.data[plane] + row * yuv.linesize[plane], w);
    }
}

VideoFeed::VideoFeed(int width, int height, double frameRate, ChromaMode mode, Writer writer)
    : converter_(width, height, mode), frameRate_(frameRate), writer_(std::move(writer)), held_(AllocFrame()) {}

void VideoFeed::Push(const AVFrame& picture, double seconds, double duration) {
    // Each picture belongs to the output slot nearest its time; a later
    // picture for the same slot replaces it (drop), a slot without a
    // picture of its own shows the one before (repeat).
    int64_t slot = std::max<int64_t>(0, std::llround(seconds * frameRate_));
    if (holding_) EmitHeldUntil(slot);
    av_frame_unref(held_.get());
    if (av_frame_ref(held_.get(), &picture) < 0) throw std::bad_alloc();
    holding_ = true;
    heldConverted_ = false;
    endSeconds_ = std::max(endSeconds_, seconds + duration);
}

void VideoFeed::EmitHeldUntil(int64_t slot) {
    while (written_ < slot) {
        // Pictures that fall between slots are dropped unconverted.
        if (!heldConverted_) {
            heldFrame_ = converter_.Convert(*held_);
            heldConverted_ = true;
        }
        writer_(heldFrame_);
        ++written_;
    }
}

void VideoFeed::Finish(int64_t totalFrames) {
    if (holding_) EmitHeldUntil(totalFrames);
}

}  // namespace quellory::convhost
