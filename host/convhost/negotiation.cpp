#include "negotiation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "errors.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}
#include "plugin_catalog.h"
#include "plugin_library.h"

namespace quellory::convhost {
namespace {

using host::FourCCText;

// The sample rates of ATSC A/52; the AC-3 encoder takes no others, and its
// adjustment slot leaves the rate as it is, so the host picks the nearest.
constexpr int kAc3Rates[] = {48000, 44100, 32000};
constexpr int kAc3MaxChannels = 6;
// The most channels the host converts to.
constexpr int kMaxChannels = 8;

int NearestAc3Rate(int rate) {
    return *std::min_element(std::begin(kAc3Rates), std::end(kAc3Rates),
                             [rate](int a, int b) { return std::abs(a - rate) < std::abs(b - rate); });
}

// Picks the entry of a format's list: the one named on the command line,
// else the first.
std::optional<StreamPlan> ChooseEncoder(const std::string& pluginName, const std::string& formatName,
                                        std::span<const EncoderDescriptor> encoders, const EncoderRef* list,
                                        const std::optional<std::string>& wanted, const char* kind) {
    auto refs = host::EncoderRefs(list);
    if (refs.empty()) {
        if (wanted)
            throw UsageError("the file format " + formatName + " takes no " + kind +
                             ", so --" + kind + "-encoder does not apply");
        return std::nullopt;
    }
    const EncoderRef* chosen = FindEncoderRef(refs, wanted);
    if (!chosen) {
        std::string names;
        for (const auto& ref : refs) names += " '" + FourCCText(ref.fourcc) + "'";
        throw UsageError("the file format " + formatName + " has no " + kind + " encoder '" + *wanted +
                         "'; it takes" + names);
    }
    auto encoder = std::find_if(encoders.begin(), encoders.end(),
                                [&](const EncoderDescriptor& e) { return e.fourcc == chosen->fourcc; });
    if (encoder == encoders.end())
        throw ConversionError("plugin " + pluginName + ": the file format " + formatName +
                              " names the encoder '" + FourCCText(chosen->fourcc) +
                              "', which its encoder table does not hold");
    StreamPlan plan{&*encoder, chosen->direct != 0};
    if (!plan.direct && (!encoder->Open || !encoder->Encode || !encoder->Close))
        throw ConversionError("plugin " + pluginName + ": the encoder '" + FourCCText(encoder->fourcc) +
                              "' has an encoding step but no Open, Encode or Close slot");
    return plan;
}

// The host's own rule for the AC-3 encoder, whose adjustment slot changes
// nothing, then the encoder's adjustment slot; false when the slot refuses.
bool AdjustAudio(const EncoderDescriptor& encoder, AudioParams& a, uint64_t channelMask) {
    if (encoder.fourcc == kAc3Encoder) {
        a.sampleRate = NearestAc3Rate(a.sampleRate);
        a.channels = Ac3ChannelCount(a.channels, channelMask);
    }
    return !encoder.AdjustAudioParams || encoder.AdjustAudioParams(&a) != 0;
}

// The channel counts the encoder keeps when asked for them: each count the
// contract carries, passed through the same adjustment as the conversion.
std::vector<int> ChannelCountsTaken(const EncoderDescriptor& encoder, const AudioParams& request) {
    std::vector<int> taken;
    for (int count = 1; count <= kMaxChannels; ++count) {
        AudioParams a = request;
        a.channels = count;
        if (AdjustAudio(encoder, a, 0) && a.channels == count) taken.push_back(count);
    }
    return taken;
}

// "2", "1 or 2", "1 to 6", "1, 2 or 6".
std::string CountsText(const std::vector<int>& counts) {
    if (counts.size() > 2 && counts.back() - counts.front() + 1 == int(counts.size()))
        return std::to_string(counts.front()) + " to " + std::to_string(counts.back());
    std::string text;
    for (std::size_t i = 0; i < counts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == counts.size() ? " or " : ", ") + std::to_string(counts[i]);
    return text;
}

}  // namespace

const EncoderRef* FindEncoderRef(std::span<const EncoderRef> refs, const std::optional<std::string>& wanted) {
    if (refs.empty()) return nullptr;
    if (!wanted) return &refs.front();
    const FourCC code = FourCCFromText(*wanted);
    auto it = std::find_if(refs.begin(), refs.end(), [code](const EncoderRef& r) { return r.fourcc == code; });
    return it == refs.end() ? nullptr : &*it;
}

double EstimateOutputBytes(const ConversionPlan& plan, double seconds, double inputBytes) {
    if (plan.video && plan.video->encoder->fourcc == kStreamCopyEncoder) return inputBytes;
    if (!(seconds > 0)) return 0;
    const MediaParams& p = plan.params;
    double perSecond = 0;
    if (plan.video && plan.video->encoder->fourcc == kRgb565Encoder) {
        // Rows padded to 4 bytes, and a chunk header and index entries per frame.
        double row = double((int64_t(p.video.width) * 2 + 3) / 4 * 4);
        perSecond += p.video.frameRate * (row * p.video.height + 24);
    }
    if (plan.audio) {
        if (plan.audio->encoder->fourcc == kImaEncoder)
            perSecond += p.audio.sampleRate * p.audio.channels / 2.0;  // four bits a sample
        else if (!plan.audio->direct)
            perSecond += p.audio.bitRate / 8.0;
        else
            perSecond += p.audio.sampleRate * p.audio.channels * 2.0;
    }
    return perSecond * seconds;
}

int Ac3ChannelCount(int channels, uint64_t channelMask) {
    if (channelMask != 0) {
        for (int count = 1; count <= kAc3MaxChannels; ++count) {
            AVChannelLayout layout{};
            av_channel_layout_default(&layout, count);
            bool holds = layout.order == AV_CHANNEL_ORDER_NATIVE && (layout.u.mask & channelMask) == channelMask;
            av_channel_layout_uninit(&layout);
            if (holds) return count;
        }
    }
    return std::clamp(channels, 1, kAc3MaxChannels);
}

ConversionPlan Negotiate(const std::string& pluginName, std::span<const EncoderDescriptor> encoders,
                         const FileFormatDescriptor& format, const SourceInfo& source,
                         const NegotiationRequest& request) {
    ConversionPlan plan;
    plan.pluginName = pluginName;
    plan.format = &format;
    const std::string formatName = FormatLabel(format, pluginName);

    auto audio = ChooseEncoder(pluginName, formatName, encoders, format.audioEncoders, request.audioEncoder, "audio");
    auto video = ChooseEncoder(pluginName, formatName, encoders, format.videoEncoders, request.videoEncoder, "video");
    if (audio && !format.WriteAudio)
        throw ConversionError("plugin " + pluginName + ": the file format " + formatName +
                              " lists audio encoders but has no WriteAudio slot");
    if (video && !format.WriteVideo)
        throw ConversionError("plugin " + pluginName + ": the file format " + formatName +
                              " lists video encoders but has no WriteVideo slot");
    if (!format.Create || !format.Close)
        throw ConversionError("plugin " + pluginName + ": the file format " + formatName +
                              " has no Create or Close slot");

    bool copy = video && video->encoder->fourcc == kStreamCopyEncoder;
    if (request.noAudio || (!copy && !source.hasAudio)) audio.reset();
    if (request.noVideo || (!copy && !source.hasVideo)) video.reset();
    if (!audio && !video) {
        bool takesAudio = format.audioEncoders, takesVideo = format.videoEncoders;
        auto reason = [&](const std::string& kind, bool takes, bool declined) {
            if (!takes) return "it takes no " + kind;
            if (declined) return "--no-" + kind + " leaves out the " + kind;
            return "the input has no " + kind;
        };
        if ((takesAudio && request.noAudio) || (takesVideo && request.noVideo))
            throw UsageError("the file format " + formatName + " would get no stream: " +
                             reason("audio", takesAudio, request.noAudio) + " and " +
                             reason("video", takesVideo, request.noVideo));
        std::string what = takesAudio && takesVideo ? "neither audio nor video" : takesAudio ? "no audio" : "no video";
        std::string needs = takesAudio && takesVideo ? "one of which" : "which";
        std::string input = source.name.empty() ? "the input" : "the input '" + source.name + "'";
        throw ConversionError(input + " has " + what + " stream, " + needs + " the file format " + formatName +
                              " needs");
    }

    MediaParams& params = plan.params;
    params.suppressAudio = audio ? 0 : 1;
    params.suppressVideo = video ? 0 : 1;

    VideoParams& v = params.video;
    FrameSize shown = DisplaySize({source.width, source.height, source.sampleAspect, source.rotation});
    FrameSize frame = request.size ? *request.size : request.fit ? *request.fit : shown;
    v.width = frame.width;
    v.height = frame.height;
    v.frameRate = source.frameRate;
    if (video) {
        v.fourcc = video->encoder->fourcc;
        if (video->encoder->AdjustVideoParams && !video->encoder->AdjustVideoParams(&v))
            throw ConversionError("plugin " + pluginName + ": AdjustVideoParams of '" +
                                  FourCCText(video->encoder->fourcc) + "' refused the video parameters");
        if (!copy && (v.width <= 0 || v.height <= 0 || !(v.frameRate > 0) || !std::isfinite(v.frameRate)))
            throw ConversionError("plugin " + pluginName + ": the video parameters after AdjustVideoParams (" +
                                  std::to_string(v.width) + "x" + std::to_string(v.height) + ", " +
                                  std::to_string(v.frameRate) + " fps) cannot be produced");
        // libswscale and libavutil take no picture of 2^28 pixels or more.
        if (!copy && av_image_check_size(unsigned(v.width), unsigned(v.height), 0, nullptr) < 0) {
            std::string text = "a picture of " + std::to_string(v.width) + "x" + std::to_string(v.height) +
                               " pixels is too large to convert";
            if (request.size) throw UsageError("--size: " + text);
            throw ConversionError(text);
        }
    }

    AudioParams& a = params.audio;
    a.sampleRate = source.sampleRate;
    a.channels = source.channels;
    a.bitRate = request.bitRate;
    a.bitsPerSample = 16;
    if (audio) {
        a.fourcc = audio->encoder->fourcc;
        const AudioParams asked = a;
        // Asked-for channels carry the default layout of their count, not the source's speakers.
        if (request.channels) a.channels = *request.channels;
        if (!AdjustAudio(*audio->encoder, a, request.channels ? 0 : source.channelMask))
            throw ConversionError("plugin " + pluginName + ": AdjustAudioParams of '" +
                                  FourCCText(audio->encoder->fourcc) + "' refused the audio parameters");
        if (request.channels && a.channels != *request.channels) {
            std::vector<int> taken = ChannelCountsTaken(*audio->encoder, asked);
            throw UsageError("--channels " + std::to_string(*request.channels) + ": the audio encoder '" +
                             FourCCText(audio->encoder->fourcc) + "' of the file format " + formatName +
                             (taken.empty() ? std::string(" takes no count of channels it is asked for")
                                            : " takes " + CountsText(taken) + " channel" +
                                                  (taken.size() == 1 && taken[0] == 1 ? "" : "s")));
        }
        if (a.sampleRate <= 0 || a.channels <= 0 || a.channels > kMaxChannels || a.bitsPerSample != 16)
            throw ConversionError("plugin " + pluginName + ": the audio parameters after AdjustAudioParams (" +
                                  std::to_string(a.sampleRate) + " Hz, " + std::to_string(a.channels) +
                                  " channels, " + std::to_string(a.bitsPerSample) +
                                  " bits) cannot be produced");
    }

    // An adjustment may change the frame's size; the picture follows it.
    FrameSize adjusted{v.width, v.height};
    plan.picture = request.fit ? FitInside(shown, adjusted) : adjusted;
    plan.rotation = source.rotation;
    plan.audio = audio;
    plan.video = video;
    return plan;
}

}  // namespace quellory::convhost
