#include "preview.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "batch_plan.h"
#include "utf16.h"

namespace quellory::heron {

std::vector<std::string> StillArguments(const ConversionOptions& options, const std::filesystem::path& input,
                                        double seconds, const std::filesystem::path& picture) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", seconds < 0 ? 0.0 : seconds);
    std::vector<std::string> args{"--still", time};
    if (options.kind == OutputKind::Avi) {
        ConversionOptions picturesOnly;
        picturesOnly.screen = options.screen;
        picturesOnly.customWidth = options.customWidth;
        picturesOnly.customHeight = options.customHeight;
        picturesOnly.fill = options.fill;
        std::vector<std::string> pictureOptions = ConvhostOptions(picturesOnly, std::nullopt);
        args.insert(args.end(), pictureOptions.begin(), pictureOptions.end());
    }
    // The options stand before the names: after "--" they would be names.
    args.push_back("-y");
    if (PathToUtf8(input).starts_with('-') || PathToUtf8(picture).starts_with('-')) args.push_back("--");
    args.insert(args.end(), {PathToUtf8(input), PathToUtf8(picture)});
    return args;
}

PreviewMaker::PreviewMaker(JobRunner& runner, std::filesystem::path folder)
    : runner_(runner), folder_(std::move(folder)) {}

PreviewMaker::~PreviewMaker() { Forget(); }

void PreviewMaker::Forget() {
    if (job_) job_->Interrupt();
    job_.reset();
    std::error_code error;
    if (!making_.empty()) std::filesystem::remove(making_, error);
    if (!picture_.empty()) std::filesystem::remove(picture_, error);
    making_.clear();
    picture_.clear();
}

void PreviewMaker::Request(const std::filesystem::path& input, double seconds, const ConversionOptions& options) {
    Forget();
    // A fresh name for each picture, so that a toolkit never reads one that
    // a later still is writing.
    making_ = folder_ / ("preview-" + std::to_string(++serial_) + ".bmp");
    try {
        job_ = runner_.Start(StillArguments(options, input, seconds, making_));
        state_ = State::Making;
    } catch (const std::exception& failure) {
        error_ = failure.what();
        state_ = State::Failed;
    }
}

void PreviewMaker::Clear() {
    Forget();
    state_ = State::Empty;
}

bool PreviewMaker::Tick() {
    if (!job_ || job_->Running()) return false;
    int code = job_->ExitCode();
    if (code == 0) {
        picture_ = making_;
        state_ = State::Ready;
    } else {
        error_ = convhost::FailureReason(job_->Errors(), code);
        state_ = State::Failed;
        std::error_code error;
        std::filesystem::remove(making_, error);
    }
    making_.clear();
    job_.reset();
    return true;
}

}  // namespace quellory::heron
