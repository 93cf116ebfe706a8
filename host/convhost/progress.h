// The progress line on standard error: percent, elapsed time, speed as a
// multiple of real time and the time still to go.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "clock_text.h"

namespace quellory::convhost {

// What the line counts: seconds of media (speed as a multiple of real
// time) or bytes of a copy (speed in MB/s).
enum class ProgressUnit { MediaSeconds, Bytes };

class ProgressLine {
public:
    // Shown only when `enabled` and the stream is a terminal.
    ProgressLine(bool enabled, double total, ProgressUnit unit = ProgressUnit::MediaSeconds,
                 std::FILE* out = stderr);
    ~ProgressLine();

    // Also hands how far it has got to `report` (a job of a batch telling
    // the batch), at most four times a second and at the end, whether or not
    // the line is shown.
    using Reporter = std::function<void(double done, double total)>;
    void ReportTo(Reporter report) { report_ = std::move(report); }

    // `done` of `total` units are converted.
    void Update(double done);
    // Clears the line; later updates are ignored.
    void Finish();

    // The text of the line, for a given state (also used by the tests).
    static std::string Format(double done, double total, double elapsedSeconds,
                              ProgressUnit unit = ProgressUnit::MediaSeconds);

private:
    using Clock = std::chrono::steady_clock;
    bool shown_;
    double total_;
    ProgressUnit unit_;
    std::FILE* out_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDraw_{};
    Clock::time_point lastReport_{};
    Reporter report_;
    std::size_t lastWidth_ = 0;
};

}  // namespace quellory::convhost
