// Turns decoded pictures into the planar YUV 4:2:0 frames a plugin takes,
// through one libavfilter chain: deinterlacing, the frame rate (pictures
// dropped or repeated by their time), turning upright, scaling, black
// borders. Only the colour planes for the RGB565 layout are our own step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ffmpeg_ptr.h"
#include "filter_graph.h"
#include "options.h"

namespace quellory::convhost {

enum class ChromaMode {
    // The planes of the picture with red and blue exchanged, for a plugin
    // that computes its top five bits (declared red) from the first chroma
    // plane: the file then shows the source's colours.
    SwapForRgb565,
    // The picture's own planes (U first), unchanged.
    Raw,
};

// Packs one picture of the frame's final size (RGB24 for SwapForRgb565,
// YUV 4:2:0 for Raw) as I420: W×H luma, then two (W+1)/2 × (H+1)/2 chroma
// planes, no row padding.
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
    SwsPtr toYuv_;  // swap only: exchanged RGB -> YUV 4:2:0
    FramePtr rgb_;  // swap only, odd widths: the picture one column wider
    FramePtr yuv_;
    std::vector<uint8_t> packed_;
};

struct PicturePlan {
    FrameSize frame;          // what the plugin is handed
    FrameSize picture;        // the scaled picture, centred in the frame
    double frameRate = 15;
    int rotation = 0;         // clockwise degrees to stand upright
    Deinterlace deinterlace = Deinterlace::Auto;
    ChromaMode chroma = ChromaMode::SwapForRgb565;
    bool progressive = false;  // the input says its pictures are whole frames
};

// Whether the deinterlacer can take pictures of this size and pixel format:
// it needs every plane at least 3 columns wide and 4 lines high.
bool CanDeinterlace(int width, int height, int format);

// The filter chain of a plan for pictures of the given size and pixel
// format, after the buffer source; `startSeconds` is where its first frame
// goes. The deinterlacer is left out where it is off, where the input is
// progressive and --deinterlace is auto, and where it cannot run.
std::string VideoFilters(const PicturePlan& plan, int width, int height, int format, double startSeconds);

class VideoFeed {
public:
    using Writer = std::function<void(std::span<const uint8_t>)>;

    VideoFeed(const PicturePlan& plan, Writer writer);
    ~VideoFeed();

    // A decoded picture shown from `seconds` (on the output's time line) on
    // for `duration` seconds.
    void Push(const AVFrame& picture, double seconds, double duration);
    // Ends the stream and repeats the last frame up to `totalFrames`.
    void Finish(int64_t totalFrames);
    // Ends the chain so that FramesWritten() counts every picture pushed.
    void Flush();

    // Where the last picture ends, in seconds; 0 before any picture.
    double EndSeconds() const { return endSeconds_; }
    int64_t FramesWritten() const { return written_; }
    double frameRate() const { return plan_.frameRate; }

private:
    struct Source {
        int width = 0, height = 0, format = -1;
        AVRational aspect{0, 1};
        bool operator==(const Source& o) const {
            return width == o.width && height == o.height && format == o.format && av_cmp_q(aspect, o.aspect) == 0;
        }
    };
    void Build(const Source& source);
    void Close(double seconds);
    void Drain();

    void Write(const AVFrame& frame);
    // Writes the held frame, if any, and lets it go.
    void WriteHeld();

    PicturePlan plan_;
    PictureConverter converter_;
    Writer writer_;
    std::unique_ptr<FilterGraph> graph_;
    // The chain's latest frame, written once the next one comes: the very
    // last is written only if the stream reaches its slot.
    FramePtr held_;
    bool holding_ = false;
    FramePtr pushed_ = AllocFrame();  // the reference handed to the chain
    Source source_;
    std::span<const uint8_t> last_;
    int64_t written_ = 0;
    double endSeconds_ = 0;
};

}  // namespace quellory::convhost
