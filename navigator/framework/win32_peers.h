// Inside the Win32 body of the framework: a form is one WS_POPUP window;
// its controls have no windows of their own but are painted and hit by the
// form, as light controls of the designs are.
#pragma once

#include "control.h"
#include "form.h"
#include "picture_file.h"
#include "types.h"

#include <windows.h>

#include <string>
#include <vector>

namespace quellory::framework {

struct ControlPeer {
    bool hot = false;   // the mouse is over it
    bool down = false;  // pressed with the left button, the mouse still over it
};

struct CanvasPeer {
    HDC dc;
    int scale = 1;  // device pixels per design pixel
};

struct FormPeer {
    HWND window = nullptr;
    int scale = 1;  // device pixels per design pixel, from the window's DPI
    TRegion shape;  // as last given, in pixels of a picture at shapeScale
    int shapeScale = 1;
    bool placed = false;
    bool modal = false;
    bool modalDone = false;
    bool minimized = false;
    TControl* hot = nullptr;
    TControl* pressed = nullptr;
    TControl* focused = nullptr;
    std::vector<TControl*> tabOrder;
};

// Every form that exists, in the order they were made.
std::vector<TForm*>& LiveForms();

// Tahoma at the font's pixel height; the framework keeps the font.
HFONT FontFor(const TFont& font);
COLORREF ToColorRef(TColor color);

// The font at `scale` times its design height.
TFont ScaledFont(TFont font, int scale);

// Draws the picture's top-left width x height design pixels at (x, y), all
// in design pixels of a device drawn at `scale`: a picture of that scale
// pixel for pixel, another one stretched to it. Its transparent pixels
// leave what is beneath.
void DrawPicture(HDC dc, int x, int y, const TPicture& picture, int width, int height, int scale);

// Paints a control of a form drawn at `scale`, its box in the form's design
// pixels.
void PaintControl(HDC dc, TControl& control, bool focused, int scale);
// Whether a control takes the mouse (every control but hidden ones).
bool TakesMouse(const TControl& control);
// Whether Tab reaches it.
bool TakesFocus(const TControl& control);
// A click by mouse or key.
void ClickControl(TControl& control);

// The program's name, the title of its message boxes.
const std::wstring& ApplicationTitle();
void SetApplicationTitle(const std::string& title);

}  // namespace quellory::framework
