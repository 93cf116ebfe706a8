// Colours as the window designs store them: one integer holding red in the
// low byte, then green, then blue.
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <cstdint>

namespace quellory::framework {

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clFuchsia = 0xFF00FF;

inline QColor ToQColor(TColor color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The system colours of button faces, from the desktop's palette.
inline QColor ButtonHighlightColor() { return QGuiApplication::palette().color(QPalette::Light); }
inline QColor ButtonTextColor() { return QGuiApplication::palette().color(QPalette::ButtonText); }

}  // namespace quellory::framework
