// A queue of 8 files converted to AVI through Video Heron's engine (the
// queue, its jobs and its timer's pace) against `convhost --to avi` with
// the same -j: the window should take the batch's own wall time. The
// window's run is timed from Start, as a user presses it once the files'
// details have come in; the ratio window/batch is printed.
//   heron_queue_bench [--jobs=N] [benchmark options]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "child_job_runner.h"
#include "conversion_queue.h"
#include "shared_test_support.h"

namespace fs = std::filesystem;
using quellory::testing::RunProgram;

namespace {

constexpr int kFiles = 8;
int jobs = 2;
fs::path folder;
std::vector<fs::path> inputs;

void MakeInputs() {
    for (int i = 0; i < kFiles; ++i) {
        fs::path clip = folder / ("clip" + std::to_string(i) + ".mp4");
        auto made = RunProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=30:duration=20",
                                          "-f", "lavfi", "-i", "sine=frequency=" + std::to_string(300 + 50 * i) + ":duration=20",
                                          "-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac", "-shortest", clip.string()});
        if (made.exitCode != 0) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", made.errors.c_str());
            std::exit(1);
        }
        inputs.push_back(clip);
    }
}

void BM_WindowEngine(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fs::path out = folder / "window";
        fs::remove_all(out);
        quellory::heron::ChildJobRunner runner(CONVHOST_PATH);
        quellory::heron::ConversionQueue queue(runner);
        queue.SetOutputDir(out);
        queue.SetJobsAtOnce(jobs);
        queue.Add(inputs);
        auto known = [&] {
            for (const auto& row : queue.Rows())
                if (!row.media) return false;
            return true;
        };
        while (!known()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(quellory::heron::kTickMilliseconds));
            queue.Tick();
        }
        state.ResumeTiming();
        std::string refusal;
        if (!queue.Start(refusal)) state.SkipWithError(refusal.c_str());
        // As the window's timer does it.
        while (queue.Running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(quellory::heron::kTickMilliseconds));
            queue.Tick();
        }
        for (const auto& row : queue.Rows())
            if (row.state != quellory::heron::RowState::Done) state.SkipWithError(StateText(row).c_str());
    }
}

void BM_ConvhostBatch(benchmark::State& state) {
    for (auto _ : state) {
        fs::path out = folder / "batch";
        fs::remove_all(out);
        std::vector<std::string> args{"-q", "--to", "avi", "-o", out.string(), "-j", std::to_string(jobs)};
        for (const auto& input : inputs) args.push_back(input.string());
        auto run = RunProgram(CONVHOST_PATH, args);
        if (run.exitCode != 0) state.SkipWithError(run.errors.c_str());
    }
}

BENCHMARK(BM_WindowEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ConvhostBatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--jobs=", 7) == 0) jobs = std::max(1, std::atoi(argv[i] + 7));
    benchmark::Initialize(&argc, argv);
    quellory::testing::ScratchFolder scratch("heron-bench");
    folder = scratch.path();
    MakeInputs();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double window = reporter.medians["BM_WindowEngine"], batch = reporter.medians["BM_ConvhostBatch"];
    if (window > 0 && batch > 0)
        std::printf("%d files, -j %d: the window's engine takes %.3f x the wall time of convhost --to (median of 3)\n",
                    kFiles, jobs, window / batch);
    return 0;
}
