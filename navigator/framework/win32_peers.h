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
};

struct FormPeer {
    HWND window = nullptr;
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

// Draws the picture's top-left width x height pixels at (x, y); its
// transparent pixels leave what is beneath.
void DrawPicture(HDC dc, int x, int y, const TPicture& picture, int width, int height);

// Paints a control in the form's client coordinates.
void PaintControl(HDC dc, TControl& control, bool focused);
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
