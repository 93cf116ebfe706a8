#include <algorithm>
#include <cstdio>

#include "number_format.h"
#include "tracekit_internal.h"

namespace tracekit {

std::string FormatFloating(const std::string& directive, double value) {
    // A large value at a large precision needs more than a field's worth.
    std::string text(kMaxTextUnits + 400, '\0');
    const int n = std::snprintf(text.data(), text.size(), directive.c_str(), value);
    text.resize(n < 0 ? 0 : std::min(std::size_t(n), text.size() - 1));
    return text;
}

}  // namespace tracekit
