#include "event_log.h"

#include <string>

#include "tracekit.h"
#include "utf16.h"

namespace quellory::heron {

void LogLine(std::string_view text) {
    std::u16string line = Utf8ToUtf16("video-heron::" + std::string(text));
    LogMessage(reinterpret_cast<const TracekitChar16*>(line.c_str()));
}

}  // namespace quellory::heron
