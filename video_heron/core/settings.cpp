#include "settings.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "utf16.h"

namespace quellory::heron {
namespace {

constexpr std::string_view kSection = "Video Heron";
constexpr int kMaxDimension = 8192;
constexpr int kMaxJobs = 64;
constexpr int kMaxWindow = 32768;

std::string_view Trim(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

std::optional<int> Number(std::string_view text, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<Dimensions> ParseSize(std::string_view text, int low, int high) {
    std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto width = Number(text.substr(0, x), low, high);
    auto height = Number(text.substr(x + 1), low, high);
    if (!width || !height) return std::nullopt;
    return Dimensions{*width, *height};
}

template <typename T>
struct Named {
    std::string_view name;
    T value;
};
constexpr Named<OutputKind> kKinds[] = {{"avi", OutputKind::Avi}, {"ac3", OutputKind::Ac3}, {"vob", OutputKind::Copy}};
constexpr Named<ScreenSize> kScreens[] = {{"keep", ScreenSize::Keep},         {"320x240", ScreenSize::Qvga},
                                          {"400x240", ScreenSize::Wqvga400},  {"480x272", ScreenSize::Wqvga480},
                                          {"640x480", ScreenSize::Vga},       {"custom", ScreenSize::Custom}};
constexpr Named<ScreenFill> kFills[] = {{"fit", ScreenFill::Fit}, {"stretch", ScreenFill::Stretch}};
constexpr Named<Channels> kChannels[] = {{"keep", Channels::Keep}, {"stereo", Channels::Stereo}, {"mono", Channels::Mono}};
constexpr Named<bool> kBools[] = {{"true", true}, {"false", false}};
constexpr Named<bool> kFolders[] = {{"beside", true}, {"chosen", false}};

template <typename T, std::size_t N>
std::optional<T> Lookup(const Named<T> (&table)[N], std::string_view text) {
    for (const auto& entry : table)
        if (entry.name == text) return entry.value;
    return std::nullopt;
}
template <typename T, std::size_t N>
std::string_view NameOf(const Named<T> (&table)[N], T value) {
    for (const auto& entry : table)
        if (entry.value == value) return entry.name;
    return table[0].name;
}

}  // namespace

SettingsRead ParseSettings(std::string_view text) {
    SettingsRead read;
    Settings& s = read.settings;
    // The last value of each key in our section.
    std::map<std::string, std::string, std::less<>> values;
    bool inSection = false;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            inSection = line == "[" + std::string(kSection) + "]";
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            read.problems.push_back("line " + std::to_string(lineNumber) + " is not key=value");
            continue;
        }
        if (inSection) values[std::string(Trim(line.substr(0, equals)))] = std::string(Trim(line.substr(equals + 1)));
    }

    // Each key read on its own: a bad value keeps that setting's default.
    auto take = [&](std::string_view key, auto parse) {
        auto it = values.find(key);
        if (it == values.end()) return;
        if (!parse(std::string_view(it->second)))
            read.problems.push_back("the value '" + it->second + "' of " + std::string(key) + " is not valid");
    };
    take("kind", [&](std::string_view v) { auto k = Lookup(kKinds, v); if (k) s.options.kind = *k; return k.has_value(); });
    take("screen", [&](std::string_view v) { auto k = Lookup(kScreens, v); if (k) s.options.screen = *k; return k.has_value(); });
    take("custom_size", [&](std::string_view v) {
        auto size = ParseSize(v, 2, kMaxDimension);
        if (size) s.options.customWidth = size->width, s.options.customHeight = size->height;
        return size.has_value();
    });
    take("fill", [&](std::string_view v) { auto k = Lookup(kFills, v); if (k) s.options.fill = *k; return k.has_value(); });
    take("bitrate", [&](std::string_view v) {
        auto rate = Number(v, 0, 1 << 30);
        bool offered = rate && std::ranges::count(Ac3BitRates(), *rate) > 0;
        if (offered) s.options.bitRate = *rate;
        return offered;
    });
    take("channels", [&](std::string_view v) { auto k = Lookup(kChannels, v); if (k) s.options.channels = *k; return k.has_value(); });
    take("replace_existing", [&](std::string_view v) { auto k = Lookup(kBools, v); if (k) s.options.replaceExisting = *k; return k.has_value(); });
    take("folder", [&](std::string_view v) { auto k = Lookup(kFolders, v); if (k) s.besideInput = *k; return k.has_value(); });
    take("output_dir", [&](std::string_view v) { s.outputDir = PathFromUtf8(v); return true; });
    take("jobs", [&](std::string_view v) { auto n = Number(v, 0, kMaxJobs); if (n) s.jobs = *n; return n.has_value(); });
    take("window_size", [&](std::string_view v) {
        auto size = ParseSize(v, 1, kMaxWindow);
        if (size) s.windowWidth = size->width, s.windowHeight = size->height;
        return size.has_value();
    });
    // A chosen folder that was never named is the folder beside the input.
    if (!s.besideInput && s.outputDir.empty()) s.besideInput = true;
    return read;
}

std::string FormatSettings(const Settings& s) {
    std::ostringstream out;
    out << "[" << kSection << "]\n"
        << "kind=" << NameOf(kKinds, s.options.kind) << "\n"
        << "screen=" << NameOf(kScreens, s.options.screen) << "\n"
        << "custom_size=" << s.options.customWidth << "x" << s.options.customHeight << "\n"
        << "fill=" << NameOf(kFills, s.options.fill) << "\n"
        << "bitrate=" << s.options.bitRate << "\n"
        << "channels=" << NameOf(kChannels, s.options.channels) << "\n"
        << "replace_existing=" << NameOf(kBools, s.options.replaceExisting) << "\n"
        << "folder=" << NameOf(kFolders, s.besideInput) << "\n"
        << "output_dir=" << PathToUtf8(s.outputDir) << "\n"
        << "jobs=" << s.jobs << "\n";
    if (s.windowWidth > 0 && s.windowHeight > 0) out << "window_size=" << s.windowWidth << "x" << s.windowHeight << "\n";
    return out.str();
}

SettingsRead LoadSettings(const std::filesystem::path& file) {
    std::error_code error;
    if (file.empty() || !std::filesystem::exists(file, error)) return {};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // Settings are a few hundred bytes; more is not a settings file.
    constexpr std::size_t kMaxSize = 64 * 1024;
    if (in) text << in.rdbuf();
    if (!in && !in.eof()) return {{}, {"cannot read " + PathToUtf8(file)}};
    std::string content = text.str();
    if (content.size() > kMaxSize || content.find('\0') != std::string::npos)
        return {{}, {PathToUtf8(file) + " is not a settings file"}};
    return ParseSettings(content);
}

bool SaveSettings(const std::filesystem::path& file, const Settings& settings, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(file.parent_path(), code);
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << FormatSettings(settings);
        out.flush();
        if (!out) {
            error = "cannot write " + PathToUtf8(temporary);
            std::filesystem::remove(temporary, code);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, code);
    if (code) {
        error = "cannot replace " + PathToUtf8(file) + ": " + code.message();
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

}  // namespace quellory::heron
