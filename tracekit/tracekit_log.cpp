#include "log_destination.h"
#include "tracekit.h"
#include "tracekit_internal.h"
#include "utf16.h"

namespace tracekit {

std::string BuildLogLine(const char16_t* text) {
    std::string body = quellory::Utf16ToUtf8(text);
    // A line break inside the text would forge a second line.
    for (char& c : body) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::string line;
    line.reserve(body.size() + 48);
    line += LocalTimeStamp();
    line += " [";
    line += std::to_string(CurrentProcessId());
    line += "] ";
    line += body;
    line += '\n';
    return line;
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
