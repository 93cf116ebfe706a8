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
};

struct Options {
    enum class Mode { Convert, List, Demo, Help };
    Mode mode = Mode::Convert;

    std::filesystem::path input;
    std::filesystem::path output;      // the output file, or the folder for --demo
    std::filesystem::path pluginDir;   // empty: the default folder

    std::optional<std::string> format;        // -f: a file format's FourCC
    std::optional<std::string> audioEncoder;  // FourCC from the format's audio list
    std::optional<std::string> videoEncoder;  // FourCC from the format's video list
    std::optional<FrameSize> size;            // --size WxH
    int bitRate = 192000;

    bool noAudio = false;
    bool noVideo = false;
    bool rawChroma = false;
    bool quiet = false;
    bool overwrite = false;
};

// Parses argv[1..]. Throws UsageError with a message that names the option.
Options ParseOptions(const std::vector<std::string>& args);

// The --help text, with examples.
std::string HelpText();

}  // namespace quellory::convhost
