#include <chrono>
#include <cmath>
#include <iostream>
#include <system_error>

#include "commands.h"
#include "conversion.h"
#include "errors.h"
#include "media_input.h"
#include "plugin_catalog.h"
#include "progress_channel.h"
#include "utf16.h"

namespace fs = std::filesystem;

namespace quellory::convhost {
namespace {

constexpr double kLargeOutputBytes = 4.0 * (uint64_t(1) << 30);

// The entry of a format's list the conversion will use: the one named on
// the command line, else the first (an unknown name is Negotiate's to
// report).
const EncoderRef* ChosenRef(const EncoderRef* list, const std::optional<std::string>& wanted) {
    auto refs = host::EncoderRefs(list);
    if (refs.empty()) return nullptr;
    const EncoderRef* named = FindEncoderRef(refs, wanted);
    return named ? named : &refs.front();
}

// The entries of the format's lists that would take each stream; the
// stream copy takes the input's bytes and no decoded stream.
struct TakenStreams {
    const EncoderRef* audio = nullptr;
    const EncoderRef* video = nullptr;
    bool copy = false;

    bool DecodesAudio(const Options& o) const { return audio && !copy && !o.noAudio; }
    bool DecodesVideo(const Options& o) const { return video && !copy && !o.noVideo; }
};

TakenStreams StreamsTaken(const Options& o, const FormatChoice& choice) {
    TakenStreams taken{ChosenRef(choice.format->audioEncoders, o.audioEncoder),
                       ChosenRef(choice.format->videoEncoders, o.videoEncoder)};
    taken.copy = taken.video && taken.video->fourcc == kStreamCopyEncoder;
    return taken;
}

}  // namespace

void CheckOptionsApply(const Options& o, const FormatChoice& choice) {
    const auto [audio, video, copy] = StreamsTaken(o, choice);
    auto refuse = [&](const std::string& option, const std::string& why) {
        throw UsageError(option + " cannot be used with the file format " + FormatLabel(choice) + ": " + why);
    };
    std::string noVideo = copy ? "it stores the input's bytes unchanged" : "it takes no video";
    std::string noAudio = copy ? "it stores the input's bytes unchanged" : "it takes no audio";
    if (!video || copy) {
        if (o.size) refuse("--size", noVideo);
        if (o.fit) refuse("--fit", noVideo);
        if (o.deinterlace) refuse("--deinterlace", noVideo);
        if (o.rawChroma) refuse("--raw-chroma", noVideo);
        if (o.videoTrack) refuse("--video-track", noVideo);
    }
    if (!audio || copy) {
        if (o.bitRate) refuse("--bitrate", noAudio);
        if (o.audioTrack) refuse("--audio-track", noAudio);
        if (o.channels) refuse("--channels", noAudio);
    } else if (o.bitRate && audio->direct) {
        refuse("--bitrate", "its audio encoder '" + host::FourCCText(audio->fourcc) + "' takes no bit rate");
    }
}

void OpenDecodersFor(MediaInput& input, const Options& options, const FormatChoice& choice) {
    // Only what the output takes is decoded: a stream it leaves out may be
    // one no decoder here can read, and costs nothing. (The byte copy keeps
    // every stream, and decodes none.)
    const TakenStreams taken = StreamsTaken(options, choice);
    input.OpenDecoders(taken.DecodesAudio(options), taken.DecodesVideo(options));
    if (options.verbose && !taken.copy)
        for (const std::string& unused : input.UnusedStreams()) std::cerr << "convhost: note: " << unused << "\n";
}

std::string FormatBytes(double bytes) {
    char text[32];
    if (bytes >= double(uint64_t(1) << 30))
        std::snprintf(text, sizeof text, "%.1f GiB", bytes / double(uint64_t(1) << 30));
    else
        std::snprintf(text, sizeof text, "%.1f MiB", bytes / double(1 << 20));
    return text;
}

namespace {

void PrintSummary(std::ostream& out, const fs::path& output, const FormatChoice& choice, double mediaSeconds,
                  double elapsedSeconds) {
    std::error_code error;
    double bytes = double(fs::file_size(output, error));
    char speed[32] = "";
    if (mediaSeconds > 0 && elapsedSeconds > 0)
        std::snprintf(speed, sizeof speed, ", %.1fx real time", mediaSeconds / elapsedSeconds);
    out << "convhost: wrote '" << output.string() << "' (" << host::FourCCText(choice.format->fourcc) << ", "
        << PluginName(*choice.plugin) << "): ";
    if (mediaSeconds > 0) out << FormatClock(mediaSeconds) << ", ";
    out << (error ? "size unknown" : FormatBytes(bytes)) << speed << "\n";
}

}  // namespace

PluginCatalog LoadCatalog(const Options& options) {
    PluginCatalog catalog = PluginCatalog::Discover(DefaultPluginSearchPath(options.pluginDir), options.pluginDir);
    for (const auto& failure : catalog.failures())
        std::cerr << "convhost: warning: skipping plugin '" << failure.file << "': " << failure.message << "\n";
    return catalog;
}

NegotiationRequest RequestFrom(const Options& options) {
    return {options.audioEncoder, options.videoEncoder, options.size,    options.fit,
            options.BitRate(),    options.channels,     options.noAudio, options.noVideo};
}

PictureOptions PictureOptionsFrom(const Options& options) {
    return {options.rawChroma ? ChromaMode::Raw : ChromaMode::SwapForRgb565,
            options.deinterlace.value_or(Deinterlace::Auto)};
}

void CheckOutputPath(const fs::path& output, const fs::path* input, bool overwrite) {
    std::string name = output.string();
    if (Utf16ToUtf8(Utf8ToUtf16(name)) != name)
        throw UsageError("the output name '" + name + "' is not valid UTF-8, which the plugins need");
    std::error_code error;
    fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    if (!fs::is_directory(folder, error))
        throw ConversionError("the folder of the output '" + name + "' does not exist");
    fs::file_status status = fs::symlink_status(output, error);
    if (!fs::exists(status)) return;
    if (fs::is_directory(status)) throw ConversionError("the output '" + name + "' is a folder");
    // A plugin may delete what is at the path before it writes: a device or
    // a pipe there is never the user's output file.
    if (!fs::is_regular_file(status) && !fs::is_symlink(status))
        throw ConversionError("the output '" + name + "' is not a regular file");
    if (input && fs::equivalent(*input, output, error))
        throw ConversionError("the output '" + name + "' is the input file itself");
    if (!overwrite) throw ConversionError("the output '" + name + "' exists; use -y to replace it");
}

int RunList(const Options& options) {
    PluginCatalog catalog = PluginCatalog::Discover(DefaultPluginSearchPath(options.pluginDir), options.pluginDir);
    PrintCatalog(std::cout, catalog);
    return kExitSuccess;
}

int RunConvert(const Options& options) {
    auto started = std::chrono::steady_clock::now();
    PluginCatalog catalog = LoadCatalog(options);
    FormatChoice choice = options.format ? catalog.FormatByCode(*options.format)
                                         : catalog.FormatByExtension(options.output);
    CheckOptionsApply(options, choice);

    MediaInput input(options.input, {options.audioTrack, options.videoTrack});
    OpenDecodersFor(input, options, choice);
    CheckOutputPath(options.output, &options.input, options.overwrite);

    ConversionPlan plan = Negotiate(PluginName(*choice.plugin), choice.plugin->encoders(), *choice.format,
                                    input.Info(), RequestFrom(options));

    bool copy = plan.video && plan.video->encoder->fourcc == kStreamCopyEncoder;
    // A .vob promises an MPEG program stream; a copy of anything else under
    // that name would not play as one.
    if (copy && !options.format && Lower(options.output.extension().string()) == ".vob" && input.Info().container != "mpeg")
        throw UsageError("the input '" + options.input.string() + "' is no MPEG program stream, and the file format " +
                         FormatLabel(choice) + " that '.vob' picks keeps the input's container byte for byte, so '" +
                         options.output.string() + "' would not be a VOB; use -f " +
                         host::FourCCText(choice.format->fourcc) + " to copy it anyway");

    std::error_code error;
    double inputBytes = double(fs::file_size(options.input, error));
    if (error) inputBytes = 0;
    double estimate = EstimateOutputBytes(plan, input.Info().duration, inputBytes);
    if (estimate > kLargeOutputBytes && !options.quiet)
        std::cerr << "convhost: note: '" << options.output.string() << "' will take about " << FormatBytes(estimate)
                  << ", more than 4 GiB (too large for FAT32 memory cards and some players)"
                  << (copy ? "" : "; --size or --fit makes it smaller") << "\n";

    double mediaSeconds = 0;
    if (copy) {
        // The bytes are read a second time for the copy: a pipe would give
        // only what the first reading left over.
        if (!fs::is_regular_file(options.input, error))
            throw ConversionError("the input '" + options.input.string() +
                                  "' is not a regular file, which the file format " + FormatLabel(choice) +
                                  " needs to copy it byte for byte");
        ProgressLine progress(!options.quiet, inputBytes, ProgressUnit::Bytes);
        if (options.progressFd >= 0) progress.ReportTo(quellory::ReportProgressTo(options.progressFd));
        CopyBytes(plan, options.output, FileBytes(options.input, progress));
        mediaSeconds = input.Info().duration;
    } else {
        ProgressLine progress(!options.quiet, input.Info().duration);
        if (options.progressFd >= 0) progress.ReportTo(quellory::ReportProgressTo(options.progressFd));
        ConversionResult result = ConvertFrames(plan, input, options.output, PictureOptionsFrom(options), progress);
        mediaSeconds = plan.video ? double(result.videoFrames) / plan.params.video.frameRate
                                  : double(result.audioFrames) / plan.params.audio.sampleRate;
    }
    if (!options.quiet)
        PrintSummary(std::cout, options.output, choice, mediaSeconds,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return kExitSuccess;
}

}  // namespace quellory::convhost
