// The designs' face, Tahoma, in the pixel heights the designs give.
#pragma once

#include <QFont>

namespace quellory::framework {

// Adds the Tahoma-metric faces of /usr/share/wine/fonts when they are there;
// without them the designs fall back to the system sans-serif. Call once
// after the application object exists.
void RegisterDesignFonts();

// Tahoma with the given character height in pixels (a design's font height
// −11 is 11 pixels).
QFont TahomaFont(int pixelHeight, bool bold = false);

// A point size of the designs as pixels at their 96 dots per inch.
constexpr int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

}  // namespace quellory::framework
