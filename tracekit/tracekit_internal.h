// Pieces of tracekit that its C entry points share and its tests reach.
#pragma once

#include <cstdarg>
#include <string>

namespace tracekit {

// The longest log text, in UTF-16 code units; longer results are cut.
inline constexpr std::size_t kMaxTextUnits = 4096;

// Cuts text to kMaxTextUnits without splitting a surrogate pair.
void CutToLimit(std::u16string& text);

// Formats by the wide-character printf rules (see tracekit.h).
std::u16string FormatWide(const char16_t* format, va_list args);

// "<local ISO-8601 time with ms> [<pid>] <text>\n" in UTF-8.
std::string BuildLogLine(const char16_t* text);

}  // namespace tracekit
