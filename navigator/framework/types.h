// The window framework's own vocabulary, the same on every toolkit:
// colours as the designs store them, points and rectangles, mouse buttons
// and keys, cursors, fonts and the handler type of control events.
#pragma once

#include <cstdint>
#include <functional>

namespace quellory::framework {

// The root of every object a handler may be given as its sender.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// One integer holding red in the low byte, then green, then blue. Values
// with the high bit set name a colour of the desktop's scheme instead.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clBlue = 0xFF0000;
// The desktop's button highlight and button text colours.
inline constexpr TColor clBtnHighlight = 0x80000014;
inline constexpr TColor clBtnText = 0x80000012;

constexpr int RedOf(TColor color) { return static_cast<int>(color & 0xFF); }
constexpr int GreenOf(TColor color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int BlueOf(TColor color) { return static_cast<int>((color >> 16) & 0xFF); }
constexpr TColor RGB(int red, int green, int blue) {
    return static_cast<TColor>(red & 0xFF) | static_cast<TColor>(green & 0xFF) << 8 |
           static_cast<TColor>(blue & 0xFF) << 16;
}

// The colour itself: a scheme colour resolved on the desktop in use.
TColor ColorToRGB(TColor color);

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// Right and bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Bounds(int left, int top, int width, int height) {
    return TRect{left, top, left + width, top + height};
}

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

struct TShiftState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    bool None() const { return !Shift && !Ctrl && !Alt; }
};

// Keys by their virtual-key codes.
using TKey = std::uint16_t;
inline constexpr TKey VK_TAB_KEY = 0x09;
inline constexpr TKey VK_RETURN_KEY = 0x0D;
inline constexpr TKey VK_ESCAPE_KEY = 0x1B;
inline constexpr TKey VK_SPACE_KEY = 0x20;
inline constexpr TKey VK_F4_KEY = 0x73;
inline constexpr TKey VK_Q_KEY = 'Q';

enum class TCursor { crDefault, crHandPoint };

// Tahoma at a character height in pixels (a design's font height -11 is 11).
struct TFont {
    int Height = 11;
    bool Bold = false;
    bool Underline = false;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// A point size of the designs as pixels at their 96 dots per inch.
constexpr int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

}  // namespace quellory::framework
