#include "batch_display.h"

#include <chrono>

#include "progress.h"

namespace quellory::convhost {
namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Lines that wrap would leave the redraw a line short: each is cut to the
// narrowest common terminal, at a character boundary.
constexpr std::size_t kColumns = 79;

std::string Fit(const std::string& line) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && ++characters > kColumns) return line.substr(0, i);
    return line;
}

}  // namespace

BatchDisplay::BatchDisplay(bool enabled, std::FILE* out)
    : enabled_(enabled), terminal_(out) {}

BatchDisplay::~BatchDisplay() { Clear(); }

std::string BatchDisplay::TotalLine(const BatchTotals& t) {
    std::string line = std::to_string(t.done) + " of " + std::to_string(t.files) + " files done";
    if (t.failed > 0) line += " (" + std::to_string(t.failed) + " failed)";
    line += ", " + std::to_string(t.files - t.done) + " left";
    if (t.done < t.files) {
        // The work still to do at the pace so far.
        if (t.work > 0 && t.seconds > 0)
            line += ", about " + FormatClock(t.seconds * (double(t.files) - t.work) / t.work) + " to go";
        else
            line += ", time to go not yet known";
    }
    return line;
}

std::string BatchDisplay::JobLine(const RunningJob& job) {
    char percent[8] = "  ?%";
    if (job.fraction >= 0) std::snprintf(percent, sizeof percent, "%3d%%", int(job.fraction * 100));
    return std::string(percent) + "  " + FormatClock(job.seconds) + "  " + job.name;
}

void BatchDisplay::Clear() {
    if (!live() || drawnLines_ == 0) return;
    // Up to the first line drawn, and everything below it cleared.
    terminal_.EraseLinesAbove(drawnLines_);
    drawnLines_ = 0;
}

void BatchDisplay::Print(const std::string& line) {
    if (!enabled_) return;
    Clear();
    terminal_.Write("convhost: " + line + "\n");
    lastDraw_ = -1;
}

void BatchDisplay::Draw(const std::vector<RunningJob>& running, const BatchTotals& totals, bool now) {
    if (!live()) return;
    double time = Now();
    if (!now && lastDraw_ >= 0 && time - lastDraw_ < 0.25) return;
    lastDraw_ = time;
    Clear();
    for (const RunningJob& job : running) terminal_.WriteLine(Fit(JobLine(job)));
    terminal_.WriteLine(Fit(TotalLine(totals)));
    drawnLines_ = int(running.size()) + 1;
}

}  // namespace quellory::convhost
