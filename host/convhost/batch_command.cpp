// The batch form: every input converted by a job of its own, a child
// process of this program given the same options and one input and output.
// Processes rather than threads: the AC-3 plugin keeps one encoder per
// loaded module, and a process of its own gives each job its own module,
// signals and memory, so one job's crash is that job's failure alone.
#include <chrono>
#include <csignal>
#include <deque>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

#include "batch_display.h"
#include "batch_plan.h"
#include "child_process.h"
#include "commands.h"
#include "errors.h"
#include "input_patterns.h"
#include "interruption.h"
#include "negotiation.h"
#include "plugin_catalog.h"
#include "process_environment.h"
#include "progress.h"

namespace fs = std::filesystem;

namespace quellory::convhost {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

enum class Result { Pending, Skipped, Converted, Failed, Stopped };

const char* ResultName(Result result) {
    switch (result) {
        case Result::Pending: return "not started";
        case Result::Skipped: return "skipped";
        case Result::Converted: return "converted";
        case Result::Failed: return "failed";
        case Result::Stopped: return "stopped";
    }
    return "";
}

struct Item {
    BatchFile file;
    Result result = Result::Pending;
    double seconds = 0;
    std::unique_ptr<ChildProcess> job;
    Clock::time_point started;
};

// Usage errors that would fail every file the same way (an encoder the
// format lacks, a channel count it does not take) are found once, before
// any job starts, on a source that has every stream.
void CheckRequest(const Options& options, const FormatChoice& choice) {
    SourceInfo typical;
    typical.hasAudio = typical.hasVideo = true;
    typical.width = 640;
    typical.height = 480;
    typical.frameRate = 25;
    typical.sampleRate = 48000;
    typical.channels = 2;
    try {
        Negotiate(PluginName(*choice.plugin), choice.plugin->encoders(), *choice.format, typical,
                  RequestFrom(options));
    } catch (const ConversionError&) {
        // A real input decides that.
    }
}

// The output folder, made when it does not exist yet.
void PrepareOutputDir(const fs::path& dir) {
    if (dir.empty()) return;
    std::error_code error;
    if (fs::is_directory(dir, error)) return;
    if (fs::exists(dir, error)) throw UsageError("-o '" + dir.string() + "' is not a folder");
    fs::create_directories(dir, error);
    if (error) throw ConversionError("cannot make the folder '" + dir.string() + "': " + error.message());
}

// A console's Ctrl-C reaches every process on it, each on a thread of its
// own: a job may have stopped on it before this process's handler has
// recorded it here. It is waited for (briefly), so the job counts as
// stopped and no new job starts.
void AwaitSharedInterruption() {
    if (!ChildProcess::ChildrenShareInterruptions()) return;
    for (int i = 0; i < 200 && CaughtSignal() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::vector<std::string> JobArguments(const Options& options, const BatchFile& file) {
    std::vector<std::string> args = options.perFileOptions;
    args.insert(args.end(), {"--quiet", "--", file.input.string(), file.output.string()});
    return args;
}

void PrintTable(std::ostream& out, const std::vector<Item>& items) {
    out << "RESULT       SIZE        TIME  FILE\n";
    for (const Item& item : items) {
        std::error_code error;
        std::string size = "-";
        if (item.result == Result::Converted || item.result == Result::Stopped || item.result == Result::Failed) {
            auto bytes = fs::file_size(item.file.output, error);
            if (!error) size = FormatBytes(double(bytes));
        }
        std::string time = item.result == Result::Skipped || item.result == Result::Pending ? "-" : FormatClock(item.seconds);
        char line[64];
        std::snprintf(line, sizeof line, "%-11s  %10s  %6s  ", ResultName(item.result), size.c_str(), time.c_str());
        out << line << item.file.input.string() << "\n";
    }
}

}  // namespace

int RunBatch(const Options& options) {
    const auto started = Clock::now();
    PluginCatalog catalog = LoadCatalog(options);
    FormatChoice choice = options.format ? catalog.FormatByCode(*options.format)
                                         : catalog.FormatByExtension("file" + options.outputExtension);
    CheckOptionsApply(options, choice);
    CheckRequest(options, choice);
    std::vector<Item> items;
    const std::vector<fs::path> inputs = ExpandInputPatterns(options.inputs);
    for (BatchFile& file : PlanBatch(inputs, options.outputDir, options.outputExtension)) {
        items.emplace_back();
        items.back().file = std::move(file);
    }
    PrepareOutputDir(options.outputDir);

    BatchDisplay display(!options.quiet);
    std::deque<Item*> waiting;
    for (Item& item : items) {
        std::error_code error;
        if (!options.overwrite && fs::exists(fs::symlink_status(item.file.output, error))) {
            item.result = Result::Skipped;
            display.Print("note: skipping '" + item.file.input.string() + "': '" + item.file.output.string() +
                          "' exists; use -y to replace it");
            continue;
        }
        waiting.push_back(&item);
    }

    const int jobs = BatchJobs(options.jobs, waiting.size(), std::thread::hardware_concurrency());
    BatchTotals totals;
    totals.files = waiting.size();
    std::vector<Item*> running;
    bool forwarded = false;
    while (!waiting.empty() || !running.empty()) {
        const int signal = CaughtSignal();
        // After Ctrl-C or SIGTERM no job starts; those running get it once,
        // from here unless the console gave it to them already.
        if (signal != 0 && !forwarded) {
            if (!ChildProcess::ChildrenShareInterruptions())
                for (Item* item : running) signal == SIGINT ? item->job->Interrupt() : item->job->Terminate();
            forwarded = true;
        }
        while (signal == 0 && int(running.size()) < jobs && !waiting.empty()) {
            Item* item = waiting.front();
            waiting.pop_front();
            item->started = Clock::now();
            try {
                item->job = std::make_unique<ChildProcess>(ExecutablePath(), JobArguments(options, item->file),
                                                           "--progress-fd");
            } catch (const ChildProcessError& error) {
                item->result = Result::Failed;
                ++totals.done;
                ++totals.failed;
                std::cerr << "convhost: '" << item->file.input.string() << "': " << error.what() << "\n";
                continue;
            }
            running.push_back(item);
            if (!display.live())
                display.Print("converting '" + item->file.input.string() + "' to '" + item->file.output.string() + "'");
        }
        if (running.empty()) break;

        std::vector<ChildProcess*> children;
        for (Item* item : running) children.push_back(item->job.get());
        ChildProcess::Poll(children, 200);

        double partly = 0;
        std::vector<RunningJob> shown;
        for (auto it = running.begin(); it != running.end();) {
            Item& item = **it;
            item.seconds = Since(item.started);
            if (item.job->Running()) {
                partly += std::max(0.0, item.job->Fraction());
                shown.push_back({item.file.input.string(), item.job->Fraction(), item.seconds});
                ++it;
                continue;
            }
            const int code = item.job->ExitCode();
            const std::string& errors = item.job->Errors();
            for (const std::string& note : JobNotes(errors)) display.Print("'" + item.file.input.string() + "': " + note);
            if (options.verbose) std::cerr << errors;
            ++totals.done;
            if (code == kExitSuccess) {
                item.result = Result::Converted;
                std::error_code error;
                auto bytes = fs::file_size(item.file.output, error);
                display.Print("converted '" + item.file.input.string() + "' to '" + item.file.output.string() + "'" +
                              (error ? std::string() : " (" + FormatBytes(double(bytes)) + ")") + " in " +
                              FormatClock(item.seconds));
            } else {
                if (code == 128 + SIGINT) AwaitSharedInterruption();
                // A job the batch's signal stopped is no failure of its file.
                bool stopped = CaughtSignal() != 0 && (code == 128 + SIGINT || code == 128 + SIGTERM);
                item.result = stopped ? Result::Stopped : Result::Failed;
                if (item.result == Result::Failed) ++totals.failed;
                // Failures are reported even with -q, as the single form reports them.
                display.Clear();
                std::cerr << "convhost: '" << item.file.input.string() << "': " << FailureReason(errors, code) << "\n";
            }
            item.job.reset();
            it = running.erase(it);
            totals.work = double(totals.done);
            totals.seconds = Since(started);
            if (!display.live()) display.Print(BatchDisplay::TotalLine(totals));
        }
        totals.work = double(totals.done) + partly;
        totals.seconds = Since(started);
        display.Draw(shown, totals);
    }
    display.Clear();

    const int signal = CaughtSignal();
    if (!options.quiet) {
        PrintTable(std::cout, items);
        std::size_t converted = 0, failed = 0, skipped = 0, stopped = 0;
        for (const Item& item : items) {
            converted += item.result == Result::Converted;
            failed += item.result == Result::Failed;
            skipped += item.result == Result::Skipped;
            stopped += item.result == Result::Stopped || item.result == Result::Pending;
        }
        std::cout << "convhost: " << converted << " converted, " << failed << " failed, " << skipped << " skipped";
        if (stopped > 0) std::cout << ", " << stopped << " stopped or not started";
        std::cout << " in " << FormatClock(Since(started)) << "\n";
    }
    if (signal != 0) return 128 + signal;
    return totals.failed > 0 ? kExitConversionError : kExitSuccess;
}

}  // namespace quellory::convhost
