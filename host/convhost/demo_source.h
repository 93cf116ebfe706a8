// The built-in source of --demo: moving colour bars with a 1 kHz tone,
// generated in code so the demo needs no input file.
#pragma once

#include "ffmpeg_ptr.h"
#include "frame_source.h"

namespace quellory::convhost {

class DemoSource : public FrameSource {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr AVRational kFrameRate{30000, 1001};
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr double kSeconds = 10.0;
    static constexpr int kAudioFrameSamples = 1152;

    SourceInfo Info() const override;
    std::string Run(FrameSink& sink, bool wantAudio, bool wantVideo) override;

    // Picture `index`: eight bars, moved to the right by four pixels a frame.
    static void DrawBars(AVFrame& picture, int64_t index);
};

}  // namespace quellory::convhost
