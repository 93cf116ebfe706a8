// What the window's controls show and allow at any moment, decided once
// for every system's body: which options apply to the chosen kind, which
// buttons can be pressed, the sound-track choices of the selected row, the
// command line, the preview's time and the texts of the window's messages.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conversion_queue.h"
#include "launch_arguments.h"
#include "settings.h"

namespace quellory::heron {

struct ControlStates {
    bool aviOptionsShown = false;   // screen size, custom size, fit/stretch
    bool ac3OptionsShown = false;   // bit rate, channels
    bool customSizeEnabled = false;
    bool fillEnabled = false;       // fit or stretch: only for a screen size
    bool optionsEnabled = false;    // kind, its options, folder, replace: fixed while running
    bool trackEnabled = false;
    bool startEnabled = false;
    bool stopEnabled = false;
    bool removeEnabled = false;
    bool openFolderEnabled = false;
};

// `shown` is what the controls show now; `selected` the one row selected
// (null for none or several), `anySelected` whether any row is.
ControlStates StatesFor(const ConversionQueue& queue, const ConversionOptions& shown, const QueueRow* selected,
                        bool anySelected);

// The sound-track choice of a row: first "The file's default" (track 0),
// then each of the file's tracks as the host described it.
struct TrackChoice {
    int track = 0;
    std::string label;
};
std::vector<TrackChoice> TrackChoices(const QueueRow* row);

// The settings the window opens with: the file's (each damaged value
// logged and left at its default), then the kind and folder of the
// command line over them.
Settings StartingSettings(const std::filesystem::path& file, const LaunchArguments& launch);
// The options the controls show now: the settings keep them, and a queue
// not running takes them (a running one keeps its own).
void ApplyOptions(ConversionQueue& queue, Settings& settings, const ConversionOptions& options);
// Outputs beside each input, or all in `folder`: for the settings and the queue.
void ApplyOutputFolder(ConversionQueue& queue, Settings& settings, bool besideInput,
                       const std::filesystem::path& folder);
// Starts the queue with the options shown: the refusal, empty when it started.
std::string StartWith(ConversionQueue& queue, const ConversionOptions& shown);
// The jobs at once the window shows for the settings, and what the
// settings keep for a number shown (0 for the default).
int JobsShown(const Settings& settings);
int JobsKept(int shown);
// Files and folders added or dropped, as the absolute files that join the queue.
std::vector<std::filesystem::path> FilesToAdd(const std::vector<std::filesystem::path>& paths);

// The message after files were added: each refusal, and how many files
// already queued were left out; empty when all went in.
std::string AddedMessage(const ConversionQueue::AddResult& result);
// The message when some selected rows could not be removed.
std::string KeptWhileConvertingMessage();

// The read-only command line: the selected row's own call, or with no row
// selected the batch call over the whole queue; empty for an empty queue.
std::string CommandShown(const ConversionQueue& queue, const QueueRow* selected, const std::string& program,
                         bool windows);

// The preview's time for a slider at `position` (0 to 1) of the row's
// length; nullopt when the row has no picture to show (sound only).
std::optional<double> PreviewSeconds(const QueueRow& row, double position);

// "Stop 1 conversion and close?", "Stop 3 conversions and close?".
std::string CloseQuestion(int converting);

// The texts of the choices, in the order the controls list them.
struct ScreenChoice {
    const char* label;
    ScreenSize size;
};
const std::vector<ScreenChoice>& ScreenChoices();
struct KindChoice {
    const char* label;
    OutputKind kind;
};
const std::vector<KindChoice>& KindChoices();
struct ChannelsChoice {
    const char* label;
    Channels channels;
};
const std::vector<ChannelsChoice>& ChannelsChoices();
// "192 kbit/s".
std::string BitRateLabel(int bitsPerSecond);

// The queue's columns, their titles and each row's text in them.
enum class QueueColumn { Name, Duration, Input, Output, Progress, State };
constexpr int kQueueColumnCount = 6;
const char* ColumnTitle(QueueColumn column);
std::string ColumnText(const QueueRow& row, QueueColumn column);
// The row's position in queue.Rows(); -1 when no row has that id.
int RowIndexOf(const ConversionQueue& queue, int id);

// The file dialog's filter: "*.mp4;*.mkv;..." of every media extension.
std::string MediaFilePatterns(char separator);

}  // namespace quellory::heron
