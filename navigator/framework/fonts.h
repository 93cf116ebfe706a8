// The designs' face, Tahoma, in the pixel heights the designs give, and the
// fitting of captions where only a wider face is at hand.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

namespace quellory::framework {

// Adds the Tahoma-metric faces of `folder` (Debian's fonts-wine) when they
// are there; without them the designs fall back to the system sans-serif.
// Call after the application object exists; calling it again with a folder
// that lacks them goes back to the fallback.
void RegisterDesignFonts(const QString& folder = QStringLiteral("/usr/share/wine/fonts/"));

// True when the designs are drawn in a face with Tahoma's metrics, so that
// every caption fits the box the design gives it.
bool DesignFaceInUse();

// Tahoma with the given character height in pixels (a design's font height
// −11 is 11 pixels).
QFont TahomaFont(int pixelHeight, bool bold = false);

// A point size of the designs as pixels at their 96 dots per inch.
constexpr int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

// The smallest caption height that stays readable.
inline constexpr int kSmallestCaptionPixels = 7;

// `font`, made smaller one pixel at a time until `text`, laid out with the
// Qt::AlignmentFlag and Qt::TextFlag values of `flags`, fits `box`; never
// below kSmallestCaptionPixels.
QFont FittedFont(const QFont& font, const QString& text, QSize box, int flags);

}  // namespace quellory::framework
