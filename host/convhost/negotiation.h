// Chooses the encoders of a file format and fills the one MediaParams
// record of a conversion, passing each half through its encoder's
// adjustment slot.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "options.h"
#include "plugin_interface.h"

namespace quellory::convhost {

// What the source offers, read from the input before anything is written.
struct SourceInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0;
    int height = 0;
    double frameRate = 0;  // frames per second
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;   // seconds; 0 when unknown
    std::string name;      // the input file, for messages; empty for a built-in source
};

struct NegotiationRequest {
    std::optional<std::string> audioEncoder;
    std::optional<std::string> videoEncoder;
    std::optional<FrameSize> size;
    int bitRate = 192000;
    bool noAudio = false;
    bool noVideo = false;
};

// One stream of the output: the encoder chosen for it and how it is fed.
struct StreamPlan {
    const EncoderDescriptor* encoder = nullptr;
    bool direct = true;  // the write slot takes the raw stream
};

struct ConversionPlan {
    std::string pluginName;
    const FileFormatDescriptor* format = nullptr;
    std::optional<StreamPlan> audio;  // absent: no audio stream is written
    std::optional<StreamPlan> video;
    MediaParams params{};             // after the adjustments; handed to Create and Open
};

// The stream-copy encoder: its format is handed the input file's own bytes.
inline constexpr FourCC kStreamCopyEncoder{"SCPY"};

// Throws UsageError for a wrong choice on the command line and
// ConversionError when the source lacks what the format needs or a plugin's
// table or adjustment fails.
ConversionPlan Negotiate(const std::string& pluginName, std::span<const EncoderDescriptor> encoders,
                         const FileFormatDescriptor& format, const SourceInfo& source,
                         const NegotiationRequest& request);

}  // namespace quellory::convhost
