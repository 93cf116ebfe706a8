// Loading a registry export whose one binary value is continued over many
// lines, as the registry editor writes long values: n lines against 4n
// lines (100,000). Linear loading takes about 4 times as long for 4n; the
// ratio is printed.
#include "platform/registry_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kLongLines = 100000;
constexpr int kShortLines = kLongLines / 4;

// One value of `lines` continuation lines of 25 bytes each.
std::string ExportWithContinuedValue(int lines) {
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\113]\r\n"
                       "\"Blob\"=hex:00,\\\r\n";
    const std::string line = "  01,23,45,67,89,ab,cd,ef,01,23,45,67,89,ab,cd,ef,01,23,45,67,89,ab,cd,ef,00";
    text.reserve(std::size_t(lines) * (line.size() + 4) + 200);
    for (int i = 0; i < lines; ++i) {
        text += line;
        text += i + 1 < lines ? ",\\\r\n" : "\r\n";
    }
    return text;
}

void BM_LoadContinuedValue(benchmark::State& state) {
    const std::string text = ExportWithContinuedValue(int(state.range(0)));
    for (auto _ : state) {
        quellory::platform::RegistryStore store;
        if (!store.Merge(text)) state.SkipWithError("the export was refused");
        benchmark::DoNotOptimize(store);
    }
    state.counters["MB"] = double(text.size()) / 1e6;
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median") medians_[run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("registry_load_continued_value", BM_LoadContinuedValue)
        ->Arg(kShortLines)
        ->Arg(kLongLines)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& m = reporter.medians_;
    const std::string shortKey = std::to_string(kShortLines), longKey = std::to_string(kLongLines);
    if (m.count(shortKey) && m.count(longKey) && m[shortKey] > 0)
        std::printf("\nload time %d lines / %d lines (median real time): %.2f (linear: about 4, quadratic: 16)\n",
                    kLongLines, kShortLines, m[longKey] / m[shortKey]);
    return 0;
}
