// The AC-3 encoder's module-wide state: the output buffer the library writes
// each frame into, the staging buffer that cuts the host's PCM into whole
// frames, and the library encoder itself. The plugin keeps one instance, so
// one loaded module encodes one stream at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ac3_frame_encoder.h"
#include "plugin_interface.h"

namespace a52enc {

class EncoderState {
public:
    static constexpr std::size_t kOutputBufferBytes = 0x80000;
    // The input of one frame for a two-channel stream, and what GetOutput
    // reports as the size whatever the channel count.
    static constexpr int32_t kStereoBlockBytes = 0x1800;
    static constexpr int32_t kOpenResult = 100;

    // Allocates like new (std::nothrow) uint8_t[bytes]; tests substitute a
    // failing one.
    using Allocator = uint8_t* (*)(std::size_t bytes);
    static uint8_t* AllocateBytes(std::size_t bytes);

    constexpr explicit EncoderState(Allocator allocate = AllocateBytes) : allocate_(allocate) {}

    // Starts a new stream, abandoning any open one and its staged PCM.
    // Returns 100 whatever the library says of the parameters.
    int32_t Open(const MediaParams* params);

    // Stages `inputBytes` of interleaved 16-bit PCM and encodes every whole
    // block, writing the frames back to back at `output`. Returns the bytes
    // written there.
    int32_t Encode(const void* input, int32_t inputBytes, void* output);

    // Releases both buffers; staged PCM that never filled a block is dropped.
    void Close();

    void GetOutput(void** buffer, int32_t* bytes) const;

    // PCM bytes of one frame: 1536 samples of every channel.
    int32_t blockBytes() const { return blockBytes_; }
    int32_t stagedBytes() const { return staged_; }
    std::size_t stagingCapacity() const { return stagingCapacity_; }
    const uint8_t* staging() const { return staging_.get(); }
    const uint8_t* outputBuffer() const { return output_.get(); }
    const Ac3FrameEncoder& library() const { return library_; }

private:
    bool EnsureStagingFits(std::size_t bytes);

    Allocator allocate_;
    std::unique_ptr<uint8_t[]> output_;
    std::unique_ptr<uint8_t[]> staging_;
    std::size_t stagingCapacity_ = 0;
    int32_t staged_ = 0;
    int32_t blockBytes_ = 0;  // 0 while the library has no usable stream
    Ac3FrameEncoder library_;
};

}  // namespace a52enc
