// The launcher's window moved to a monitor of another DPI, as Windows tells
// it: WM_GETDPISCALEDSIZE asks for its size there, WM_DPICHANGED lays it out
// again where the system suggests, at that DPI's scale, with the skin and
// button pictures of that scale. Needs a display; NAVIGATOR_PROGRAM_FOLDER
// names a program folder with the skin.
#include "Main.h"
#include "framework/win32_peers.h"
#include "program_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quellory::navigator {
namespace {

TEST(Win32DpiChange, TheLauncherFollowsTheDpiOfItsMonitor) {
    const char* folder = std::getenv("NAVIGATOR_PROGRAM_FOLDER");
    ASSERT_NE(folder, nullptr) << "NAVIGATOR_PROGRAM_FOLDER is not set";
    SetProgramFolder(folder);
    TFrmMain form;
    HWND window = form.Peer()->window;
    ASSERT_NE(window, nullptr) << "no window: is there a display?";
    ASSERT_EQ(form.PixelScale(), 1) << "the test prefix runs at 96 dots per inch";
    const int entryWidth = form.Entry(113)->Width();

    SIZE wanted{};
    EXPECT_TRUE(SendMessageW(window, WM_GETDPISCALEDSIZE, 192, reinterpret_cast<LPARAM>(&wanted)));
    EXPECT_EQ(wanted.cx, 1798);
    EXPECT_EQ(wanted.cy, 1080);

    const auto moveTo = [&](int dpi, RECT suggested) {
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        RECT bounds{};
        GetWindowRect(window, &bounds);
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        RECT box{};
        if (GetWindowRgn(window, shape) != ERROR) GetRgnBox(shape, &box);
        DeleteObject(shape);
        return std::pair{bounds, box};
    };
    const auto [bounds, shape] = moveTo(192, RECT{100, 50, 100 + 1798, 50 + 1080});
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.top, 50);
    EXPECT_EQ(bounds.right - bounds.left, 1798);
    EXPECT_EQ(bounds.bottom - bounds.top, 1080);
    EXPECT_EQ(shape.right - shape.left, 1798) << "the shape stays at the design size";
    EXPECT_EQ(shape.bottom - shape.top, 1080);
    EXPECT_EQ(form.PixelScale(), 2);
    EXPECT_EQ(form.ShownSkin().Scale(), 2);
    EXPECT_EQ(form.btnClose->Bitmaps().Hot.Width(), 54);
    // Measured again in the font twice the size: still about its design width.
    EXPECT_LE(std::abs(form.Entry(113)->Width() - entryWidth), 2);

    // 144 is the same scale: only the place changes.
    const auto [placed, same] = moveTo(144, RECT{0, 0, 1798, 1080});
    EXPECT_EQ(placed.right - placed.left, 1798);
    EXPECT_EQ(form.ShownSkin().Scale(), 2);

    const auto [back, designShape] = moveTo(120, RECT{10, 20, 10 + 1079, 20 + 648});
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.right - back.left, 899) << "below 144 dpi the design size, whatever the suggestion";
    EXPECT_EQ(back.bottom - back.top, 540);
    EXPECT_EQ(designShape.right - designShape.left, 899);
    EXPECT_EQ(form.PixelScale(), 1);
    EXPECT_EQ(form.ShownSkin().Scale(), 1);
    EXPECT_EQ(form.btnClose->Bitmaps().Hot.Width(), 27);
}

}  // namespace
}  // namespace quellory::navigator
