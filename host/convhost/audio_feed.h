// Turns decoded audio into interleaved signed 16-bit PCM at the negotiated
// rate and channel count, handed on in blocks of a fixed size.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ffmpeg_ptr.h"

namespace quellory::convhost {

class AudioFeed {
public:
    using Writer = std::function<void(std::span<const uint8_t>)>;

    // Sample frames per block handed to the writer. Small enough that a
    // plugin's staging buffer always has room for the next block beside
    // what one call leaves behind, large enough to keep calls few.
    static constexpr int kBlockFrames = 4096;
    // A jump of the time stamps beyond this is a gap in the sound.
    static constexpr double kGapSeconds = 0.1;

    AudioFeed(int sampleRate, int channels, Writer writer);

    // Decoded audio that starts at `seconds`; a late start of the stream and
    // a gap in it are filled with silence so that audio and video stay in step.
    void Push(const AVFrame& audio, double seconds);
    // Ends the stream at `totalFrames` sample frames, adding silence when
    // fewer came; hands on the last, partial block.
    void Finish(int64_t totalFrames);

    // Sample frames produced so far (handed on or waiting in the block).
    int64_t FramesProduced() const { return produced_; }
    double EndSeconds() const { return double(produced_) / sampleRate_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

private:
    void Configure(const AVFrame& audio);
    void Append(const uint8_t** input, int inputFrames);
    void AppendSilence(int64_t frames);
    void FlushBlock();

    int sampleRate_;
    int channels_;
    Writer writer_;
    SwrPtr resampler_;
    int inputRate_ = 0;
    int inputFormat_ = -1;
    AVChannelLayout inputLayout_{};
    std::vector<uint8_t> block_;
    std::vector<uint8_t> scratch_;
    std::size_t blockFill_ = 0;
    int64_t produced_ = 0;
    bool started_ = false;
};

}  // namespace quellory::convhost
