// What the user chose for the outputs, and the `convhost` call that each
// choice maps to, one option for one option. A row's output is what
// `convhost` run by hand with ConvhostArguments gives, byte for byte.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellory::heron {

enum class OutputKind {
    Avi,   // "AVI for portable players": RGB565 video, IMA ADPCM sound
    Ac3,   // "AC-3 sound"
    Copy,  // "Lossless copy (.vob)"
};

// The AVI's picture: the input's own shown size, or a screen size that the
// picture is fitted into (black borders) or stretched to.
enum class ScreenSize { Keep, Qvga, Wqvga400, Wqvga480, Vga, Custom };
enum class ScreenFill { Fit, Stretch };

// Channels of the AC-3 sound.
enum class Channels { Keep, Stereo, Mono };

struct ConversionOptions {
    OutputKind kind = OutputKind::Avi;
    ScreenSize screen = ScreenSize::Keep;
    int customWidth = 320;   // with ScreenSize::Custom
    int customHeight = 240;
    ScreenFill fill = ScreenFill::Fit;
    int bitRate = 192000;    // AC-3, bits per second
    Channels channels = Channels::Keep;
    bool replaceExisting = false;

    bool operator==(const ConversionOptions&) const = default;
};

// Width and height of a screen size; {0, 0} for Keep.
struct Dimensions {
    int width = 0;
    int height = 0;
};
Dimensions ScreenDimensions(const ConversionOptions& options);

// The AC-3 bit rates offered, in bits per second (all are A/52 rates).
const std::vector<int>& Ac3BitRates();

// ".avi", ".ac3", ".vob".
std::string OutputExtension(OutputKind kind);
// "avi", "ac3", "vob", as --to takes it; nullopt for any other text.
std::optional<OutputKind> OutputKindFromExtension(std::string_view extension);

// The options of one conversion, without the file names: the picture or
// sound options of the kind, -y when existing files are replaced, and
// --audio-track when a track other than the default is chosen (from 1).
std::vector<std::string> ConvhostOptions(const ConversionOptions& options, std::optional<int> audioTrack);

// A whole single-file call after the program name: the options, then the
// input and the output.
std::vector<std::string> ConvhostArguments(const ConversionOptions& options, std::optional<int> audioTrack,
                                           const std::filesystem::path& input, const std::filesystem::path& output);

// The batch form for a list of inputs: options, --to EXT, -o DIR when a
// folder is chosen, -j N, the inputs.
std::vector<std::string> ConvhostBatchArguments(const ConversionOptions& options,
                                                const std::vector<std::filesystem::path>& inputs,
                                                const std::filesystem::path& outputDir, int jobs);

// One line a POSIX shell (or, with `windows`, cmd.exe) runs as the same
// call: the program, then each argument quoted where it needs it.
std::string CommandLineText(const std::string& program, const std::vector<std::string>& args, bool windows = false);

}  // namespace quellory::heron
