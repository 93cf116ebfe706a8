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
    std::size_t end = partial_.rfind('\n');
    if (end == std::string::npos) return;
    // The last whole line that is a report counts, however the pipe cut
    // the lines into pieces: a line that is none changes nothing.
    std::string_view whole(partial_.data(), end + 1);
    for (std::size_t stop = end; stop != std::string_view::npos && stop > 0;) {
        std::size_t start = whole.rfind('\n', stop - 1);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::string line(whole.substr(start, stop - start));
        double done = 0, total = 0;
        // NaN and infinities would pass through the clamp: such a line is no report.
        if (std::sscanf(line.c_str(), "%lf %lf", &done, &total) == 2 && std::isfinite(done) && std::isfinite(total)) {
            fraction_ = total > 0 ? std::clamp(done / total, 0.0, 1.0) : -1;
            break;
        }
        stop = start == 0 ? std::string_view::npos : start - 1;
    }
    partial_.erase(0, end + 1);
}

}  // namespace quellory
