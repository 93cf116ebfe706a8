// The pictures stored with the window designs: shown until the skin's own
// pictures are loaded, and the bottom links' separators.
#pragma once

#include <QImage>
#include <QSize>

namespace quellory::navigator {

// Background of the bottom link bar, shared with the skin generator.
inline constexpr unsigned kLinkBarRgb = 0xE9EEF4;

// A vertical separator between the bottom links: 8 x 21, 24-bit.
QImage SeparatorPicture();

// A plain button face of the given size with an optional symbol: 'x'
// (close), '_' (minimise) or none.
QImage DesignButtonPicture(QSize size, char symbol);

}  // namespace quellory::navigator
