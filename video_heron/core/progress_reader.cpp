#include "progress_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace quellory::heron {
namespace {

std::optional<double> ParseNumber(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    text.remove_prefix(std::size_t(end - text.data()));
    return value;
}

// "DONE TOTAL", nothing else on the line but blanks (and a CR from Windows).
std::optional<double> ParseReport(std::string_view line) {
    auto done = ParseNumber(line);
    if (!done) return std::nullopt;
    auto total = ParseNumber(line);
    if (!total) return std::nullopt;
    if (line.find_first_not_of(" \r") != std::string_view::npos) return std::nullopt;
    if (*total <= 0 || *done < 0) return std::nullopt;
    return std::clamp(*done / *total, 0.0, 1.0);
}

}  // namespace

void ProgressReader::Read(std::string_view channel) {
    // A channel that is shorter than what was read is a new one.
    if (channel.size() < consumed_) consumed_ = 0;
    for (;;) {
        std::size_t end = channel.find('\n', consumed_);
        if (end == std::string_view::npos) return;
        if (auto fraction = ParseReport(channel.substr(consumed_, end - consumed_))) fraction_ = fraction;
        consumed_ = end + 1;
    }
}

std::optional<double> SecondsLeft(double fraction, double elapsedSeconds) {
    if (!(fraction >= 0.01) || !(elapsedSeconds >= 1) || fraction > 1) return std::nullopt;
    return elapsedSeconds * (1 - fraction) / fraction;
}

}  // namespace quellory::heron
