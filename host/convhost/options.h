// The command line of convhost.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quellory::convhost {

struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};

enum class Deinterlace { Auto, On, Off };

struct Options {
    enum class Mode { Convert, Batch, List, Demo, Probe, Still, Help, Version };
    Mode mode = Mode::Convert;

    std::filesystem::path input;
    std::filesystem::path output;      // the output file, or the folder for --demo
    std::filesystem::path pluginDir;   // --plugins: searched before the others

    // The batch form: --to EXT INPUT... [-o DIR] [-j N]; and --probe FILE...
    std::vector<std::filesystem::path> inputs;
    // --still SECONDS INPUT OUT.bmp: the AVI's picture at that time.
    double stillSeconds = 0;
    std::string outputExtension;       // --to, with its dot: ".avi"
    std::filesystem::path outputDir;   // -o; empty: beside each input
    std::optional<int> jobs;           // -j; 0 is one per two cores, 1 when not given
    // The options of the line again, spelt out in full, for one file of the
    // batch: "--size=320x240", "--overwrite".
    std::vector<std::string> perFileOptions;
    // --progress-fd: where a batch's job reports how far it has got.
    int progressFd = -1;

    std::optional<std::string> format;        // -f: a file format's FourCC
    std::optional<std::string> audioEncoder;  // FourCC from the format's audio list
    std::optional<std::string> videoEncoder;  // FourCC from the format's video list
    std::optional<FrameSize> size;            // --size WxH: exactly this size
    std::optional<FrameSize> fit;             // --fit WxH: inside this box, the rest black
    std::optional<int> bitRate;               // --bitrate; kDefaultBitRate when not given
    std::optional<int> channels;              // --channels N: the output's channel count
    std::optional<int> audioTrack;            // --audio-track N, counted from 1
    std::optional<int> videoTrack;            // --video-track N, counted from 1
    std::optional<Deinterlace> deinterlace;   // --deinterlace; Auto when not given

    bool noAudio = false;
    bool noVideo = false;
    bool rawChroma = false;
    bool quiet = false;
    bool verbose = false;
    bool overwrite = false;

    static constexpr int kDefaultBitRate = 192000;
    int BitRate() const { return bitRate.value_or(kDefaultBitRate); }
};

// Either the options or the message of a usage error.
struct ParsedCommandLine {
    std::optional<Options> options;
    std::string usageError;  // set when options is empty
};

// Parses argv[1..] with getopt_long's rules (combined short options such as
// -qy, --option=value, unambiguous abbreviations of long options, "--").
// Has no side effect: it prints nothing, never exits and leaves getopt's
// globals as it found them.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The --help text, with examples; it ends with a newline.
std::string HelpText();

// The paragraphs of the --help text that differ by platform: where the
// plugins and the log are (and, on Windows, who expands a pattern), and
// the exit codes after an interruption.
struct PlatformHelp {
    const char* plugins;
    const char* interruptions;
};
PlatformHelp PlatformHelpText();

// "convhost (Quellory Suite) 0.1.0" and the FFmpeg libraries it runs on.
std::string VersionText();

}  // namespace quellory::convhost
