// What a display redrawn in place needs of the terminal it is drawn on:
// a Linux terminal through its escape sequences, a Windows console through
// the console's own calls (which every version has, where the escape
// sequences need Windows 10 and a mode Wine's console lacks) and UTF-16
// text, so that a name shows whatever the console's code page.
#pragma once

#include <cstdio>
#include <string>

namespace quellory::convhost {

class Terminal {
public:
    explicit Terminal(std::FILE* out);

    // Whether `out` is a terminal or console, which can be drawn on in place.
    bool live() const { return live_; }
    // UTF-8 text, as it is; on a console as UTF-16.
    void Write(const std::string& text);
    // `text` and the end of the line: what an earlier, longer line left
    // there is cleared. Only when live.
    void WriteLine(const std::string& text);
    // Back to the start of the line `lines` above this one, with everything
    // from there down cleared. Only when live.
    void EraseLinesAbove(int lines);

private:
    std::FILE* out_;
    bool live_;
};

}  // namespace quellory::convhost
