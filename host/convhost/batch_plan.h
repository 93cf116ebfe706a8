// The batch form's plan, worked out before any job starts: which output
// each input gets, how many jobs run at once, and what a failed job said.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quellory::convhost {

struct BatchFile {
    std::filesystem::path input;
    std::filesystem::path output;
};

// One spelling for one file: the absolute path, lexically normal, or the
// file itself when it exists (links followed).
std::filesystem::path FileIdentity(const std::filesystem::path& path);

// Outputs planned one input at a time, with PlanBatch's refusals: a window
// adding files to its queue asks about each as it comes.
class BatchPlanner {
public:
    BatchPlanner(std::filesystem::path dir, std::string extension);
    // The input's output. Throws UsageError, and plans nothing, when it
    // names no file, when its output would be an input planned or expected
    // so far or another's output, or when an output planned so far would be
    // it.
    BatchFile Add(const std::filesystem::path& input);
    // An input still to be added, which no output planned before it may be.
    void Expect(const std::filesystem::path& input);
    // Forgets a planned input, so that its output is free again.
    void Remove(const std::filesystem::path& input);

private:
    std::filesystem::path dir_;
    std::string extension_;
    // Keyed by the one spelling of each file (absolute, normal).
    std::map<std::filesystem::path, std::filesystem::path> inputByIdentity_, inputByOutput_, outputByInput_;
};

// Each input becomes `dir`/<name><extension>, or <name><extension> beside
// it when `dir` is empty. Throws UsageError when two inputs would give one
// output, or an output would be one of the inputs.
std::vector<BatchFile> PlanBatch(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& dir,
                                 const std::string& extension);

// The jobs that run at once: -j N, one per two cores for 0, never more than
// there are files and never fewer than one.
int BatchJobs(std::optional<int> jobs, std::size_t files, unsigned cores);

// What a job that failed said last on its standard error, without the
// program's name and the hint to --help; its exit status when it said
// nothing.
std::string FailureReason(const std::string& errors, int exitCode);

// Line by line, the job's warnings and notes worth passing on: not those of
// the plugin folder, which the batch has shown once already.
std::vector<std::string> JobNotes(const std::string& errors);

}  // namespace quellory::convhost
