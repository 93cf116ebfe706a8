// Floating-point conversions as the platform's own printf writes them: glibc
// on Linux, msvcrt on Windows (three exponent digits, its own rounding and
// spelling of infinities), so LogFormat keeps each platform's contract.
#pragma once

#include <string>

namespace tracekit {

// One floating directive ("%-10.3f") applied to value.
std::string FormatFloating(const std::string& directive, double value);

}  // namespace tracekit
