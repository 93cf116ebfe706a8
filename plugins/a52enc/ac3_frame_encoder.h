// One instance of libavcodec's fixed-point AC-3 encoder, fed one frame of
// interleaved signed 16-bit PCM at a time and writing each sync frame at the
// start of a buffer that its owner lends it.
#pragma once

#include <cstddef>
#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace a52enc {

class Ac3FrameEncoder {
public:
    // An AC-3 frame carries this many samples per channel.
    static constexpr int kSamplesPerFrame = 1536;

    Ac3FrameEncoder() = default;
    ~Ac3FrameEncoder();
    Ac3FrameEncoder(const Ac3FrameEncoder&) = delete;
    Ac3FrameEncoder& operator=(const Ac3FrameEncoder&) = delete;

    // Initialises the library for one stream; the values go to the library
    // unchanged and only its verdict decides. Every frame is written at the
    // start of `output`, which must outlive the stream. False (and nothing
    // kept) when the library refuses the parameters.
    bool Open(int32_t sampleRate, int32_t channels, int32_t bitRate, uint8_t* output,
              std::size_t outputCapacity);

    // Ends the stream without a final frame and frees the library instance.
    void Release();

    bool isOpen() const { return context_ != nullptr; }
    int channels() const;
    // The bit rate the library settled on (it moves any request to the
    // nearest A/52 rate).
    int64_t bitRate() const;

    // Encodes kSamplesPerFrame × channels() interleaved samples into one
    // sync frame at the start of the output buffer and returns its length in
    // bytes, or 0 when the library could not encode the block.
    int EncodeFrame(const int16_t* interleaved);

private:
    static int ProvideOutput(AVCodecContext* context, AVPacket* packet, int flags);

    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    uint8_t* output_ = nullptr;
    std::size_t outputCapacity_ = 0;
    int64_t nextPts_ = 0;
};

}  // namespace a52enc
