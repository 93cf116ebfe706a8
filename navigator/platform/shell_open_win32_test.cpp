// What the Windows form takes for a web address: only absolute http and
// https addresses with a host reach the shell.
#include "platform/shell_open.h"

#include <gtest/gtest.h>

using quellory::platform::IsWebAddress;
using quellory::platform::OpenWebAddress;

namespace {

TEST(Win32WebAddress, OnlyHttpAndHttpsAddressesWithAHost) {
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"https://www.quellory.example/", true},
        {"HTTP://dl.example:8080/a?b=c#d", true},
        {"  https://dl.example/trimmed  ", true},
        {"https://user@dl.example/", true},
        {"https://[::1]/", true},
        {"https://dl.example/%41", true},
        {"https://", false},
        {"https:///path", false},
        {"https://dl.example:80x/", false},
        {"https://dl.example/a b", false},
        {"https://dl.example/%zz", false},
        {"https://dl.example/\"quoted\"", false},
        {"file:///C:/Windows/notepad.exe", false},
        {"C:\\Windows\\notepad.exe", false},
        {"mailto:someone@example.com", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
    EXPECT_FALSE(OpenWebAddress("C:\\Windows\\notepad.exe"));
}

}  // namespace
