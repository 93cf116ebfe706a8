// The state behind one "ZAVI" handle and the steps of its slots: Create
// and Close with their set-up helpers, the video path and the audio path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "avi_writer.h"
#include "ima_codec.h"
#include "media_formats.h"
#include "plugin_interface.h"
#include "rgb565_frame.h"

namespace quellory::rgbmovie {

inline constexpr int32_t kPcmStagingBytes = 102400;
inline constexpr int32_t kAudioOutputBytes = 10240;
// While at least this much PCM is left staged, another pass runs.
inline constexpr int32_t kAudioPassThreshold = 4096;
inline constexpr int kMaxAudioPasses = 3;

struct AviWriter {
    avi::File* aviFile = nullptr;
    WaveFormatEx pcmFormat;
    std::unique_ptr<ImaAdpcmWaveFormat> imaFormat;
    MediaParams mediaParams{};
    avi::Stream* audioStream = nullptr;
    avi::Stream* videoStream = nullptr;
    int32_t frameCount = 0;
    BitmapFormat videoFormat;
    int32_t audioPosition = 0;
    ima::DriverId acmDriverId = nullptr;
    ima::Driver* acmDriver = nullptr;
    ima::ConversionStream* acmStream = nullptr;
    int32_t frameBufferSize = 0;
    std::unique_ptr<uint8_t[]> rgbFrame;
    std::unique_ptr<uint8_t[]> dibFrame;
    std::unique_ptr<uint8_t[]> pcmStaging;
    int32_t pcmStagingFill = 0;
    // Bytes of one input picture (luma plus both chroma planes).
    int32_t inputFrameBytes = 0;
    // How many times the frame buffers were (re)allocated.
    int32_t frameBufferAllocations = 0;
};

struct FrameRate {
    uint32_t scale;
    uint32_t rate;
};

// The stream time base for a frame rate; empty when the rate is not
// finite, is 0.001 or less, or needs more than 32 bits.
std::optional<FrameRate> MapFrameRate(double framesPerSecond);

void BuildImaFormat(AviWriter* writer);
int FindImaDriver(ima::DriverId driver, void* writer, uint32_t support);
void ReleaseWriter(AviWriter* writer);

// The work of Create and Close. The file's options (the size at which it
// continues in a new RIFF part, say) are a parameter so tests can make
// multi-RIFF files quickly.
AviWriter* Create(const char16_t* path, const MediaParams* params, const avi::FileOptions& options = {});
void Close(AviWriter* writer);

bool EnsureFrameBuffers(AviWriter* writer, int32_t size);
int32_t WriteVideo(AviWriter* writer, const void* data, int32_t bytes);

void CompressAudioBlock(AviWriter* writer, const uint8_t* data, int32_t bytes);
// Compresses every whole block still staged; only a partial block stays.
// Close runs it before the file completes.
void FlushStagedAudio(AviWriter* writer);
int32_t WriteAudio(AviWriter* writer, const void* data, int32_t bytes);

}  // namespace quellory::rgbmovie
