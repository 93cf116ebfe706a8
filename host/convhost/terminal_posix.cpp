#include <unistd.h>

#include "terminal.h"

namespace quellory::convhost {

Terminal::Terminal(std::FILE* out) : out_(out), live_(isatty(fileno(out))) {}

void Terminal::Write(const std::string& text) {
    std::fputs(text.c_str(), out_);
    std::fflush(out_);
}

void Terminal::WriteLine(const std::string& text) { Write(text + "\x1b[K\n"); }

void Terminal::EraseLinesAbove(int lines) { Write("\r\x1b[" + std::to_string(lines) + "A\x1b[J"); }

}  // namespace quellory::convhost
