// The designs' face, Tahoma, and whether it is at hand.
#pragma once

#include <string>

namespace quellory::framework {

// Adds the Tahoma-metric faces of `folder` (Debian's fonts-wine) when they
// are there; without them the designs fall back to the system sans-serif.
// Call after the application object exists; calling it again with a folder
// that lacks them goes back to the fallback.
void RegisterDesignFonts(const std::string& folder = "/usr/share/wine/fonts/");

// True when the designs are drawn in a face with Tahoma's metrics, so that
// every caption fits the box the design gives it.
bool DesignFaceInUse();

// The smallest caption height that stays readable.
inline constexpr int kSmallestCaptionPixels = 7;

}  // namespace quellory::framework
