// The Windows entry point: the arguments come as UTF-16 (wmain) and go on
// as UTF-8, the form FFmpeg and the rest of the host take; text for a
// console goes out as UTF-16, so that any name shows whatever the console's
// code page. Output to a file or a pipe stays UTF-8.
#include <windows.h>

#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "commands.h"
#include "utf16.h"

namespace {

class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int overflow(int c) override {
        if (Flush() != 0) return traits_type::eof();
        if (c != traits_type::eof()) {
            *pptr() = char(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Flush(); }

private:
    int Flush() {
        std::size_t size = std::size_t(pptr() - pbase());
        std::size_t whole = quellory::WholeUtf8Prefix({pbase(), size});
        std::u16string text = quellory::Utf8ToUtf16({pbase(), whole});
        DWORD written = 0;
        bool ok = text.empty() ||
                  WriteConsoleW(console_, reinterpret_cast<const wchar_t*>(text.data()), DWORD(text.size()), &written,
                                nullptr);
        std::memmove(buffer_, pbase() + whole, size - whole);
        setp(buffer_, buffer_ + sizeof buffer_);
        pbump(int(size - whole));
        return ok ? 0 : -1;
    }

    HANDLE console_;
    char buffer_[1024];
};

// While it lives, `stream` writes to the console through a ConsoleBuffer
// when `handle` is a console.
class ConsoleText {
public:
    ConsoleText(std::ostream& stream, DWORD handle) : stream_(stream), buffer_(GetStdHandle(handle)) {
        DWORD mode = 0;
        if (GetConsoleMode(GetStdHandle(handle), &mode)) previous_ = stream_.rdbuf(&buffer_);
    }
    ~ConsoleText() {
        if (!previous_) return;
        stream_.flush();
        stream_.rdbuf(previous_);
    }
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

private:
    std::ostream& stream_;
    ConsoleBuffer buffer_;
    std::streambuf* previous_ = nullptr;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(quellory::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    ConsoleText out(std::cout, STD_OUTPUT_HANDLE), errors(std::cerr, STD_ERROR_HANDLE);
    return quellory::convhost::ConvhostMain(args);
}
