// The shaped windows under a Wayland compositor, which ignores a window's
// mask when it draws: their cut-out corners must show the desktop behind
// them, not the skin's magenta. Run by run_under_weston.sh; the screen is
// read back with weston-screenshooter.
#include "Main.h"
#include "navigator_test_support.h"
#include "program_folder.h"
#include "ufrmDownLoad.h"

#include "framework/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace quellory::navigator {
namespace {

using testing_support::W;

// The desktop colour run_under_weston.sh gives the compositor.
const QRgb kBackdrop = qRgb(0x3C, 0x8D, 0x5A);
const QRgb kMagenta = qRgb(255, 0, 255);

QImage Screenshot() {
    QTemporaryDir shots(QString::fromLocal8Bit(std::getenv("SCREENSHOT_DIR")) + "/shot-XXXXXX");
    QProcess shooter;
    shooter.setWorkingDirectory(shots.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(10000) || shooter.exitCode() != 0) return {};
    const QStringList files = QDir(shots.path()).entryList({QStringLiteral("*.png")});
    return files.isEmpty() ? QImage() : QImage(shots.filePath(files.front())).convertToFormat(QImage::Format_RGB32);
}

// Where the window lies: the box around every pixel that is not backdrop.
QRect FoundWindow(const QImage& screen) {
    QRect box;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if ((row[x] | 0xFF000000u) != kBackdrop) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Screenshots until the window of `size` shows whole (the compositor draws
// a little after the window is exposed).
QImage ScreenWithWindow(QSize size, QRect* box) {
    QImage screen;
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTest::qWait(100);
        screen = Screenshot();
        if (screen.isNull()) continue;
        *box = FoundWindow(screen);
        if (box->size() == size) break;
    }
    return screen;
}

int CountOf(const QImage& screen, QRgb colour) {
    int count = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) count += (row[x] | 0xFF000000u) == colour;
    }
    return count;
}

void ExpectCornersShowTheBackdrop(const QImage& screen, const QRect& box) {
    for (QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        EXPECT_EQ(screen.pixel(corner) | 0xFF000000u, kBackdrop) << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(CountOf(screen, kMagenta), 0);
}

class WaylandWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "wayland");
        ASSERT_TRUE(registry_.isValid());
        ::setenv("QUELLORY_REGISTRY_DIR", registry_.path().toLocal8Bit().constData(), 1);
        SetProgramFolder(NAVIGATOR_DIR);
    }
    QTemporaryDir registry_;
};

TEST_F(WaylandWindow, TheLaunchersCutOutCornersShowTheDesktop) {
    TFrmMain form;
    ASSERT_NE(form.Skin(), nullptr);
    W(&form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&form)));
    QRect box;
    const QImage screen = ScreenWithWindow(W(&form)->size(), &box);
    ASSERT_FALSE(screen.isNull()) << "weston-screenshooter gave no picture";
    screen.save(QStringLiteral(TEST_ARTIFACT_DIR) + "/navigator-wayland.png");
    ASSERT_EQ(box.size(), QSize(899, 540));
    ExpectCornersShowTheBackdrop(screen, box);
    // Inside, the skin itself.
    const QImage skin = QImage(QString::fromStdString(ProgramFolder() + "NaviSkin/Main.png")).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(screen.pixel(box.topLeft() + QPoint(300, 60)), skin.pixel(300, 60));
}

TEST_F(WaylandWindow, ThePromptsCutOutCornersShowTheDesktop) {
    TfrmALoadDown prompt(nullptr, 113);
    W(&prompt)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&prompt)));
    QRect box;
    const QImage screen = ScreenWithWindow(W(&prompt)->size(), &box);
    ASSERT_FALSE(screen.isNull()) << "weston-screenshooter gave no picture";
    ASSERT_EQ(box.size(), QSize(327, 154));
    ExpectCornersShowTheBackdrop(screen, box);
}

}  // namespace
}  // namespace quellory::navigator

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Without the plugin Qt would abort at the application's creation.
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqwayland-generic.so";
    if (!QFileInfo::exists(plugin)) {
        std::fprintf(stderr, "Qt's Wayland platform (qt6-wayland) is not installed: skipping the Wayland window test\n");
        return 77;
    }
    QApplication application(argc, argv);
    quellory::framework::RegisterDesignFonts();
    return RUN_ALL_TESTS();
}
