// Chooses the encoders of a file format and fills the one MediaParams
// record of a conversion, passing each half through its encoder's
// adjustment slot.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "options.h"
#include "picture_geometry.h"
#include "plugin_interface.h"

namespace quellory::convhost {

// What the source offers, read from the input before anything is written.
struct SourceInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0;
    int height = 0;
    double sampleAspect = 1;  // pixel width / pixel height
    int rotation = 0;         // clockwise degrees the picture turns to stand upright
    double frameRate = 0;     // frames per second
    bool progressive = false; // the stream says its pictures are whole frames, not fields
    int sampleRate = 0;
    int channels = 0;
    uint64_t channelMask = 0;  // the speakers of the channels; 0 when unknown
    double duration = 0;   // seconds; 0 when unknown
    std::string name;      // the input file, for messages; empty for a built-in source
    std::string container; // libavformat's name of the input's format ("mpeg", "mov,mp4,..."); empty if none
    std::string videoCodec;  // libavcodec's names of the streams' codecs ("h264"); empty if none
    std::string audioCodec;
};

struct NegotiationRequest {
    std::optional<std::string> audioEncoder;
    std::optional<std::string> videoEncoder;
    std::optional<FrameSize> size;  // exactly this size
    std::optional<FrameSize> fit;   // inside this box
    int bitRate = Options::kDefaultBitRate;
    std::optional<int> channels;    // the output's channel count, else the encoder's choice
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
    FrameSize picture;                // the picture inside the frame (smaller with --fit)
    int rotation = 0;                 // the source's turn to stand upright
};

// About how many bytes the plan's output takes for `seconds` of the source
// (the input's own size for the stream copy); 0 when nothing tells.
double EstimateOutputBytes(const ConversionPlan& plan, double seconds, double inputBytes);

// The channel count the AC-3 encoder is given: the smallest whose default
// layout holds every speaker of the input, else at most six (folded).
int Ac3ChannelCount(int channels, uint64_t channelMask);

// The entry of an encoder list named by `wanted` (a four-character code,
// blank-padded), the first entry when nothing is wanted; null when the list
// is empty or holds no such entry.
const EncoderRef* FindEncoderRef(std::span<const EncoderRef> refs, const std::optional<std::string>& wanted);

// The stream-copy encoder: its format is handed the input file's own bytes.
inline constexpr FourCC kStreamCopyEncoder{"SCPY"};
// The encoders whose output the host sizes itself: AC-3 frames, IMA ADPCM
// blocks and RGB565 pictures.
inline constexpr FourCC kAc3Encoder{"AC3 "};
inline constexpr FourCC kImaEncoder{"APCM"};
inline constexpr FourCC kRgb565Encoder{"565 "};

// Throws UsageError for a wrong choice on the command line and
// ConversionError when the source lacks what the format needs or a plugin's
// table or adjustment fails.
ConversionPlan Negotiate(const std::string& pluginName, std::span<const EncoderDescriptor> encoders,
                         const FileFormatDescriptor& format, const SourceInfo& source,
                         const NegotiationRequest& request);

}  // namespace quellory::convhost
