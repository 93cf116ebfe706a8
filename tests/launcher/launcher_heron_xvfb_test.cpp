// The launcher with Video Heron's registry drop-in, as its package installs
// it, on a real X server: entry 123 is marked, a click starts Video Heron
// and the launcher steps aside, and when Video Heron is closed the launcher
// comes back with no control showing the keyboard-focus frame until a key
// is pressed.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Main.h"
#include "framework/qt_bridge.h"
#include "framework/rz_label.h"
#include "program_folder.h"
#include "shared_test_support.h"

namespace quellory::navigator {
namespace {

namespace fs = std::filesystem;
using quellory::testing::RunProgram;

QWidget* W(const framework::TForm* form) { return framework::Widget(form); }
QWidget* W(const framework::TControl* control) { return framework::Widget(control); }


TEST(LauncherAndVideoHeron, TheDropInMarksStartsAndGivesTheLauncherBack) {
    if (std::string(XDOTOOL).empty() || !fs::exists(XDOTOOL)) GTEST_SKIP() << "xdotool is missing";
    quellory::testing::ScratchFolder dir("launcher-heron");
    // The drop-in as the package's install writes it, for this build tree.
    ::setenv("DESTDIR", dir.path().c_str(), 1);
    auto wrote = RunProgram(CMAKE_COMMAND, {"-DCMAKE_INSTALL_PREFIX=" HERON_PREFIX, "-DHERON_BINDIR=bin",
                                       "-DHERON_SYSCONFDIR=etc", "-P", REGISTRY_SCRIPT});
    ::unsetenv("DESTDIR");
    ASSERT_EQ(wrote.exitCode, 0) << wrote.errors;
    fs::path registry = dir.path() / fs::path(HERON_PREFIX).relative_path() / "etc/quellory/registry.d";
    ASSERT_TRUE(fs::exists(registry / "video-heron.reg"));
    ::setenv("QUELLORY_REGISTRY_DIR", registry.c_str(), 1);

    SetProgramFolder(std::string(NAVIGATOR_DIR) + "/");
    TFrmMain form;
    W(&form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&form)));
    framework::TRzLabel* heron = form.Entry(123);
    ASSERT_NE(heron, nullptr);
    EXPECT_EQ(heron->Hint(), std::string(HERON_PREFIX) + "/bin/quellory-video-heron");  // marked as installed

    QTest::mouseClick(W(heron), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return W(&form)->isMinimized() || !W(&form)->isEnabled(); }, 5000));
    // Video Heron's window, found as a user sees it: by its title.
    auto found = RunProgram(XDOTOOL, {"search", "--sync", "--name", "^Video Heron$"});
    ASSERT_EQ(found.exitCode, 0) << found.errors;
    std::string window = found.output.substr(0, found.output.find('\n'));
    auto closed = RunProgram(XDOTOOL, {"windowfocus", "--sync", window, "key", "--clearmodifiers", "ctrl+q"});
    ASSERT_EQ(closed.exitCode, 0) << closed.errors;

    ASSERT_TRUE(QTest::qWaitFor([&] { return W(&form)->isEnabled() && !W(&form)->isMinimized(); }, 20000));
    // Activated as a window manager activates a window it gives back: the
    // focus returns to a control, which must not show its frame.
    auto raised = RunProgram(XDOTOOL, {"windowfocus", "--sync", std::to_string(W(&form)->winId())});
    ASSERT_EQ(raised.exitCode, 0) << raised.errors;
    ASSERT_TRUE(QTest::qWaitForWindowActive(W(&form)));
    QTest::qWait(200);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_NE(focused, W(&form));
    // Drawn as it is, and drawn without the focus: the same picture.
    const QImage shown = focused->grab().toImage();
    focused->clearFocus();
    const QImage plain = focused->grab().toImage();
    EXPECT_EQ(shown, plain);
    // A key shows the frame.
    focused->setFocus(Qt::ActiveWindowFocusReason);
    QTest::keyClick(focused, Qt::Key_Shift);
    EXPECT_NE(focused->grab().toImage(), plain);
}

}  // namespace
}  // namespace quellory::navigator
