// The preview: one picture of an input as its output will show it, made by
// `convhost --still SECONDS INPUT OUT.bmp [picture options]` (a 16-bit BMP
// that both toolkits load), in a folder of the window's own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "conversion_options.h"
#include "job_runner.h"

namespace quellory::heron {

// The still's call after the program name: the AVI's picture options
// (--fit/--size) for the AVI, the input's own picture for the other kinds.
std::vector<std::string> StillArguments(const ConversionOptions& options, const std::filesystem::path& input,
                                        double seconds, const std::filesystem::path& picture);

class PreviewMaker {
public:
    enum class State { Empty, Making, Ready, Failed };

    // Pictures are written into `folder`, which must exist.
    PreviewMaker(JobRunner& runner, std::filesystem::path folder);
    ~PreviewMaker();

    // Asks for a new picture; an earlier one still being made is given up.
    void Request(const std::filesystem::path& input, double seconds, const ConversionOptions& options);
    void Clear();

    // Reads whether the picture is made (the runner polled already, by the
    // queue's Tick); true when State() changed.
    bool Tick();

    State Current() const { return state_; }
    // With Ready: the picture's file.
    const std::filesystem::path& Picture() const { return picture_; }
    // With Failed: the host's reason.
    const std::string& Error() const { return error_; }

private:
    void Forget();

    JobRunner& runner_;
    std::filesystem::path folder_;
    std::unique_ptr<Job> job_;
    std::filesystem::path making_, picture_;
    std::string error_;
    State state_ = State::Empty;
    int serial_ = 0;
};

}  // namespace quellory::heron
