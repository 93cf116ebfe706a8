#include "options.h"

#include <charconv>
#include <climits>

#include "errors.h"

namespace quellory::convhost {
namespace {

int ParsePositive(const std::string& option, std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0)
        throw UsageError(option + " takes a positive whole number, not '" + std::string(text) + "'");
    return value;
}

FrameSize ParseSize(const std::string& text) {
    auto cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        throw UsageError("--size takes WIDTHxHEIGHT, for example 320x240, not '" + text + "'");
    FrameSize size{ParsePositive("--size", std::string_view(text).substr(0, cross)),
                   ParsePositive("--size", std::string_view(text).substr(cross + 1))};
    // Keep the frame and its byte count within the contract's 32-bit fields.
    if (size.width > 16384 || size.height > 16384)
        throw UsageError("--size " + text + " is larger than 16384x16384");
    return size;
}

std::string CheckFourCC(const std::string& option, const std::string& text) {
    if (text.empty() || text.size() > 4)
        throw UsageError(option + " takes a code of one to four characters, not '" + text + "'");
    return text;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    std::vector<std::string> positional;
    bool list = false, help = false;
    std::optional<std::string> demoDir;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            auto equals = arg.find('=');
            if (equals != std::string::npos) {
                inlineValue = arg.substr(equals + 1);
                arg.resize(equals);
            }
        }
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        auto noValue = [&] {
            if (inlineValue) throw UsageError(arg + " takes no value");
        };

        if (arg == "--") {
            positional.insert(positional.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (arg == "-h" || arg == "--help") {
            noValue();
            help = true;
        } else if (arg == "--list") {
            noValue();
            list = true;
        } else if (arg == "--demo") {
            demoDir = value();
        } else if (arg == "-f" || arg == "--format") {
            options.format = CheckFourCC(arg, value());
        } else if (arg == "--audio-encoder") {
            options.audioEncoder = CheckFourCC(arg, value());
        } else if (arg == "--video-encoder") {
            options.videoEncoder = CheckFourCC(arg, value());
        } else if (arg == "--bitrate") {
            options.bitRate = ParsePositive(arg, value());
        } else if (arg == "--size") {
            options.size = ParseSize(value());
        } else if (arg == "--plugins") {
            options.pluginDir = value();
        } else if (arg == "--no-audio") {
            noValue();
            options.noAudio = true;
        } else if (arg == "--no-video") {
            noValue();
            options.noVideo = true;
        } else if (arg == "--raw-chroma") {
            noValue();
            options.rawChroma = true;
        } else if (arg == "-q" || arg == "--quiet") {
            noValue();
            options.quiet = true;
        } else if (arg == "-y" || arg == "--overwrite") {
            noValue();
            options.overwrite = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option '" + arg + "'");
        } else {
            positional.push_back(arg);
        }
    }

    if (help) {
        options.mode = Options::Mode::Help;
        return options;
    }
    if (list && demoDir) throw UsageError("--list and --demo cannot be combined");
    if (list || demoDir) {
        if (!positional.empty())
            throw UsageError("unexpected argument '" + positional.front() + "'");
        options.mode = list ? Options::Mode::List : Options::Mode::Demo;
        if (demoDir) options.output = *demoDir;
        return options;
    }
    if (positional.size() != 2)
        throw UsageError(positional.size() < 2 ? "an input and an output file are needed"
                                               : "unexpected argument '" + positional[2] + "'");
    if (options.noAudio && options.noVideo)
        throw UsageError("--no-audio and --no-video together leave nothing to convert");
    options.input = positional[0];
    options.output = positional[1];
    return options;
}

std::string HelpText() {
    return R"(Usage: convhost [options] INPUT OUTPUT
       convhost --list [--plugins DIR]
       convhost --demo OUTDIR

Converts any file FFmpeg reads into a file format of the Quellory output
plugins. The output's extension picks the format unless -f names one.

Options:
  -f, --format FOURCC     file format by its code (see --list), e.g. ZAVI
      --audio-encoder CC  audio encoder from the format's list
      --video-encoder CC  video encoder from the format's list
      --bitrate BPS       audio bit rate for encoders that take one (192000)
      --size WxH          scale the picture to W x H pixels
      --no-audio          write no audio stream
      --no-video          write no video stream
      --raw-chroma        hand the picture's own chroma planes to the plugin
                          instead of planes prepared for its RGB565 layout
      --plugins DIR       load the plugins from DIR
  -y, --overwrite         replace an existing output file
  -q, --quiet             no progress line
      --list              list the plugins, their formats and encoders
      --demo OUTDIR       write demo.avi, demo.ac3 and demo.vob from built-in
                          colour bars and a 1 kHz tone
  -h, --help              this text

Examples:
  convhost holiday.mp4 holiday.avi               AVI for a portable player
  convhost --size 320x240 clip.mkv clip.avi      scaled to 320x240
  convhost --bitrate 384000 film.mkv film.ac3    the sound track as AC-3
  convhost -f COPY movie.vob backup.bin          a byte-identical copy
  convhost --demo out/                           three demo files, no input

Exit status: 0 on success, 1 when the conversion failed, 2 on a usage error.
)";
}

}  // namespace quellory::convhost
