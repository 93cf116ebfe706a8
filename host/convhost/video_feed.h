// Turns decoded pictures into the planar YUV 4:2:0 frames a plugin takes:
// scaled to the negotiated size and brought to the negotiated frame rate by
// dropping or repeating frames by their time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ffmpeg_ptr.h"

namespace quellory::convhost {

enum class ChromaMode {
    // The planes of the picture with red and blue exchanged, for a plugin
    // that computes its top five bits (declared red) from the first chroma
    // plane: the file then shows the source's colours.
    SwapForRgb565,
    // The picture's own planes (U first), unchanged.
    Raw,
};

// Converts one picture to packed I420: W×H luma, then two (W+1)/2 × (H+1)/2
// chroma planes, no row padding.
class PictureConverter {
public:
    PictureConverter(int width, int height, ChromaMode mode);

    // The converted frame, valid until the next call.
    std::span<const uint8_t> Convert(const AVFrame& picture);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    void Pack(const AVFrame& yuv);

    int width_;
    int height_;
    ChromaMode mode_;
    SwsPtr toTarget_;   // picture -> RGB (swap) or -> YUV 4:2:0 (raw), scaled
    SwsPtr toYuv_;      // swap only: exchanged RGB -> YUV 4:2:0
    struct ColourKey {  // a new scaler comes with a new source size or format
        int width = 0, height = 0, format = -1;
        int space = -1;
        bool full = false;
        bool operator==(const ColourKey&) const = default;
    };
    ColourKey colourKey_;  // the matrix toTarget_ was last given
    FramePtr rgb_;
    FramePtr yuv_;
    std::vector<uint8_t> packed_;
};

class VideoFeed {
public:
    using Writer = std::function<void(std::span<const uint8_t>)>;

    VideoFeed(int width, int height, double frameRate, ChromaMode mode, Writer writer);

    // A decoded picture shown from `seconds` on for `duration` seconds.
    void Push(const AVFrame& picture, double seconds, double duration);
    // Writes frames up to `totalFrames`, repeating the last picture.
    void Finish(int64_t totalFrames);

    // Where the last picture ends, in seconds; 0 before any picture.
    double EndSeconds() const { return endSeconds_; }
    int64_t FramesWritten() const { return written_; }
    double frameRate() const { return frameRate_; }

private:
    void EmitHeldUntil(int64_t slot);

    PictureConverter converter_;
    double frameRate_;
    Writer writer_;
    FramePtr held_;
    bool holding_ = false;
    bool heldConverted_ = false;
    std::span<const uint8_t> heldFrame_;
    int64_t written_ = 0;
    double endSeconds_ = 0;
};

}  // namespace quellory::convhost
