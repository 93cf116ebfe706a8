#include "conversion_queue.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "batch_plan.h"
#include "utf16.h"

namespace fs = std::filesystem;

namespace quellory::heron {
namespace {

constexpr int kExitInterrupted = 130;
constexpr int kExitTerminated = 143;

long long SizeOf(const fs::path& file) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    return error ? -1 : static_cast<long long>(size);
}

// What a row knows of a file the host could not tell about.
MediaInfo Unreadable(const fs::path& input, std::string reason) {
    MediaInfo info;
    info.file = PathToUtf8(input);
    info.error = std::move(reason);
    return info;
}

// The time still to go from the part done after `elapsed` seconds; none
// until the estimate means something (1 % done and a second gone).
std::optional<double> SecondsLeft(double fraction, double elapsed) {
    if (!(fraction >= 0.01) || !(elapsed >= 1) || fraction > 1) return std::nullopt;
    return elapsed * (1 - fraction) / fraction;
}

bool Finished(RowState state) { return state != RowState::Waiting && state != RowState::Converting; }

}  // namespace

struct ConversionQueue::ActiveJob {
    std::unique_ptr<Job> job;
    double started = 0;
    bool interrupted = false;
};

struct ConversionQueue::Probe {
    std::unique_ptr<Job> job;
    std::vector<int> ids;  // the rows, in the order their files were given
    ProbeReader reader;
    std::size_t answered = 0;
};

int DefaultJobsAtOnce() { return std::max(1, int(std::thread::hardware_concurrency() / 2)); }

ConversionQueue::ConversionQueue(JobRunner& runner, Clock clock)
    : runner_(runner),
      clock_(std::move(clock)),
      planner_(std::make_unique<convhost::BatchPlanner>(outputDir_, OutputExtension(options_.kind))) {
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
}

ConversionQueue::~ConversionQueue() {
    for (auto& [id, running] : jobs_) running->job->Interrupt();
}

double ConversionQueue::Now() const { return clock_(); }

QueueRow* ConversionQueue::FindRow(int id) {
    auto it = std::find_if(rows_.begin(), rows_.end(), [id](const QueueRow& row) { return row.id == id; });
    return it == rows_.end() ? nullptr : &*it;
}
const QueueRow* ConversionQueue::Row(int id) const { return const_cast<ConversionQueue*>(this)->FindRow(id); }

ConversionQueue::AddResult ConversionQueue::Add(const std::vector<fs::path>& inputs) {
    AddResult result;
    for (const fs::path& input : inputs) {
        if (!queued_.insert(convhost::FileIdentity(input)).second) {
            ++result.duplicates;
            continue;
        }
        try {
            convhost::BatchFile file = planner_->Add(input);
            QueueRow row;
            row.id = nextId_++;
            row.input = file.input;
            row.output = file.output;
            rows_.push_back(std::move(row));
            result.added.push_back(rows_.back().id);
            Changed(rows_.back().id);
        } catch (const std::exception& refusal) {
            queued_.erase(convhost::FileIdentity(input));
            result.refused.push_back(refusal.what());
        }
    }
    return result;
}

bool ConversionQueue::Remove(int id) {
    QueueRow* row = FindRow(id);
    if (!row || row->state == RowState::Converting) return false;
    queued_.erase(convhost::FileIdentity(row->input));
    planner_->Remove(row->input);
    rows_.erase(rows_.begin() + (row - rows_.data()));
    runRows_.erase(id);
    Changed(id);
    // A removed row may have been one half of a conflict.
    if (!planProblem_.empty()) Replan();
    return true;
}

void ConversionQueue::SetOptions(const ConversionOptions& options) {
    bool kindChanged = options.kind != options_.kind;
    options_ = options;
    if (kindChanged) Replan();
}

void ConversionQueue::SetOutputDir(const fs::path& dir) {
    if (dir == outputDir_) return;
    outputDir_ = dir;
    Replan();
}

void ConversionQueue::Replan() {
    planProblem_.clear();
    planner_ = std::make_unique<convhost::BatchPlanner>(outputDir_, OutputExtension(options_.kind));
    convhost::BatchPlanner& planner = *planner_;
    // Converting rows keep their outputs and are planned first, as claims.
    for (QueueRow& row : rows_) {
        if (row.state != RowState::Converting) continue;
        try {
            planner.Add(row.input);
        } catch (const std::exception&) {
        }
    }
    for (QueueRow& row : rows_) {
        if (row.state == RowState::Converting) continue;
        try {
            fs::path output = planner.Add(row.input).output;
            if (output == row.output) continue;
            // Another output is another conversion: a finished row waits again.
            row.output = output;
            row.state = RowState::Waiting;
            row.fraction = 0;
            row.secondsLeft.reset();
            row.outputSize = -1;
            row.reason.clear();
            Changed(row.id);
        } catch (const std::exception& conflict) {
            if (planProblem_.empty()) planProblem_ = conflict.what();
        }
    }
}

int ConversionQueue::JobsAtOnce() const { return jobsAtOnce_ > 0 ? jobsAtOnce_ : DefaultJobsAtOnce(); }

bool ConversionQueue::SetAudioTrack(int id, std::optional<int> track) {
    QueueRow* row = FindRow(id);
    if (!row || row->state == RowState::Converting) return false;
    row->audioTrack = track;
    Changed(id);
    return true;
}

int ConversionQueue::ConvertingCount() const { return int(jobs_.size()); }

std::vector<std::string> ConversionQueue::ArgumentsFor(const QueueRow& row) const {
    return ConvhostArguments(options_, row.audioTrack, row.input, row.output);
}

bool ConversionQueue::Start(std::string& refusal) {
    if (running_) {
        refusal = "the queue is already converting";
        return false;
    }
    if (!planProblem_.empty()) {
        refusal = planProblem_;
        return false;
    }
    runRows_.clear();
    for (QueueRow& row : rows_) {
        if (row.state == RowState::Done) continue;
        row.state = RowState::Waiting;
        row.fraction = 0;
        row.secondsLeft.reset();
        row.outputSize = -1;
        row.reason.clear();
        runRows_.insert(row.id);
        Changed(row.id);
    }
    if (runRows_.empty()) {
        refusal = rows_.empty() ? "add files to convert first" : "every file is converted already";
        return false;
    }
    running_ = true;
    stopping_ = false;
    runStarted_ = Now();
    StartNext();
    return true;
}

void ConversionQueue::Stop() {
    if (!running_) return;
    stopping_ = true;
    for (auto& [id, running] : jobs_) {
        running->interrupted = true;
        running->job->Interrupt();
    }
    if (jobs_.empty()) running_ = false;
}

void ConversionQueue::StartNext() {
    for (QueueRow& row : rows_) {
        if (stopping_ || int(jobs_.size()) >= JobsAtOnce()) return;
        if (row.state != RowState::Waiting || !runRows_.contains(row.id)) continue;
        Changed(row.id);
        std::error_code error;
        if (!options_.replaceExisting && fs::exists(fs::symlink_status(row.output, error))) {
            row.state = RowState::Skipped;
            row.reason = "the output exists";
            continue;
        }
        if (!row.output.parent_path().empty()) fs::create_directories(row.output.parent_path(), error);
        std::vector<std::string> args = ConvhostOptions(options_, row.audioTrack);
        args.insert(args.end(), {"--quiet", "--", PathToUtf8(row.input), PathToUtf8(row.output)});
        auto running = std::make_unique<ActiveJob>();
        try {
            running->job = runner_.Start(args, true);
        } catch (const std::exception& failure) {
            row.state = RowState::Failed;
            row.reason = failure.what();
            continue;
        }
        running->started = Now();
        row.state = RowState::Converting;
        row.fraction = 0;
        jobs_.emplace(row.id, std::move(running));
    }
}

void ConversionQueue::Finish(QueueRow& row, ActiveJob& running) {
    int code = running.job->ExitCode();
    long long size = SizeOf(row.output);
    row.secondsLeft.reset();
    if (code == 0) {
        row.state = RowState::Done;
        row.fraction = 1;
        row.outputSize = size;
    } else if ((running.interrupted || code == kExitInterrupted || code == kExitTerminated) && size >= 0) {
        row.state = RowState::Stopped;
        row.outputSize = size;
        row.reason = PathToUtf8(row.output);
    } else {
        row.state = running.interrupted && code >= 128 ? RowState::Stopped : RowState::Failed;
        row.reason = convhost::FailureReason(running.job->Errors(), code);
    }
    Changed(row.id);
}

void ConversionQueue::Tick() {
    runner_.Poll();
    double now = Now();
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        QueueRow* row = FindRow(it->first);
        ActiveJob& running = *it->second;
        if (row) {
            double fraction = std::max(running.job->Fraction(), 0.0);
            auto left = SecondsLeft(fraction, now - running.started);
            if (fraction != row->fraction || left != row->secondsLeft) {
                row->fraction = fraction;
                row->secondsLeft = left;
                Changed(row->id);
            }
        }
        if (running.job->Running()) {
            ++it;
            continue;
        }
        if (row) Finish(*row, running);
        it = jobs_.erase(it);
    }
    if (running_) {
        StartNext();
        if (jobs_.empty()) running_ = false;
    }
    TickProbes();
}

void ConversionQueue::TickProbes() {
    if (probe_) {
        for (MediaInfo& info : probe_->reader.Read(probe_->job->Output())) {
            if (probe_->answered >= probe_->ids.size()) break;
            if (QueueRow* row = FindRow(probe_->ids[probe_->answered])) {
                row->media = std::move(info);
                Changed(row->id);
            }
            ++probe_->answered;
        }
        if (probe_->job->Running()) return;
        // Files the probe never answered for: its reason stands for them.
        std::string reason = convhost::FailureReason(probe_->job->Errors(), probe_->job->ExitCode());
        for (std::size_t i = probe_->answered; i < probe_->ids.size(); ++i)
            if (QueueRow* row = FindRow(probe_->ids[i])) {
                row->media = Unreadable(row->input, reason);
                Changed(row->id);
            }
        probe_.reset();
    }
    auto probe = std::make_unique<Probe>();
    std::vector<std::string> args{"--probe", "--"};
    for (const QueueRow& row : rows_) {
        if (row.media || probed_.contains(row.id)) continue;
        probe->ids.push_back(row.id);
        args.push_back(PathToUtf8(row.input));
        if (probe->ids.size() == kProbeBatch) break;
    }
    if (probe->ids.empty()) return;
    probed_.insert(probe->ids.begin(), probe->ids.end());
    try {
        probe->job = runner_.Start(args);
    } catch (const std::exception& failure) {
        for (int id : probe->ids)
            if (QueueRow* row = FindRow(id)) {
                row->media = Unreadable(row->input, failure.what());
                Changed(id);
            }
        return;
    }
    probe_ = std::move(probe);
}

std::set<int> ConversionQueue::TakeChangedRows() { return std::exchange(changed_, {}); }

OverallProgress ConversionQueue::Overall() const {
    OverallProgress overall;
    double done = 0;
    for (const QueueRow& row : rows_) {
        if (!runRows_.contains(row.id)) continue;
        ++overall.total;
        if (Finished(row.state)) {
            ++overall.finished;
            done += 1;
        } else if (row.state == RowState::Converting) {
            done += row.fraction;
        }
    }
    if (overall.total == 0) return overall;
    overall.fraction = done / overall.total;
    if (running_) overall.secondsLeft = SecondsLeft(overall.fraction, Now() - runStarted_);
    return overall;
}

std::string StateText(const QueueRow& row) {
    switch (row.state) {
        case RowState::Waiting: return "Waiting";
        case RowState::Converting: {
            std::string text = "Converting " + std::to_string(int(row.fraction * 100)) + " %";
            if (row.secondsLeft) text += ", " + DurationText(row.secondsLeft) + " left";
            return text;
        }
        case RowState::Done: return row.outputSize >= 0 ? "Done, " + SizeText(row.outputSize) : "Done";
        case RowState::Failed: return "Failed: " + row.reason;
        case RowState::Stopped:
            return row.outputSize >= 0 ? "Stopped, partial file kept: " + row.reason : "Stopped: " + row.reason;
        case RowState::Skipped: return "Skipped: " + row.reason;
    }
    return {};
}

std::string OverallText(const OverallProgress& progress) {
    if (progress.total == 0) return {};
    std::string text = std::to_string(progress.finished) + " of " + std::to_string(progress.total) +
                       (progress.total == 1 ? " file, " : " files, ") +
                       std::to_string(int(progress.fraction * 100)) + " %";
    if (progress.secondsLeft) text += ", " + DurationText(progress.secondsLeft) + " left";
    return text;
}

}  // namespace quellory::heron
