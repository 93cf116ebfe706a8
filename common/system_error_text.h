// The system's own words for an error code: errno's on Linux, GetLastError's
// on Windows (FormatMessageW, in the user's language).
#pragma once

#include <string>

namespace quellory {

// Without a closing full stop or line break: "Access is denied".
std::string SystemErrorText(unsigned long code);

}  // namespace quellory
