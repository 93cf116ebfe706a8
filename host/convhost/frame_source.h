// A source of decoded audio and video frames with their times.
#pragma once

#include <string>

#include "negotiation.h"

struct AVFrame;

namespace quellory::convhost {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // `seconds` counts from the start of the source (the earliest stream),
    // on one time line for all streams; `duration` is how long the frame
    // lasts, in seconds.
    virtual void OnVideoFrame(const AVFrame& frame, double seconds, double duration) = 0;
    virtual void OnAudioFrame(const AVFrame& frame, double seconds) = 0;
    // How far the source has got, for the progress line.
    virtual void OnProgress(double seconds) { (void)seconds; }
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual SourceInfo Info() const = 0;
    // Delivers every frame of the wanted streams in decoding order, the
    // decoders drained to the end. Returns what was wrong with the source
    // when its data ended early or could not be read to the end (the frames
    // before that are delivered), empty when it was whole. Throws
    // ConversionError only when nothing more can be done.
    virtual std::string Run(FrameSink& sink, bool wantAudio, bool wantVideo) = 0;
};

}  // namespace quellory::convhost
