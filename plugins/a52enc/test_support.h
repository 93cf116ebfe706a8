// Fixtures shared by the a52enc tests and benchmark: PCM, stream records and
// the slots driven as a host does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin_interface.h"
#include "shared_test_support.h"

namespace a52enc::testing {

// Interleaved 16-bit sines, a different frequency on every channel so that
// a swapped or misaligned channel shows; the amplitude 16384 is -6 dBFS.
std::vector<int16_t> SinePcm(int channels, int sampleRate, int sampleFrames,
                             double amplitude = 16384.0);

// The sine of channel `channel` at sample `index`, before rounding.
double SineSample(int channel, int sampleRate, int64_t index, double amplitude = 16384.0);

MediaParams AudioStream(int32_t sampleRate, int32_t channels, int32_t bitRate);

using quellory::testing::ReadFileBytes;
using quellory::testing::ScratchFolder;

// Drives a whole stream through an encoder's and a format's slots as a host
// does: Create and Open, Encode in calls of `callBytes` with every result
// handed to WriteAudio, then both Close slots. False when Create fails or
// the file takes fewer bytes than Encode gave.
bool EncodeToFile(const EncoderDescriptor& encoder, const FileFormatDescriptor& format,
                  const MediaParams& params, const std::vector<int16_t>& pcm,
                  std::size_t callBytes, const std::filesystem::path& path);

}  // namespace a52enc::testing
