// The batch form's plan, worked out before any job starts: which output
// each input gets, how many jobs run at once, and what a failed job said.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quellory::convhost {

struct BatchFile {
    std::filesystem::path input;
    std::filesystem::path output;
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
