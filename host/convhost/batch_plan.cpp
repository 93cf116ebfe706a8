#include "batch_plan.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <system_error>

#include "errors.h"

namespace fs = std::filesystem;

namespace quellory::convhost {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A Windows job ends its lines in CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// <name><extension> in `dir`, or beside the input when `dir` is empty.
fs::path OutputOf(const fs::path& input, const fs::path& dir, const std::string& extension) {
    fs::path name = input.stem();
    name += extension;
    return dir.empty() ? input.parent_path() / name : dir / name;
}

constexpr std::string_view kProgram = "convhost: ";

}  // namespace

fs::path FileIdentity(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path).lexically_normal() : canonical;
}

BatchPlanner::BatchPlanner(fs::path dir, std::string extension) : dir_(std::move(dir)), extension_(std::move(extension)) {}

BatchFile BatchPlanner::Add(const fs::path& input) {
    if (!input.has_filename() || input.stem().empty())
        throw UsageError("'" + input.string() + "' names no file to convert");
    fs::path output = OutputOf(input, dir_, extension_);
    fs::path identity = FileIdentity(output), inputIdentity = FileIdentity(input);
    const fs::path* replaced = identity == inputIdentity ? &input : nullptr;
    if (auto same = inputByIdentity_.find(identity); same != inputByIdentity_.end()) replaced = &same->second;
    if (replaced)
        throw UsageError("the output '" + output.string() + "' of '" + input.string() + "' would replace the input '" +
                         replaced->string() + "'");
    if (auto earlier = inputByOutput_.find(identity); earlier != inputByOutput_.end())
        throw UsageError("'" + earlier->second.string() + "' and '" + input.string() + "' would both be written to '" +
                         output.string() + "'");
    if (auto earlier = inputByOutput_.find(inputIdentity); earlier != inputByOutput_.end())
        throw UsageError("the output '" + input.string() + "' of '" + earlier->second.string() +
                         "' would replace the input '" + input.string() + "'");
    inputByIdentity_.emplace(inputIdentity, input);
    inputByOutput_.emplace(identity, input);
    outputByInput_.emplace(inputIdentity, identity);
    return {input, output};
}

void BatchPlanner::Expect(const fs::path& input) { inputByIdentity_.emplace(FileIdentity(input), input); }

void BatchPlanner::Remove(const fs::path& input) {
    fs::path inputIdentity = FileIdentity(input);
    auto output = outputByInput_.find(inputIdentity);
    if (output == outputByInput_.end()) return;
    inputByOutput_.erase(output->second);
    inputByIdentity_.erase(inputIdentity);
    outputByInput_.erase(output);
}

std::vector<BatchFile> PlanBatch(const std::vector<fs::path>& inputs, const fs::path& dir, const std::string& extension) {
    // Every input is known before any output is planned, so that an output
    // that would replace a later input is named with that input.
    BatchPlanner planner(dir, extension);
    for (const fs::path& input : inputs) planner.Expect(input);
    std::vector<BatchFile> files;
    for (const fs::path& input : inputs) files.push_back(planner.Add(input));
    return files;
}

int BatchJobs(std::optional<int> jobs, std::size_t files, unsigned cores) {
    int wanted = jobs.value_or(1);
    if (wanted == 0) wanted = int(cores / 2);
    return int(std::clamp<std::size_t>(std::size_t(std::max(wanted, 1)), 1, std::max<std::size_t>(files, 1)));
}

std::string FailureReason(const std::string& errors, int exitCode) {
    std::vector<std::string> lines = Lines(errors);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->rfind(kProgram, 0) != 0) continue;
        std::string message = line->substr(kProgram.size());
        if (message.rfind("warning: ", 0) == 0 || message.rfind("note: ", 0) == 0) continue;
        return message;
    }
    if (exitCode < 0 || exitCode > 255) {
        // A Windows exception code, such as 0xC0000005 for an access violation.
        char code[32];
        std::snprintf(code, sizeof code, "0x%08X", unsigned(exitCode));
        return std::string("ended with exception ") + code;
    }
    return exitCode > 128 ? "ended by signal " + std::to_string(exitCode - 128)
                          : "ended with exit status " + std::to_string(exitCode);
}

std::vector<std::string> JobNotes(const std::string& errors) {
    std::vector<std::string> notes;
    for (const std::string& line : Lines(errors)) {
        if (line.rfind(kProgram, 0) != 0) continue;
        std::string message = line.substr(kProgram.size());
        bool note = message.rfind("warning: ", 0) == 0 || message.rfind("note: ", 0) == 0;
        if (note && message.find("skipping plugin") == std::string::npos) notes.push_back(message);
    }
    return notes;
}

}  // namespace quellory::convhost
