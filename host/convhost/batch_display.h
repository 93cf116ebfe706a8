// What the batch form shows while it runs. On a terminal: one line per
// running job and a total, redrawn in place, with the lines that stay (a
// file done or failed) printed above them. Elsewhere: only the lines that
// stay, the total among them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "terminal.h"

namespace quellory::convhost {

struct RunningJob {
    std::string name;     // the input, as the user named it
    double fraction = -1;  // done, from 0 to 1; negative when unknown
    double seconds = 0;    // since it started
};

struct BatchTotals {
    std::size_t files = 0;  // to convert, the skipped ones left out
    std::size_t done = 0;   // converted or failed
    std::size_t failed = 0;
    double work = 0;        // files' worth of work done, running ones in part
    double seconds = 0;     // since the batch started
};

class BatchDisplay {
public:
    // Nothing at all when not `enabled`; redrawn only when `out` is a terminal.
    explicit BatchDisplay(bool enabled, std::FILE* out = stderr);
    ~BatchDisplay();

    bool live() const { return enabled_ && terminal_.live(); }
    // A line that stays.
    void Print(const std::string& line);
    // Redraws the running jobs and the total, at most four times a second
    // unless `now`; on a terminal only.
    void Draw(const std::vector<RunningJob>& running, const BatchTotals& totals, bool now = false);
    // Clears what Draw left.
    void Clear();

    // "3 of 7 files done (1 failed), 4 left, about 0:12 to go".
    static std::string TotalLine(const BatchTotals& totals);
    // " 42%  0:07  clip.mp4".
    static std::string JobLine(const RunningJob& job);

private:
    bool enabled_;
    Terminal terminal_;
    int drawnLines_ = 0;
    double lastDraw_ = -1;
};

}  // namespace quellory::convhost
