// Text at the Windows API's boundary: the launcher keeps UTF-8; the wide
// calls take UTF-16 and the "A" calls the system's ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace quellory::platform {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
// Characters the ANSI code page lacks become its default character ('?').
std::string Utf8ToAnsi(std::string_view text);
std::string AnsiToUtf8(std::string_view text);
// The text as an "A" call would see it: through the ANSI code page and
// back, so that two texts differing only in characters it lacks are equal.
std::wstring ThroughAnsi(std::string_view text);

// The system's text for an error code, without its closing full stop.
std::string SystemErrorText(unsigned long code);

}  // namespace quellory::platform
