// The window's lines in the suite's log (tracekit): what went wrong that
// the user need not be stopped for, such as a damaged settings file.
#pragma once

#include <string_view>

namespace quellory::heron {

// Logs "video-heron::<text>".
void LogLine(std::string_view text);

}  // namespace quellory::heron
