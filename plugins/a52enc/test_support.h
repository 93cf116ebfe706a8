// Fixtures shared by the a52enc tests and benchmark: PCM, stream records, a
// scratch folder with its own tracekit log, and the slots driven as a host does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin_interface.h"

namespace a52enc::testing {

// Interleaved 16-bit sines, a different frequency on every channel so that
// a swapped or misaligned channel shows; the amplitude 16384 is -6 dBFS.
std::vector<int16_t> SinePcm(int channels, int sampleRate, int sampleFrames,
                             double amplitude = 16384.0);

// The sine of channel `channel` at sample `index`, before rounding.
double SineSample(int channel, int sampleRate, int64_t index, double amplitude = 16384.0);

MediaParams AudioStream(int32_t sampleRate, int32_t channels, int32_t bitRate);

// A fresh folder under the system's temporary folder that holds a private
// tracekit log; both live as long as the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The texts of the lines logged since the folder was made, without
    // their time stamp and process id.
    std::vector<std::string> LogTexts() const;

private:
    std::filesystem::path path_;
};

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// Drives a whole stream through an encoder's and a format's slots as a host
// does: Create and Open, Encode in calls of `callBytes` with every result
// handed to WriteAudio, then both Close slots. False when Create fails or
// the file takes fewer bytes than Encode gave.
bool EncodeToFile(const EncoderDescriptor& encoder, const FileFormatDescriptor& format,
                  const MediaParams& params, const std::vector<int16_t>& pcm,
                  std::size_t callBytes, const std::filesystem::path& path);

}  // namespace a52enc::testing
