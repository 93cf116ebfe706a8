// The window's queue: one row per input file, its output, its state and
// progress, and the conversions that run it, as `convhost` jobs through a
// JobRunner. Toolkit-free; a window shows Rows() and calls the rest from
// its controls and from a timer that calls Tick() a few times a second.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "conversion_options.h"
#include "job_runner.h"
#include "probe_reader.h"

namespace quellory::convhost {
class BatchPlanner;
}

namespace quellory::heron {

enum class RowState {
    Waiting,
    Converting,  // with fraction and secondsLeft
    Done,        // with outputSize
    Failed,      // with reason: the host's words
    Stopped,     // partial file kept: reason names it, outputSize its size
    Skipped,     // reason: the output exists
};

struct QueueRow {
    int id = 0;  // stable while the row exists; never reused
    std::filesystem::path input;
    std::filesystem::path output;
    // What the host's probe said, once it has.
    std::optional<MediaInfo> media;
    // The sound track chosen (the N of --audio-track N); none: the host's.
    std::optional<int> audioTrack;

    RowState state = RowState::Waiting;
    double fraction = 0;
    std::optional<double> secondsLeft;
    long long outputSize = -1;  // -1: unknown
    std::string reason;
};

// "Waiting", "Converting 42 %, 1:05 left", "Done, 12.3 MB", "Failed: ...",
// "Stopped, partial file kept: ...", "Skipped: ...".
std::string StateText(const QueueRow& row);

struct OverallProgress {
    int finished = 0;  // done, failed, stopped or skipped in this run
    int total = 0;     // rows in this run
    double fraction = 0;
    std::optional<double> secondsLeft;
};
// "3 of 8 files, 42 %, 2:10 left"; "" before any run.
std::string OverallText(const OverallProgress& progress);

class ConversionQueue {
public:
    using Clock = std::function<double()>;  // seconds, monotonic
    explicit ConversionQueue(JobRunner& runner, Clock clock = nullptr);
    ~ConversionQueue();  // running jobs are interrupted and left to end

    // --- files in -------------------------------------------------------
    struct AddResult {
        std::vector<int> added;             // ids of the new rows, in order
        std::vector<std::string> refused;   // one message per file not added
        int duplicates = 0;                 // files already queued, left out quietly
    };
    // Adds files in the order given. One already queued is not added twice;
    // one whose output another row already has, or that would overwrite an
    // input, is refused with the batch form's message. The rows are probed
    // in the background (see Tick).
    AddResult Add(const std::vector<std::filesystem::path>& inputs);
    // False while the row is converting.
    bool Remove(int id);

    // --- choices --------------------------------------------------------
    // Changing the output kind or the folder plans every row that is not
    // converting again (a finished row whose output changes waits again);
    // a conflict that makes is named by PlanProblem and refuses Start until
    // it is mended.
    void SetOptions(const ConversionOptions& options);
    const ConversionOptions& Options() const { return options_; }
    // Empty: each output beside its input.
    void SetOutputDir(const std::filesystem::path& dir);
    const std::filesystem::path& OutputDir() const { return outputDir_; }
    const std::string& PlanProblem() const { return planProblem_; }
    // Jobs at once; 0 is one per two cores.
    void SetJobsAtOnce(int jobs) { jobsAtOnce_ = jobs; }
    int JobsAtOnce() const;
    // Only for a row that is not converting.
    bool SetAudioTrack(int id, std::optional<int> track);

    // --- running --------------------------------------------------------
    // Converts every row that waits, or ended Failed, Stopped or Skipped,
    // JobsAtOnce() at a time. False with `refusal` set when nothing can
    // start (empty queue, a plan problem, already running).
    bool Start(std::string& refusal);
    // Interrupts every running job as Ctrl-C does; no new job starts.
    // Each row becomes Stopped (or Done) when its job has ended.
    void Stop();
    bool Running() const { return running_; }
    int ConvertingCount() const;

    // Polls the jobs, reads their progress and ends, starts the next, and
    // probes rows not yet known. Never waits.
    void Tick();

    // --- what a window shows ---------------------------------------------
    const std::vector<QueueRow>& Rows() const { return rows_; }
    const QueueRow* Row(int id) const;
    // Ids of the rows that changed since the last call (state, progress,
    // media, output), and whether rows were added or removed.
    std::set<int> TakeChangedRows();
    OverallProgress Overall() const;
    // The call that converts one row, as a user would type it.
    std::vector<std::string> ArgumentsFor(const QueueRow& row) const;

    // Rows probed at once by one `convhost --probe`.
    static constexpr std::size_t kProbeBatch = 50;

private:
    struct ActiveJob;
    struct Probe;
    void Replan();
    void StartNext();
    void Finish(QueueRow& row, ActiveJob& job);
    void TickProbes();
    QueueRow* FindRow(int id);
    double Now() const;
    void Changed(int id) { changed_.insert(id); }

    JobRunner& runner_;
    Clock clock_;
    ConversionOptions options_;
    std::filesystem::path outputDir_;
    int jobsAtOnce_ = 0;
    std::string planProblem_;
    std::vector<QueueRow> rows_;
    // The outputs the rows claim, and the files queued by their one
    // spelling; kept as rows come and go, made again by Replan.
    std::unique_ptr<convhost::BatchPlanner> planner_;
    std::set<std::filesystem::path> queued_;
    int nextId_ = 1;
    bool running_ = false;
    bool stopping_ = false;
    double runStarted_ = 0;
    std::set<int> probed_;  // rows handed to a probe already
    std::set<int> runRows_;  // the rows of the current (or last) run
    std::map<int, std::unique_ptr<ActiveJob>> jobs_;
    std::unique_ptr<Probe> probe_;
    std::set<int> changed_;
};

// How often a window calls Tick, in milliseconds: often enough that a job
// that ended is followed by the next at once, to the eye and to the clock.
inline constexpr int kTickMilliseconds = 50;

// The number of jobs -j 0 means on this machine: one per two cores.
int DefaultJobsAtOnce();

}  // namespace quellory::heron
