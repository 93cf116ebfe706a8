#include <cstdio>

#include "number_format.h"
#include "tracekit_internal.h"

namespace tracekit {

std::string FormatFloating(const std::string& directive, double value) {
    // _snprintf is msvcrt's own; mingw's snprintf is a C99 printf of its own.
    std::string text(kMaxTextUnits + 400, '\0');
    const int n = _snprintf(text.data(), text.size() - 1, directive.c_str(), value);
    text.resize(n < 0 ? text.size() - 1 : std::size_t(n));
    return text;
}

}  // namespace tracekit
