#include "progress.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace quellory::convhost {

ProgressLine::ProgressLine(bool enabled, double total, ProgressUnit unit, std::FILE* out)
    : shown_(enabled && isatty(fileno(out))), total_(total), unit_(unit), out_(out) {}

ProgressLine::~ProgressLine() { Finish(); }

std::string ProgressLine::Format(double done, double total, double elapsedSeconds, ProgressUnit unit) {
    done = std::max(0.0, done);  // early packets may carry negative times
    char speedText[48];
    double speed = elapsedSeconds > 0 ? done / elapsedSeconds : 0;
    if (unit == ProgressUnit::Bytes)
        std::snprintf(speedText, sizeof speedText, "%.0f MB/s", speed / 1e6);
    else
        std::snprintf(speedText, sizeof speedText, "%.1fx real time", speed);
    char text[160];
    if (total > 0) {
        double fraction = std::clamp(done / total, 0.0, 1.0);
        std::string eta = speed > 0 ? FormatClock(std::max(0.0, total - done) / speed) : "?";
        std::snprintf(text, sizeof text, "%3d%%  %s elapsed  %s  ETA %s", int(fraction * 100),
                      FormatClock(elapsedSeconds).c_str(), speedText, eta.c_str());
    } else {
        // A source of unknown length: no percent and no ETA.
        std::snprintf(text, sizeof text, "%s elapsed  %s", FormatClock(elapsedSeconds).c_str(), speedText);
    }
    return text;
}

void ProgressLine::Update(double done) {
    auto now = Clock::now();
    if (report_ && now - lastReport_ >= std::chrono::milliseconds(250)) {
        lastReport_ = now;
        report_(done, total_);
    }
    if (!shown_) return;
    if (now - lastDraw_ < std::chrono::milliseconds(250)) return;
    lastDraw_ = now;
    std::string line = Format(done, total_, std::chrono::duration<double>(now - start_).count(), unit_);
    std::size_t width = line.size();
    line.resize(std::max(width, lastWidth_), ' ');
    lastWidth_ = width;
    std::fprintf(out_, "\r%s", line.c_str());
    std::fflush(out_);
}

void ProgressLine::Finish() {
    if (report_) {
        report_(total_, total_);
        report_ = nullptr;
    }
    if (!shown_) return;
    if (lastWidth_ > 0) std::fprintf(out_, "\r%*s\r", int(lastWidth_), "");
    std::fflush(out_);
    shown_ = false;
}

}  // namespace quellory::convhost
