#include "window_state.h"

#include <algorithm>

#include "event_log.h"
#include "media_files.h"
#include "utf16.h"

namespace quellory::heron {

ControlStates StatesFor(const ConversionQueue& queue, const ConversionOptions& shown, const QueueRow* selected,
                        bool anySelected) {
    ControlStates states;
    bool running = queue.Running();
    states.aviOptionsShown = shown.kind == OutputKind::Avi;
    states.ac3OptionsShown = shown.kind == OutputKind::Ac3;
    states.optionsEnabled = !running;
    states.customSizeEnabled = !running && shown.screen == ScreenSize::Custom;
    states.fillEnabled = !running && shown.screen != ScreenSize::Keep;
    states.trackEnabled = selected && selected->media && selected->media->audio.size() > 1 &&
                          selected->state != RowState::Converting && shown.kind != OutputKind::Copy;
    states.startEnabled = !running && !queue.Rows().empty();
    states.stopEnabled = running;
    states.removeEnabled = anySelected;
    states.openFolderEnabled =
        selected && (selected->state == RowState::Done || selected->state == RowState::Stopped);
    return states;
}

Settings StartingSettings(const std::filesystem::path& file, const LaunchArguments& launch) {
    SettingsRead read = LoadSettings(file);
    for (const std::string& problem : read.problems) LogLine("settings: " + problem + "; using the default");
    Settings settings = read.settings;
    if (launch.kind) settings.options.kind = *launch.kind;
    if (launch.outputDir) {
        settings.besideInput = false;
        settings.outputDir = std::filesystem::absolute(*launch.outputDir);
    }
    return settings;
}

void ApplyOptions(ConversionQueue& queue, Settings& settings, const ConversionOptions& options) {
    if (!queue.Running()) queue.SetOptions(options);
    settings.options = options;
}

void ApplyOutputFolder(ConversionQueue& queue, Settings& settings, bool besideInput,
                       const std::filesystem::path& folder) {
    settings.besideInput = besideInput;
    settings.outputDir = folder;
    queue.SetOutputDir(besideInput ? std::filesystem::path() : folder);
}

std::string StartWith(ConversionQueue& queue, const ConversionOptions& shown) {
    queue.SetOptions(shown);
    std::string refusal;
    queue.Start(refusal);
    return refusal;
}

int JobsShown(const Settings& settings) { return settings.jobs > 0 ? settings.jobs : DefaultJobsAtOnce(); }

int JobsKept(int shown) { return shown == DefaultJobsAtOnce() ? 0 : shown; }

std::vector<std::filesystem::path> FilesToAdd(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::filesystem::path> files;
    for (const auto& file : ExpandDropped(paths)) files.push_back(std::filesystem::absolute(file));
    return files;
}

std::vector<TrackChoice> TrackChoices(const QueueRow* row) {
    std::vector<TrackChoice> choices{{0, "The file's default"}};
    if (row && row->media)
        for (const AudioTrackInfo& track : row->media->audio) choices.push_back({track.track, AudioTrackLabel(track)});
    return choices;
}

std::string AddedMessage(const ConversionQueue::AddResult& result) {
    std::string message;
    auto line = [&](const std::string& text) { message += (message.empty() ? "" : "\n") + text; };
    for (const std::string& refusal : result.refused) line(refusal);
    if (result.duplicates == 1) line("1 file already in the queue left out");
    if (result.duplicates > 1) line(std::to_string(result.duplicates) + " files already in the queue left out");
    return message;
}

std::string KeptWhileConvertingMessage() { return "Files being converted stay in the queue until they are done"; }

std::string CommandShown(const ConversionQueue& queue, const QueueRow* selected, const std::string& program,
                         bool windows) {
    if (selected) return CommandLineText(program, queue.ArgumentsFor(*selected), windows);
    std::vector<std::filesystem::path> inputs;
    for (const QueueRow& row : queue.Rows()) inputs.push_back(row.input);
    if (inputs.empty()) return {};
    return CommandLineText(program, ConvhostBatchArguments(queue.Options(), inputs, queue.OutputDir(), queue.JobsAtOnce()),
                           windows);
}

std::optional<double> PreviewSeconds(const QueueRow& row, double position) {
    // Before the host has told the length, a moment a few seconds in.
    constexpr double kWithoutLength = 5;
    if (row.media && row.media->ok && !row.media->video) return std::nullopt;
    double length = row.media && row.media->duration ? *row.media->duration : 0;
    if (length <= 0) return kWithoutLength;
    // The last moment of a file may have no picture left to show.
    return std::min(length * std::clamp(position, 0.0, 1.0), std::max(0.0, length - 0.5));
}

std::string CloseQuestion(int converting) {
    return converting == 1 ? "Stop 1 conversion and close?"
                           : "Stop " + std::to_string(converting) + " conversions and close?";
}

const std::vector<ScreenChoice>& ScreenChoices() {
    static const std::vector<ScreenChoice> choices{
        {"Keep the size", ScreenSize::Keep},     {"320 × 240", ScreenSize::Qvga}, {"400 × 240", ScreenSize::Wqvga400},
        {"480 × 272", ScreenSize::Wqvga480}, {"640 × 480", ScreenSize::Vga},  {"Custom", ScreenSize::Custom}};
    return choices;
}

const std::vector<KindChoice>& KindChoices() {
    static const std::vector<KindChoice> choices{{"AVI for portable players", OutputKind::Avi},
                                                 {"AC-3 sound", OutputKind::Ac3},
                                                 {"Lossless copy (.vob)", OutputKind::Copy}};
    return choices;
}

const std::vector<ChannelsChoice>& ChannelsChoices() {
    static const std::vector<ChannelsChoice> choices{
        {"Keep", Channels::Keep}, {"Stereo", Channels::Stereo}, {"Mono", Channels::Mono}};
    return choices;
}

std::string BitRateLabel(int bitsPerSecond) { return std::to_string(bitsPerSecond / 1000) + " kbit/s"; }

const char* ColumnTitle(QueueColumn column) {
    static const char* const titles[] = {"Name", "Duration", "Input", "Output", "Progress", "State"};
    return titles[int(column)];
}

std::string ColumnText(const QueueRow& row, QueueColumn column) {
    switch (column) {
        case QueueColumn::Name: return PathToUtf8(row.input.filename());
        case QueueColumn::Duration: return row.media ? DurationText(row.media->duration) : std::string();
        case QueueColumn::Input: return row.media ? MediaSummary(*row.media) : "Reading…";
        case QueueColumn::Output: return PathToUtf8(row.output.filename());
        case QueueColumn::Progress: return std::to_string(int(row.fraction * 100)) + " %";
        case QueueColumn::State: return StateText(row);
    }
    return {};
}

int RowIndexOf(const ConversionQueue& queue, int id) {
    const auto& rows = queue.Rows();
    // Ids grow with the rows, so the rows are sorted by id.
    auto it = std::lower_bound(rows.begin(), rows.end(), id, [](const QueueRow& row, int id) { return row.id < id; });
    return it != rows.end() && it->id == id ? int(it - rows.begin()) : -1;
}

std::string MediaFilePatterns(char separator) {
    std::string patterns;
    for (std::string_view extension : MediaFileExtensions()) {
        if (!patterns.empty()) patterns += separator;
        patterns += "*.";
        patterns += extension;
    }
    return patterns;
}

}  // namespace quellory::heron
