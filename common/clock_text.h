// A length of time as people read it on a clock.
#pragma once

#include <string>

namespace quellory {

// "1:05" or "1:02:03", rounded to the second; negative times read as 0.
std::string FormatClock(double seconds);

}  // namespace quellory
