// Reads a job's progress channel: the lines "DONE TOTAL" that `convhost`
// writes on --progress-fd, in seconds of media or bytes of a copy.
#pragma once

#include <optional>
#include <string_view>

namespace quellory::heron {

class ProgressReader {
public:
    // Hands over everything the channel has carried so far; only what is
    // new since the last call is read. A line is counted once it is whole.
    void Read(std::string_view channelSoFar);

    // The part done by the last whole, well-formed report, from 0 to 1;
    // nullopt before one came or while the total is unknown (0).
    std::optional<double> Fraction() const { return fraction_; }

private:
    std::size_t consumed_ = 0;
    std::optional<double> fraction_;
};

// The time still to go, in seconds, from the part done after `elapsed`
// seconds; nullopt until the estimate means something (under 1 % done or
// under a second gone).
std::optional<double> SecondsLeft(double fraction, double elapsedSeconds);

}  // namespace quellory::heron
