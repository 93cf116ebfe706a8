// The progress channel between a child and its parent: the child writes a
// line "DONE TOTAL" (two decimal numbers, in any unit) for each report;
// the parent keeps the last whole one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quellory {

// The line a report is written as.
std::string ProgressReport(double done, double total);

// What a child hands its own progress to: writes each report to the
// channel it was given (a descriptor on Linux, a handle's value on
// Windows). A parent that has gone away makes a report fail, never the
// child.
using ProgressReporter = std::function<void(double done, double total)>;
ProgressReporter ReportProgressTo(long long channel);

// The parent's side: fed what came through the channel, in any pieces.
class ProgressReader {
public:
    void Take(std::string_view bytes);
    // The part done by the last whole report, from 0 to 1; negative while
    // there has been none or its total is not known (0 or less).
    double Fraction() const { return fraction_; }

private:
    std::string partial_;
    double fraction_ = -1;
};

}  // namespace quellory
