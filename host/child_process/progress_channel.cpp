#include "progress_channel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quellory {

std::string ProgressReport(double done, double total) {
    char line[64];
    int length = std::snprintf(line, sizeof line, "%.3f %.3f\n", done, total);
    return length > 0 ? std::string(line, std::size_t(length)) : std::string();
}

void ProgressReader::Take(std::string_view bytes) {
    partial_.append(bytes);
    // Only the last whole report counts.
    std::size_t end = partial_.rfind('\n');
    if (end == std::string::npos) return;
    std::string_view whole(partial_.data(), end);
    std::size_t start = whole.rfind('\n');
    std::string last(whole.substr(start == std::string_view::npos ? 0 : start + 1));
    partial_.erase(0, end + 1);
    double done = 0, total = 0;
    // NaN and infinities would pass through the clamp: such a line is no report.
    if (std::sscanf(last.c_str(), "%lf %lf", &done, &total) == 2 && std::isfinite(done) && std::isfinite(total))
        fraction_ = total > 0 ? std::clamp(done / total, 0.0, 1.0) : -1;
}

}  // namespace quellory
