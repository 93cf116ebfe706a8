// A window shape as rectangles that never overlap (at most one per pixel
// row, top to bottom); each toolkit turns it into a region of its own.
#pragma once

#include "types.h"

#include <vector>

namespace quellory::framework {

using TRegion = std::vector<TRect>;

}  // namespace quellory::framework
