// The pictures stored with the window designs: shown until the skin's own
// pictures are loaded, and the bottom links' separators.
#pragma once

#include "framework/picture_file.h"

namespace quellory::navigator {

// Background of the bottom link bar, shared with the skin generator.
inline constexpr unsigned kLinkBarRgb = 0xE9EEF4;

// A vertical separator between the bottom links: 8 x 21, 24-bit.
framework::TPicture SeparatorPicture();

// A plain button face of the given size with an optional symbol: 'x'
// (close), '_' (minimise) or none.
framework::TPicture DesignButtonPicture(int width, int height, char symbol);

}  // namespace quellory::navigator
