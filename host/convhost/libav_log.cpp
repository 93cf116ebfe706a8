#include "libav_log.h"

#include <cstdarg>

#include "log_destination.h"
#include "tracekit_internal.h"
#include "utf16.h"

extern "C" {
#include <libavutil/log.h>
}

namespace quellory::convhost {
namespace {

// Enough for every message a run of a real file gives; a damaged stream
// can give one a packet for hours.
constexpr std::size_t kMaxLogLines = 2000;
// A message that never ends its line is cut here.
constexpr std::size_t kMaxLineBytes = 4096;

LibavLogLines& Lines() {
    // Never destroyed: a decoder's thread may still log while the program ends.
    static LibavLogLines& lines = *new LibavLogLines(
        [](const std::string& line) {
            tracekit::WriteLogLine(tracekit::BuildLogLine(Utf8ToUtf16("libav: " + line).c_str()));
        },
        kMaxLogLines);
    return lines;
}

void RouteMessage(void* context, int level, const char* format, va_list args) {
    if (level > av_log_get_level()) return;
    // FFmpeg builds a line of several calls, and its decoders' threads log
    // at once: each thread assembles its own lines, so that no line comes
    // out in pieces or without the "[h264 @ 0x...]" of its context.
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char text[1024];
    va_list copy;
    va_copy(copy, args);
    int length = av_log_format_line2(context, level, format, copy, text, sizeof text, &printPrefix);
    va_end(copy);
    if (length < 0) return;
    pending += text;
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos || pending.size() > kMaxLineBytes;) {
        if (end == std::string::npos) end = kMaxLineBytes;
        Lines().Add(pending.substr(0, end), level <= AV_LOG_ERROR);
        pending.erase(0, end + 1);
    }
}

}  // namespace

LibavLogLines::LibavLogLines(Writer writer, std::size_t maxLines) : writer_(std::move(writer)), maxLines_(maxLines) {}

void LibavLogLines::Add(std::string line, bool error) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) return;
    // Text from a damaged file may carry terminal control codes.
    for (char& c : line)
        if ((unsigned char)c < 0x20 || c == 0x7f) c = '?';
    std::lock_guard lock(mutex_);
    if (error) ++errors_;
    if (line == last_) {
        ++repeats_;
        return;
    }
    CloseRepeats();
    last_ = line;
    if (written_ > maxLines_) return;
    if (written_++ == maxLines_) {
        writer_("more messages follow; they are not logged");
        return;
    }
    writer_(line);
}

void LibavLogLines::CloseRepeats() {
    if (repeats_ > 0 && written_ <= maxLines_)
        writer_("the last message was repeated " + std::to_string(repeats_) + (repeats_ == 1 ? " time" : " times"));
    repeats_ = 0;
}

void LibavLogLines::Flush() {
    std::lock_guard lock(mutex_);
    CloseRepeats();
    last_.clear();
}

int LibavLogLines::Errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

void RouteLibavLog(int level) {
    Lines();  // made before any decoder thread logs
    av_log_set_level(level);
    av_log_set_callback(RouteMessage);
}

void FlushLibavLog() { Lines().Flush(); }

int LibavErrors() { return Lines().Errors(); }

}  // namespace quellory::convhost
