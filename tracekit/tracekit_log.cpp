#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tracekit.h"
#include "tracekit_internal.h"
#include "utf16.h"

namespace tracekit {

std::string BuildLogLine(const char16_t* text) {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[64];
    std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    offset = offset < 0 ? -offset : offset;
    std::snprintf(stamp + n, sizeof stamp - n, ".%03ld%c%02ld:%02ld", long(now.tv_usec / 1000), sign,
                  offset / 60, offset % 60);

    std::string body = quellory::Utf16ToUtf8(text);
    // A line break inside the text would forge a second line.
    for (char& c : body) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::string line;
    line.reserve(body.size() + 48);
    line += stamp;
    line += " [";
    line += std::to_string(getpid());
    line += "] ";
    line += body;
    line += '\n';
    return line;
}

void WriteLogLine(const std::string& line) {
    const char* target = std::getenv("TRACEKIT_LOG");
    if (!target || !*target || std::strcmp(target, "-") == 0) {
        (void)!write(STDERR_FILENO, line.data(), line.size());
        return;
    }
    int fd = open(target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return;
    // One write per line: O_APPEND makes each write land whole at the end,
    // so lines of concurrent writers never interleave.
    ssize_t written;
    do {
        written = write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    close(fd);
}

}  // namespace tracekit

extern "C" void TRACEKIT_CALL LogMessage(const char16_t* text) {
    try {
        std::u16string cut(text ? text : u"", quellory::Utf16Length(text));
        tracekit::CutToLimit(cut);
        tracekit::WriteLogLine(tracekit::BuildLogLine(cut.c_str()));
    } catch (...) {
        // A log call returns normally whatever becomes of the line.
    }
}

extern "C" void LogFormat(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    try {
        std::u16string text = tracekit::FormatWide(format, args);
        tracekit::WriteLogLine(tracekit::BuildLogLine(text.c_str()));
    } catch (...) {
    }
    va_end(args);
}
