// A small shaped window for the on-screen harness's own test: a popup cut by
// a region as the launcher's windows are, painted in two known colours, that
// notes each click and key in a file; Escape closes it. Usage:
//   shaped_window_probe.exe NOTES [LEFT TOP WIDTH HEIGHT]
// (by default 200 x 120 at 100, 80).
#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace {

int width = 200;
int height = 120;
constexpr int kCorner = 10;  // the square cut out of each corner
const COLORREF kLeftColour = RGB(0x20, 0x40, 0xC0);
const COLORREF kRightColour = RGB(0xE0, 0xA0, 0x10);

const wchar_t* notesPath = nullptr;

void Note(const char* format, ...) {
    if (FILE* notes = _wfopen(notesPath, L"ab")) {
        va_list values;
        va_start(values, format);
        std::vfprintf(notes, format, values);
        va_end(values);
        std::fclose(notes);
    }
}

// The whole window less a square in each corner.
HRGN CornerCutRegion() {
    HRGN shape = CreateRectRgn(0, 0, width, height);
    const POINT corners[] = {{0, 0}, {width - kCorner, 0}, {0, height - kCorner}, {width - kCorner, height - kCorner}};
    for (const POINT& corner : corners) {
        HRGN cut = CreateRectRgn(corner.x, corner.y, corner.x + kCorner, corner.y + kCorner);
        CombineRgn(shape, shape, cut, RGN_DIFF);
        DeleteObject(cut);
    }
    return shape;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            HBRUSH left = CreateSolidBrush(kLeftColour);
            HBRUSH right = CreateSolidBrush(kRightColour);
            const RECT leftHalf = {0, 0, width / 2, height};
            const RECT rightHalf = {width / 2, 0, width, height};
            FillRect(dc, &leftHalf, left);
            FillRect(dc, &rightHalf, right);
            DeleteObject(left);
            DeleteObject(right);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_LBUTTONUP:
            Note("click %d %d\n", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        case WM_KEYDOWN:
            Note("key %d\n", static_cast<int>(wParam));
            if (wParam == VK_ESCAPE) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr || (count != 2 && count != 6)) return 2;
    notesPath = args[1];
    int left = 100, top = 80;
    if (count == 6) {
        left = _wtoi(args[2]);
        top = _wtoi(args[3]);
        width = _wtoi(args[4]);
        height = _wtoi(args[5]);
    }

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"ShapedWindowProbe";
    if (RegisterClassW(&windowClass) == 0) return 3;
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Shaped Window Probe", WS_POPUP, left, top,
                                  width, height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 4;
    SetWindowRgn(window, CornerCutRegion(), FALSE);  // the window owns the region now
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
