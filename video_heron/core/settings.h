// What the window remembers between runs: the output kind and its options,
// where the outputs go, the jobs at once and the window's size. Kept as a
// small INI text ("key=value" lines under "[Video Heron]") in the file that
// SettingsPath names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_options.h"

namespace quellory::heron {

struct Settings {
    ConversionOptions options;
    // Outputs beside each input, or all in outputDir.
    bool besideInput = true;
    std::filesystem::path outputDir;
    int jobs = 0;  // 0: one per two cores
    int windowWidth = 0;  // 0: the toolkit's own size
    int windowHeight = 0;

    bool operator==(const Settings&) const = default;
};

struct SettingsRead {
    Settings settings;
    // One plain sentence per value that could not be read and so kept its
    // default; empty when the text was sound.
    std::vector<std::string> problems;
};

// Reads the text; any damage gives the default for what it touches, never
// an error. Unknown keys are ignored (a later version's settings).
SettingsRead ParseSettings(std::string_view text);
std::string FormatSettings(const Settings& settings);

// The file: a missing one gives the defaults without a problem, one that
// cannot be read gives them with one.
SettingsRead LoadSettings(const std::filesystem::path& file);
// Writes through a temporary file beside it, so a crash leaves the old
// settings; makes the folder. False with `error` set when it cannot.
bool SaveSettings(const std::filesystem::path& file, const Settings& settings, std::string& error);

// ~/.config/quellory/video-heron.conf ($XDG_CONFIG_HOME) on Linux,
// %APPDATA%\Quellory\VideoHeron.ini on Windows; empty when the system
// names no such folder.
std::filesystem::path SettingsPath();

}  // namespace quellory::heron
