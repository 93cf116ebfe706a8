// The harness itself, on a small shaped window of its own: what it shows
// of a region-cut window, and that its clicks and keys arrive where a
// Windows program expects them. A failure here means the screen, not the
// launcher, is at fault.
#include "screen_test_environment.h"

#include "shared_test_support.h"

namespace quellory::testing {
namespace {

class Harness : public ScreenTest {};

TEST_F(Harness, AShapedWindowShowsTheRootInItsCutOutsAndTakesClicksAndKeys) {
    const auto notes = scratch_ / "notes";
    auto probe = Screen().Start(Folders().programs / "shaped_window_probe.exe", {WindowsPath(notes)});
    const auto window = Screen().WaitForWindow("Shaped Window Probe", QSize(200, 120));
    ASSERT_TRUE(window) << "no 200x120 window titled \"Shaped Window Probe\" came up";
    EXPECT_EQ(window->geometry.topLeft(), QPoint(100, 80));

    const QImage screen = Screen().Screenshot();
    Keep(screen.copy(window->geometry.adjusted(-8, -8, 8, 8)), "shaped-window-probe");
    const QPoint origin = window->geometry.topLeft();
    struct Expected {
        QPoint at;
        QColor colour;
    };
    const Expected pixels[] = {
        {{0, 0}, Screen().Root()},         {{9, 9}, Screen().Root()},           {{199, 0}, Screen().Root()},
        {{0, 119}, Screen().Root()},       {{199, 119}, Screen().Root()},       {{10, 0}, QColor(0x20, 0x40, 0xC0)},
        {{0, 10}, QColor(0x20, 0x40, 0xC0)}, {{150, 60}, QColor(0xE0, 0xA0, 0x10)}, {{189, 119}, QColor(0xE0, 0xA0, 0x10)},
    };
    for (const Expected& pixel : pixels) {
        EXPECT_EQ(screen.pixelColor(origin + pixel.at), pixel.colour) << pixel.at.x() << "," << pixel.at.y();
    }

    // A click in a cut-out corner reaches the root, not the window.
    Screen().Click(origin + QPoint(3, 3));
    Screen().Click(origin + QPoint(50, 60));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(notes) == "click 50 60\n"; }, 5s)) << ReadFileText(notes);
    Screen().Key(*window, "a");
    Screen().Key(*window, "Escape");
    EXPECT_EQ(probe->WaitForExit(), 0);
    EXPECT_EQ(ReadFileText(notes), "click 50 60\nkey 65\nkey 27\n");
}

}  // namespace
}  // namespace quellory::testing
