#include <windows.h>

#include <io.h>

#include "terminal.h"
#include "utf16.h"

namespace quellory::convhost {
namespace {

HANDLE ConsoleOf(std::FILE* out) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// Blanks from `from` to the end of the screen buffer's line `last`.
void Blank(HANDLE console, COORD from, SHORT last, SHORT width) {
    DWORD cells = DWORD(last - from.Y + 1) * DWORD(width) - DWORD(from.X), done = 0;
    FillConsoleOutputCharacterW(console, L' ', cells, from, &done);
}

}  // namespace

// A file or pipe (or NUL, which the C runtime calls a terminal) is no console.
Terminal::Terminal(std::FILE* out) : out_(out), live_(ConsoleOf(out) != nullptr) {}

void Terminal::Write(const std::string& text) {
    HANDLE console = ConsoleOf(out_);
    if (!console) {
        std::fputs(text.c_str(), out_);
        return;
    }
    std::fflush(out_);
    std::u16string wide = Utf8ToUtf16(text);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), DWORD(wide.size()), &written, nullptr);
}

void Terminal::WriteLine(const std::string& text) {
    Write(text);
    HANDLE console = ConsoleOf(out_);
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (console && GetConsoleScreenBufferInfo(console, &screen) && screen.dwCursorPosition.X > 0)
        Blank(console, screen.dwCursorPosition, screen.dwCursorPosition.Y, screen.dwSize.X);
    Write("\n");
}

void Terminal::EraseLinesAbove(int lines) {
    HANDLE console = ConsoleOf(out_);
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!console || !GetConsoleScreenBufferInfo(console, &screen)) return;
    COORD start{0, SHORT(screen.dwCursorPosition.Y > lines ? screen.dwCursorPosition.Y - lines : 0)};
    Blank(console, start, screen.dwCursorPosition.Y, screen.dwSize.X);
    SetConsoleCursorPosition(console, start);
}

}  // namespace quellory::convhost
