// Turns decoded audio into interleaved signed 16-bit PCM at the negotiated
// rate and channel count, through one libavfilter chain (aresample: the
// rate, the channel layout and the time stamps), handed on in blocks of a
// fixed size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ffmpeg_ptr.h"
#include "filter_graph.h"

namespace quellory::convhost {

class AudioFeed {
public:
    using Writer = std::function<void(std::span<const uint8_t>)>;

    // Sample frames per block handed to the writer. Small enough that a
    // plugin's staging buffer always has room for the next block beside
    // what one call leaves behind, large enough to keep calls few.
    static constexpr int kBlockFrames = 4096;
    // Sound further from its time stamp than this gets silence or loses
    // samples; less than one frame of any common audio codec.
    static constexpr double kMaxDriftSeconds = 0.02;

    // The output carries the default layout for `channels` (the one the
    // plugins assume for a bare channel count).
    AudioFeed(int sampleRate, int channels, Writer writer);
    ~AudioFeed();

    // Decoded audio that starts at `seconds` on the output's time line. A
    // late start and gaps are filled with silence, overlaps dropped, so
    // that the sound stays with its time stamps.
    void Push(const AVFrame& audio, double seconds);
    // Ends the chain, so that FramesProduced() counts all the sound.
    void Flush();
    // Ends the stream at `totalFrames` sample frames, adding silence when
    // fewer came; hands on the last, partial block.
    void Finish(int64_t totalFrames);

    // Sample frames produced so far (handed on or waiting in the block).
    int64_t FramesProduced() const { return produced_; }
    double EndSeconds() const { return double(produced_) / sampleRate_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

private:
    void Build(const AVFrame& audio);
    bool SameSource(const AVFrame& audio) const;
    void Close();
    void Drain();
    void Append(const uint8_t* pcm, int64_t frames);  // null: silence
    void FlushBlock();

    int sampleRate_;
    int channels_;
    std::string outputLayout_;
    Writer writer_;
    std::unique_ptr<FilterGraph> graph_;
    FramePtr pushed_ = AllocFrame();  // the reference handed to the chain
    int sourceRate_ = 0;
    int sourceFormat_ = -1;
    AVChannelLayout sourceLayout_{};
    int64_t endPts_ = 0;  // where the last input ends, in input samples
    std::vector<uint8_t> block_;
    std::size_t blockFill_ = 0;
    int64_t produced_ = 0;
};

// A channel layout as libavfilter's options take it ("5.1", "stereo");
// a layout that is not a plain speaker mask (unknown or custom order) is
// taken as the default one for its count.
std::string LayoutText(const AVChannelLayout& layout);

}  // namespace quellory::convhost
