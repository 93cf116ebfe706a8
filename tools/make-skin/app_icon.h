// The launcher's application icon, for menus and window managers.
#pragma once

#include <QString>

// Writes the icon theme's pictures under folder, in the hicolor layout:
// <size>x<size>/apps/<name>.png for 48, 128 and 256 pixels, and
// scalable/apps/<name>.svg. False when a file cannot be written.
bool WriteAppIcons(const QString& folder, const QString& name);

// Writes the pictures of the Windows icon into folder, one
// icon-<size>.png for each size a Windows icon holds (16 to 256 pixels),
// each drawn at its own size rather than scaled down from the largest.
// False when a file cannot be written.
bool WriteWindowsIconPictures(const QString& folder);
