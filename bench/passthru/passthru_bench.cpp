// Copies one file through passthru's Create/WriteVideo/Close in 64 KiB
// blocks and with `cat` into the same folder, then prints the throughput
// ratio passthru / cat (the goal is at least 0.95).
//
// Usage: bench_passthru [--size-mib=N] [--dir=PATH] [benchmark flags]
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "plugin_library.h"
#include "utf16.h"

namespace {

std::filesystem::path g_source, g_target;
std::size_t g_bytes = std::size_t(1) << 30;

bool MakeSource() {
    int fd = open(g_source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    std::vector<char> block(1 << 20);
    std::mt19937 random(7);
    for (auto& b : block) b = char(random());
    bool ok = true;
    for (std::size_t done = 0; ok && done < g_bytes; done += block.size())
        ok = write(fd, block.data(), std::min(block.size(), g_bytes - done)) >= 0;
    return close(fd) == 0 && ok;
}

void BM_PassthruCopy(benchmark::State& state) {
    auto plugin = quellory::host::PluginLibrary::Open(PASSTHRU_PATH);
    const FileFormatDescriptor& format = plugin.formats()[0];
    std::u16string target = quellory::Utf8ToUtf16(g_target.string());
    constexpr std::size_t kBlock = 64 << 10;
    for (auto _ : state) {
        // The host side maps its source, as a host that copies files does, so
        // each byte is copied once: from the mapping into the output file.
        int in = open(g_source.c_str(), O_RDONLY);
        void* map = mmap(nullptr, g_bytes, PROT_READ, MAP_PRIVATE, in, 0);
        if (in < 0 || map == MAP_FAILED) {
            if (in >= 0) close(in);
            state.SkipWithError(("cannot map " + g_source.string()).c_str());
            break;
        }
        madvise(map, g_bytes, MADV_SEQUENTIAL);
        madvise(map, g_bytes, MADV_WILLNEED);
        const char* bytes = static_cast<const char*>(map);
        FormatHandle handle = format.Create(target.c_str(), nullptr);
        if (!handle) {
            munmap(map, g_bytes);
            close(in);
            state.SkipWithError(("cannot create " + g_target.string()).c_str());
            break;
        }
        for (std::size_t at = 0; at < g_bytes; at += kBlock)
            format.WriteVideo(handle, bytes + at, int32_t(std::min(kBlock, g_bytes - at)), 0);
        format.Close(handle, 0, 0);
        munmap(map, g_bytes);
        close(in);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_bytes));
}

void BM_Cat(benchmark::State& state) {
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, g_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(g_source.c_str()), nullptr};
        pid_t pid;
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_bytes));
}

// Keeps each run's bytes per second so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                if (auto rate = run.counters.find("bytes_per_second"); rate != run.counters.end())
                    rates_[run.run_name.function_name] = rate->second;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dir = std::filesystem::current_path();
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size-mib=", 11) == 0) g_bytes = std::size_t(std::stoul(argv[i] + 11)) << 20;
        else if (std::strncmp(argv[i], "--dir=", 6) == 0) dir = argv[i] + 6;
        else rest.push_back(argv[i]);
    }
    g_source = dir / "passthru-bench-source.bin";
    g_target = dir / "passthru-bench-copy.bin";
    if (!MakeSource()) {
        std::fprintf(stderr, "bench_passthru: cannot write %s: %s\n", g_source.c_str(), std::strerror(errno));
        std::error_code ignored;
        std::filesystem::remove(g_source, ignored);
        return 1;
    }

    benchmark::RegisterBenchmark("passthru_copy_64KiB_blocks", BM_PassthruCopy)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cat", BM_Cat)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove(g_source);
    std::filesystem::remove(g_target);

    auto& r = reporter.rates_;
    if (r.count("passthru_copy_64KiB_blocks") && r.count("cat") && r["cat"] > 0)
        std::printf("\nthroughput ratio passthru / cat: %.3f (goal >= 0.95)\n", r["passthru_copy_64KiB_blocks"] / r["cat"]);
    return 0;
}
