// FFmpeg's own messages ("[h264 @ 0x55d0c1e0] error while decoding MB 3 4")
// kept off standard error: each becomes a line of the plugins' log (where
// TRACEKIT_LOG points), which --verbose repeats at the end. What the host
// makes of them is its own business: its warnings and reasons.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace quellory::convhost {

// Complete message lines in, log lines out: a run of the same line is
// written once and then counted, and after `maxLines` lines the rest are
// only counted, so that a damaged file cannot fill the disk with its log.
class LibavLogLines {
public:
    using Writer = std::function<void(const std::string& line)>;
    LibavLogLines(Writer writer, std::size_t maxLines);

    // One message line without its line break; `error` when libav logged it
    // as an error or worse. Safe to call from any thread.
    void Add(std::string line, bool error);
    // Writes the count of a run of repeats still open.
    void Flush();
    int Errors() const;

private:
    void CloseRepeats();

    Writer writer_;
    std::size_t maxLines_;
    mutable std::mutex mutex_;
    std::string last_;
    int repeats_ = 0;
    std::size_t written_ = 0;
    int errors_ = 0;
};

// Routes libav's messages of `level` (AV_LOG_WARNING, ...) or more severe
// into the plugins' log from now on, each prefixed "libav: ".
void RouteLibavLog(int level);

// Ends an open run of repeated messages; called before the log is read.
void FlushLibavLog();

// How many of the routed messages were errors or worse.
int LibavErrors();

}  // namespace quellory::convhost
