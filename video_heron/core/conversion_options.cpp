#include "conversion_options.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "utf16.h"
#include "windows_command_line.h"

namespace quellory::heron {
namespace {

std::string SizeText(Dimensions size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

int ChannelCount(Channels channels) { return channels == Channels::Stereo ? 2 : 1; }

// File names that begin with a dash would read as options.
bool NeedsEndOfOptions(const std::vector<std::filesystem::path>& names) {
    return std::any_of(names.begin(), names.end(), [](const auto& name) { return PathToUtf8(name).starts_with('-'); });
}

bool IsPlainShellWord(const std::string& word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
        return std::isalnum(c) || std::string_view("-_./=:,+%@").find(char(c)) != std::string_view::npos;
    });
}

std::string QuotePosix(const std::string& word) {
    if (IsPlainShellWord(word)) return word;
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

// The quoting that CommandLineToArgvW and the C runtime undo, with cmd.exe's
// operators quoted too, so the line can be pasted into a console.
std::string QuoteWindows(const std::string& word) { return QuoteWindowsArgument(word, "&|<>^%"); }

}  // namespace

Dimensions ScreenDimensions(const ConversionOptions& options) {
    switch (options.screen) {
        case ScreenSize::Keep: return {};
        case ScreenSize::Qvga: return {320, 240};
        case ScreenSize::Wqvga400: return {400, 240};
        case ScreenSize::Wqvga480: return {480, 272};
        case ScreenSize::Vga: return {640, 480};
        case ScreenSize::Custom: return {options.customWidth, options.customHeight};
    }
    return {};
}

const std::vector<int>& Ac3BitRates() {
    static const std::vector<int> rates{96000, 128000, 160000, 192000, 224000, 256000, 320000, 384000, 448000, 640000};
    return rates;
}

std::string OutputExtension(OutputKind kind) {
    switch (kind) {
        case OutputKind::Avi: return ".avi";
        case OutputKind::Ac3: return ".ac3";
        case OutputKind::Copy: return ".vob";
    }
    return ".avi";
}

std::optional<OutputKind> OutputKindFromExtension(std::string_view extension) {
    if (extension.starts_with('.')) extension.remove_prefix(1);
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (OutputKind kind : {OutputKind::Avi, OutputKind::Ac3, OutputKind::Copy})
        if (OutputExtension(kind).substr(1) == lower) return kind;
    return std::nullopt;
}

std::vector<std::string> ConvhostOptions(const ConversionOptions& options, std::optional<int> audioTrack) {
    std::vector<std::string> args;
    switch (options.kind) {
        case OutputKind::Avi:
            if (options.screen != ScreenSize::Keep)
                args.insert(args.end(), {options.fill == ScreenFill::Fit ? "--fit" : "--size",
                                         SizeText(ScreenDimensions(options))});
            break;
        case OutputKind::Ac3:
            args.insert(args.end(), {"--bitrate", std::to_string(options.bitRate)});
            if (options.channels != Channels::Keep)
                args.insert(args.end(), {"--channels", std::to_string(ChannelCount(options.channels))});
            break;
        case OutputKind::Copy: break;  // the copy takes no picture or sound option
    }
    if (audioTrack && options.kind != OutputKind::Copy) args.insert(args.end(), {"--audio-track", std::to_string(*audioTrack)});
    if (options.replaceExisting) args.push_back("-y");
    return args;
}

std::vector<std::string> ConvhostArguments(const ConversionOptions& options, std::optional<int> audioTrack,
                                           const std::filesystem::path& input, const std::filesystem::path& output) {
    std::vector<std::string> args = ConvhostOptions(options, audioTrack);
    if (NeedsEndOfOptions({input, output})) args.push_back("--");
    args.insert(args.end(), {PathToUtf8(input), PathToUtf8(output)});
    return args;
}

std::vector<std::string> ConvhostBatchArguments(const ConversionOptions& options,
                                                const std::vector<std::filesystem::path>& inputs,
                                                const std::filesystem::path& outputDir, int jobs) {
    std::vector<std::string> args = ConvhostOptions(options, std::nullopt);
    args.insert(args.end(), {"--to", OutputExtension(options.kind).substr(1)});
    if (!outputDir.empty()) args.insert(args.end(), {"-o", PathToUtf8(outputDir)});
    args.insert(args.end(), {"-j", std::to_string(jobs)});
    if (NeedsEndOfOptions(inputs)) args.push_back("--");
    for (const auto& input : inputs) args.push_back(PathToUtf8(input));
    return args;
}

std::string CommandLineText(const std::string& program, const std::vector<std::string>& args, bool windows) {
    std::string line = windows ? QuoteWindows(program) : QuotePosix(program);
    for (const std::string& arg : args) line += " " + (windows ? QuoteWindows(arg) : QuotePosix(arg));
    return line;
}

}  // namespace quellory::heron
