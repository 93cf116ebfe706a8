#include "options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <getopt.h>

#include "errors.h"
#include "utf16.h"

#ifndef QUELLORY_VERSION
#define QUELLORY_VERSION "unknown"
#endif

namespace quellory::convhost {
namespace {

// Values of the options that have no short form.
enum LongOnly : int {
    kAudioEncoder = 256,
    kVideoEncoder,
    kBitRate,
    kChannels,
    kSize,
    kFit,
    kPlugins,
    kNoAudio,
    kNoVideo,
    kRawChroma,
    kList,
    kDemo,
    kAudioTrack,
    kVideoTrack,
    kDeinterlace,
    kVerbose,
    kTo,
    kProgressFd,
    kProbe,
    kStill,
};

const option kLongOptions[] = {
    {"format", required_argument, nullptr, 'f'},
    {"audio-encoder", required_argument, nullptr, kAudioEncoder},
    {"video-encoder", required_argument, nullptr, kVideoEncoder},
    {"bitrate", required_argument, nullptr, kBitRate},
    {"channels", required_argument, nullptr, kChannels},
    {"size", required_argument, nullptr, kSize},
    {"fit", required_argument, nullptr, kFit},
    {"audio-track", required_argument, nullptr, kAudioTrack},
    {"video-track", required_argument, nullptr, kVideoTrack},
    {"deinterlace", required_argument, nullptr, kDeinterlace},
    {"plugins", required_argument, nullptr, kPlugins},
    {"no-audio", no_argument, nullptr, kNoAudio},
    {"no-video", no_argument, nullptr, kNoVideo},
    {"raw-chroma", no_argument, nullptr, kRawChroma},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, kVerbose},
    {"to", required_argument, nullptr, kTo},
    {"output-dir", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"progress-fd", required_argument, nullptr, kProgressFd},
    {"overwrite", no_argument, nullptr, 'y'},
    {"list", no_argument, nullptr, kList},
    {"demo", required_argument, nullptr, kDemo},
    {"probe", no_argument, nullptr, kProbe},
    {"still", required_argument, nullptr, kStill},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes a missing value ':' rather than '?'.
constexpr const char* kShortOptions = ":f:hqyVo:j:";

int ParseWhole(const std::string& option, std::string_view text, int least) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least)
        throw UsageError(option + " takes a " + (least > 0 ? "positive " : "") + "whole number, not '" +
                         std::string(text) + "'");
    return value;
}

int ParsePositive(const std::string& option, std::string_view text) { return ParseWhole(option, text, 1); }

// "avi", ".avi" or ".AVI": the extension with its dot.
std::string ParseExtension(const std::string& text) {
    std::string extension = text.rfind('.', 0) == 0 ? text : "." + text;
    if (extension.size() < 2 || extension.find_first_of("/.", 1) != std::string::npos)
        throw UsageError("--to takes a file extension such as avi, not '" + text + "'");
    return extension;
}

// The option's full name, as a job of the batch is given it again.
std::string LongName(int shortOption, int index) {
    if (index >= 0) return kLongOptions[index].name;
    for (const option* o = kLongOptions; o->name; ++o)
        if (o->val == shortOption) return o->name;
    return {};
}

FrameSize ParseSize(const std::string& option, const std::string& text) {
    auto cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        throw UsageError(option + " takes WIDTHxHEIGHT, for example 320x240, not '" + text + "'");
    FrameSize size{ParsePositive(option, std::string_view(text).substr(0, cross)),
                   ParsePositive(option, std::string_view(text).substr(cross + 1))};
    // Keep the frame and its byte count within the contract's 32-bit fields.
    if (size.width > 16384 || size.height > 16384)
        throw UsageError(option + " " + text + " is larger than 16384x16384");
    return size;
}

std::string CheckFourCC(const std::string& option, const std::string& text) {
    if (text.empty() || text.size() > 4)
        throw UsageError(option + " takes a code of one to four characters, not '" + text + "'");
    return text;
}

// Seconds from the start: a non-negative decimal number such as 12.5.
double ParseSeconds(const std::string& option, const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0)
        throw UsageError(option + " takes a time in seconds from the start, such as 12.5, not '" + text + "'");
    return value;
}

Deinterlace ParseDeinterlace(const std::string& text) {
    if (text == "auto") return Deinterlace::Auto;
    if (text == "on") return Deinterlace::On;
    if (text == "off") return Deinterlace::Off;
    throw UsageError("--deinterlace takes auto, on or off, not '" + text + "'");
}

// The option as the user wrote it, for messages: "--size" of "--size=1",
// "-f" of "-f".
std::string Written(const char* arg, int shortOption) {
    std::string text = arg ? arg : "";
    if (text.rfind("--", 0) == 0) return text.substr(0, text.find('='));
    return shortOption > 0 && shortOption < 256 ? std::string("-") + char(shortOption) : text;
}

// Whether the word is an option whose value is the next word: "--size"
// (or an abbreviation of it), "-f", "-qf".
bool TakesNextWord(const std::string& arg) {
    if (arg.rfind("--", 0) == 0) {
        if (arg.size() == 2 || arg.find('=') != std::string::npos) return false;
        const std::string name = arg.substr(2);
        int matches = 0, withValue = 0;
        for (const option* o = kLongOptions; o->name; ++o) {
            if (name == o->name) return o->has_arg == required_argument;
            if (std::string_view(o->name).substr(0, name.size()) == name) {
                ++matches;
                withValue += o->has_arg == required_argument;
            }
        }
        return matches > 0 && withValue == matches;
    }
    if (arg.size() < 2 || arg[0] != '-') return false;
    for (std::size_t i = 1; i < arg.size(); ++i) {
        const char* letter = std::strchr(kShortOptions + 1, arg[i]);
        if (letter && letter[1] == ':') return i + 1 == arg.size();
    }
    return false;
}

// ffmpeg's "-ac N" stands for "--channels N". getopt_long would read the word
// as -a -c, so it is replaced first wherever it is an option of its own: not
// the value of the option before it, and not after "--".
std::vector<std::string> WithChannelsAlias(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    out.reserve(args.size());
    bool value = false, operands = false;
    for (const std::string& arg : args) {
        bool option = !value && !operands;
        if (option && arg == "--") operands = true;
        out.push_back(option && arg == "-ac" ? "--channels" : arg);
        value = option && !operands && TakesNextWord(out.back());
    }
    return out;
}

// getopt_long keeps its place in globals; these are put back on return.
class GetoptGlobals {
public:
    GetoptGlobals() : optind_(optind), opterr_(opterr), optopt_(optopt), optarg_(optarg) {
        optind = 0;  // GNU: 0 starts a fresh scan
        opterr = 0;  // report nothing on standard error
    }
    ~GetoptGlobals() {
        optind = optind_;
        opterr = opterr_;
        optopt = optopt_;
        optarg = optarg_;
    }

private:
    int optind_, opterr_, optopt_;
    char* optarg_;
};

Options Parse(const std::vector<std::string>& args) {
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.push_back("convhost");
    for (std::string& arg : WithChannelsAlias(args)) storage.push_back(std::move(arg));
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = int(storage.size());

    GetoptGlobals globals;
    Options options;
    bool list = false, help = false, version = false;
    std::optional<std::string> demoDir;
    bool probe = false;
    std::optional<double> still;
    bool batchOnly = false;  // -o or -j given
    for (;;) {
        int index = -1;
        int c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, &index);
        if (c == -1) break;
        // getopt_long has just passed the option, so the text is behind optind.
        const char* arg = optind > 0 && optind <= argc ? argv[std::size_t(optind - 1)] : nullptr;
        std::string name = index >= 0 ? std::string("--") + kLongOptions[index].name : Written(arg, c);
        std::string value = optarg ? optarg : "";
        // Every option but those of the batch itself applies to each of its files.
        if (c != kTo && c != 'o' && c != 'j' && c != kProgressFd && c != ':' && c != '?') {
            std::string word = "--" + LongName(c, index);
            if (optarg) word += "=" + value;
            options.perFileOptions.push_back(word);
        }
        switch (c) {
            case 'f': options.format = CheckFourCC(name, value); break;
            case kAudioEncoder: options.audioEncoder = CheckFourCC(name, value); break;
            case kVideoEncoder: options.videoEncoder = CheckFourCC(name, value); break;
            case kBitRate: options.bitRate = ParsePositive(name, value); break;
            case kChannels: options.channels = ParsePositive(name, value); break;
            case kSize: options.size = ParseSize(name, value); break;
            case kFit: options.fit = ParseSize(name, value); break;
            case kAudioTrack: options.audioTrack = ParsePositive(name, value); break;
            case kVideoTrack: options.videoTrack = ParsePositive(name, value); break;
            case kDeinterlace: options.deinterlace = ParseDeinterlace(value); break;
            case kPlugins: options.pluginDir = PathFromUtf8(value); break;
            case kNoAudio: options.noAudio = true; break;
            case kNoVideo: options.noVideo = true; break;
            case kRawChroma: options.rawChroma = true; break;
            case 'q': options.quiet = true; break;
            case kVerbose: options.verbose = true; break;
            case 'y': options.overwrite = true; break;
            case kList: list = true; break;
            case kDemo: demoDir = value; break;
            case kProbe: probe = true; break;
            case kStill: still = ParseSeconds(name, value); break;
            case kTo: options.outputExtension = ParseExtension(value); break;
            case 'o':
                if (value.empty()) throw UsageError(name + " takes a folder");
                options.outputDir = PathFromUtf8(value);
                batchOnly = true;
                break;
            case 'j':
                options.jobs = ParseWhole(name, value, 0);
                batchOnly = true;
                break;
            case kProgressFd: options.progressFd = ParseWhole(name, value, 0); break;
            case 'h': help = true; break;
            case 'V': version = true; break;
            case ':': throw UsageError(Written(arg, optopt) + " needs a value");
            default: {
                // '?': an unknown option, an ambiguous abbreviation, or a
                // value given to a long option that takes none.
                std::string text = arg ? arg : "";
                if (optopt > 0 && text.rfind("--", 0) == 0 && text.find('=') != std::string::npos)
                    throw UsageError(Written(arg, optopt) + " takes no value");
                if (optopt > 0 && optopt < 256 && text.rfind("--", 0) != 0)
                    throw UsageError(std::string("unknown option '-") + char(optopt) + "'");
                throw UsageError("unknown or ambiguous option '" + text + "'");
            }
        }
    }
    // getopt_long moves the operands behind the options in argv, not in
    // storage: they are taken from where it put them.
    std::vector<std::string> positional(argv.begin() + std::min(optind, argc), argv.begin() + argc);

    if (help) {
        options.mode = Options::Mode::Help;
        return options;
    }
    if (version) {
        options.mode = Options::Mode::Version;
        return options;
    }
    if (options.size && options.fit) throw UsageError("--size and --fit cannot be combined");
    const bool batch = !options.outputExtension.empty();
    // The forms other than a single conversion exclude one another.
    std::vector<std::string> forms;
    for (auto [given, form] : {std::pair{batch, "--to"}, {list, "--list"}, {bool(demoDir), "--demo"},
                               {probe, "--probe"}, {still.has_value(), "--still"}})
        if (given) forms.push_back(form);
    if (forms.size() > 1) throw UsageError(forms[0] + " and " + forms[1] + " cannot be combined");
    if (batchOnly && !batch) throw UsageError("-o and -j belong to the batch form: convhost --to EXT INPUT... -o DIR");
    if (probe) {
        // The facts are the same whatever a conversion would be asked: only
        // the options that change no output go with them.
        for (const std::string& word : options.perFileOptions) {
            std::string option = word.substr(0, word.find('='));
            if (option != "--probe" && option != "--quiet" && option != "--verbose" && option != "--plugins")
                throw UsageError(option + " cannot be used with --probe");
        }
        if (positional.empty()) throw UsageError("--probe needs at least one file");
        options.mode = Options::Mode::Probe;
        for (const std::string& input : positional) options.inputs.push_back(PathFromUtf8(input));
        return options;
    }
    if (list || demoDir) {
        if (!positional.empty()) throw UsageError("unexpected argument '" + positional.front() + "'");
        options.mode = list ? Options::Mode::List : Options::Mode::Demo;
        if (demoDir) options.output = PathFromUtf8(*demoDir);
        return options;
    }
    if (batch) {
        if (positional.empty()) throw UsageError("--to needs at least one input file");
        options.mode = Options::Mode::Batch;
        for (const std::string& input : positional) options.inputs.push_back(PathFromUtf8(input));
    } else if (positional.size() != 2)
        throw UsageError(positional.size() < 2 ? (still ? "--still needs an input and an output .bmp file"
                                                        : "an input and an output file are needed")
                                               : "unexpected argument '" + positional[2] + "'");
    if (options.noAudio && options.noVideo)
        throw UsageError("--no-audio and --no-video together leave nothing to convert");
    if (options.noAudio && options.audioTrack) throw UsageError("--audio-track and --no-audio cannot be combined");
    if (options.noAudio && options.channels) throw UsageError("--channels and --no-audio cannot be combined");
    if (options.noVideo && options.videoTrack) throw UsageError("--video-track and --no-video cannot be combined");
    if (still) {
        if (options.noVideo) throw UsageError("--no-video cannot be used with --still, which writes a picture");
        options.mode = Options::Mode::Still;
        options.stillSeconds = *still;
    }
    if (!batch) {
        options.input = PathFromUtf8(positional[0]);
        options.output = PathFromUtf8(positional[1]);
    }
    return options;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    try {
        return {Parse(args), {}};
    } catch (const UsageError& error) {
        return {std::nullopt, error.what()};
    }
}

std::string HelpText() {
    return std::string(R"(Usage: convhost [options] INPUT OUTPUT
       convhost [options] --to EXT INPUT... [-o DIR] [-j N]
       convhost --probe FILE...
       convhost [options] --still SECONDS INPUT OUT.bmp
       convhost --list [--plugins DIR]
       convhost --demo OUTDIR

Converts any file FFmpeg reads into a file format of the Quellory output
plugins. The output's extension picks the format unless -f names one.
Options may stand before, between or after the file names.

Options:
  -f, --format FOURCC     file format by its code (see --list), e.g. ZAVI
      --audio-encoder CC  audio encoder from the format's list
      --video-encoder CC  video encoder from the format's list
      --bitrate BPS       audio bit rate for encoders that take one (192000)
      --channels N, -ac N the sound in N channels, mixed down (or up) with
                          the standard matrices: centre and surround at
                          -3 dB, LFE only where N keeps one; the AVI takes 1
                          or 2, AC-3 1 to 6 (default: the encoder's choice)
      --size WxH          scale the picture to exactly W x H pixels
      --fit WxH           scale the picture to fit inside W x H, keeping its
                          shape; the rest of the frame is black
      --deinterlace MODE  auto (pictures flagged interlaced), on or off
      --audio-track N     convert the Nth audio stream (from 1) instead of
                          the default one
      --video-track N     the same for the video
      --no-audio          write no audio stream
      --no-video          write no video stream
      --raw-chroma        hand the picture's own chroma planes to the plugin
                          instead of planes prepared for its RGB565 layout
      --plugins DIR       look for the plugins in DIR first
  -y, --overwrite         replace an existing output file

The batch form (every option above applies to every file):
      --to EXT            convert each INPUT to DIR/<name>.EXT
  -o, --output-dir DIR    where the outputs go (default: beside each input)
  -j, --jobs N            N conversions at once (1; 0: one per two cores)
Existing outputs are skipped unless -y; a file that fails is named and the
others go on; a table of every file ends the run unless -q.

Knowing a file, and the picture an .avi would show:
      --probe FILE...     one JSON object per file on standard output, one
                          line each (JSON Lines): container, size, duration,
                          the video (codec, size, shown size, fps, rotation,
                          interlacing) and every sound track (the N of
                          --audio-track N, codec, channels, layout, rate,
                          language, title); exit status 1 when any file
                          could not be read (it gets a line with "ok":false)
      --still SECONDS     write the frame a conversion to .avi would write
                          at that time (the last one past the end) as a
                          16-bit RGB565 BMP, OUT.bmp; the picture options
                          above apply as they do to the .avi

  -q, --quiet             no progress line and no summary
      --verbose           show the plugins' log lines on standard error too
      --list              list the plugins, their formats and encoders
      --demo OUTDIR       write demo.avi, demo.ac3 and demo.vob from built-in
                          colour bars and a 1 kHz tone
  -V, --version           the version of convhost and its FFmpeg libraries
  -h, --help              this text

)") + PlatformHelpText().plugins + R"(
Examples:
  convhost holiday.mp4 holiday.avi               AVI for a portable player
  convhost --fit 320x240 phone.mp4 phone.avi     fitted to a 320x240 screen
  convhost --size 320x240 clip.mkv clip.avi      scaled to exactly 320x240
  convhost --bitrate 384000 film.mkv film.ac3    the sound track as AC-3
  convhost --channels 2 film.mkv film.ac3        the same, mixed down to stereo
  convhost --audio-track 2 film.mkv film.ac3     the second sound track
  convhost -f COPY movie.vob backup.bin          a byte-identical copy
  convhost --demo out/                           three demo files, no input
  convhost --to avi clips/*.mp4 -o out/ -j 4     a folder, four at a time
  convhost --probe clips/*.mp4                   what each file holds, as JSON
  convhost --still 30 --fit 320x240 a.mp4 a.bmp  the .avi's picture at 0:30

Exit status: 0 on success, 1 when the conversion (in the batch form: any
file) failed, 2 on a usage error, )" + PlatformHelpText().interruptions;
}

std::string VersionText() {
    return std::string("convhost (Quellory Suite) ") + QUELLORY_VERSION + "\n";
}

}  // namespace quellory::convhost
