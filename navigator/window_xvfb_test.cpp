// The shaped main window on a real X server: its cut-out corners must show
// what lies behind it. Run under xvfb-run with the xcb platform; the
// screenshot is kept for people to look at.
#include "Main.h"
#include "ufrmDownLoad.h"
#include "product_data.h"
#include "program_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quellory::navigator {
namespace {

const QColor kBackdrop(0x3C, 0x8D, 0x5A);

QImage GrabScreen() {
    QApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// A plain window over the whole screen, for the shaped windows to sit on.
void ShowBackdrop(QWidget& backdrop) {
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    backdrop.setAutoFillBackground(true);
    QPalette colours = backdrop.palette();
    colours.setColor(QPalette::Window, kBackdrop);
    backdrop.setPalette(colours);
    backdrop.show();
}

TEST(ShapedWindow, CutOutCornersShowTheBackdrop) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SetProgramFolder(NAVIGATOR_DIR);

    // Two installed products, so the picture shows their marks.
    QTemporaryDir registry;
    const std::string program = registry.filePath("product").toStdString();
    std::ofstream(program) << "#!/bin/sh\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::ofstream(registry.filePath("products.reg").toStdString())
        << "Windows Registry Editor Version 5.00\n"
        << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\113]\n\"ExePath\"=\"" << program << "\"\n"
        << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\136]\n\"ExePath\"=\"" << program << "\"\n";
    ::setenv("QUELLORY_REGISTRY_DIR", registry.path().toLocal8Bit().constData(), 1);

    QWidget backdrop(nullptr, Qt::Window | Qt::FramelessWindowHint);
    ShowBackdrop(backdrop);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));

    TFrmMain form;
    ASSERT_NE(form.Skin(), nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.move(40, 30);
    QTest::mouseMove(form.Entry(124), QPoint(4, 6));  // one entry shown hovered
    QTest::qWait(300);
    const QPoint origin = form.geometry().topLeft();
    const QImage screen = GrabScreen();

    const QString artefacts = QStringLiteral(TEST_ARTIFACT_DIR);
    QDir().mkpath(artefacts);
    screen.save(artefacts + "/navigator-xvfb-screen.png");
    screen.copy(QRect(origin - QPoint(16, 16), form.size() + QSize(32, 32)))
        .save(artefacts + "/navigator.png");

    // Corners: cut away, so the backdrop shows.
    for (QPoint corner : {QPoint(0, 0), QPoint(898, 0), QPoint(0, 539), QPoint(898, 539)}) {
        EXPECT_EQ(screen.pixelColor(origin + corner), kBackdrop) << corner.x() << "," << corner.y();
    }
    // Inside: the skin picture itself, where no control lies over it.
    QImage skin = QImage(QString::fromStdString(ProgramFolder() + "NaviSkin/Main.png")).convertToFormat(QImage::Format_RGB32);
    for (QPoint inside : {QPoint(300, 60), QPoint(180, 300), QPoint(20, 20), QPoint(450, 530)}) {
        EXPECT_EQ(screen.pixelColor(origin + inside), skin.pixelColor(inside)) << inside.x() << "," << inside.y();
    }
    // Clicks in a cut-out corner reach the window below.
    EXPECT_EQ(QApplication::widgetAt(origin + QPoint(1, 1)), &backdrop);
    EXPECT_EQ(QApplication::widgetAt(origin + QPoint(300, 60)), &form);
}

TEST(ShapedWindow, ThePromptIsShapedToo) {
    SetProgramFolder(NAVIGATOR_DIR);
    QWidget backdrop(nullptr, Qt::Window | Qt::FramelessWindowHint);
    ShowBackdrop(backdrop);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));

    TfrmALoadDown prompt(nullptr, 113);
    prompt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prompt));
    prompt.move(60, 50);
    QTest::qWait(300);
    const QPoint origin = prompt.geometry().topLeft();
    const QImage screen = GrabScreen();
    screen.copy(QRect(origin - QPoint(16, 16), prompt.size() + QSize(32, 32)))
        .save(QStringLiteral(TEST_ARTIFACT_DIR) + "/navigator-prompt.png");
    EXPECT_EQ(screen.pixelColor(origin), kBackdrop);
    EXPECT_EQ(screen.pixelColor(origin + QPoint(326, 153)), kBackdrop);
    EXPECT_NE(screen.pixelColor(origin + QPoint(160, 100)), kBackdrop);
}

TEST(ShapedWindow, ALinkOpensItsAddressInTheDesktopsBrowser) {
    if (QStandardPaths::findExecutable("xdg-open").isEmpty()) GTEST_SKIP() << "xdg-open is not installed";
    SetProgramFolder(NAVIGATOR_DIR);
    // With no desktop environment, xdg-open hands the address to $BROWSER.
    QTemporaryDir dir;
    const QString opened = dir.filePath("opened");
    const std::string browser = dir.filePath("browser").toStdString();
    std::ofstream(browser) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.toStdString() << "'\n";
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    ::setenv("BROWSER", browser.c_str(), 1);

    TFrmMain form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.lblSupport, Qt::LeftButton, {}, QPoint(3, 3));
    QFile file(opened);
    EXPECT_TRUE(QTest::qWaitFor([&] { return file.exists() && file.size() > 0; }, 10000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), SupportPageUrl);
}

}  // namespace
}  // namespace quellory::navigator
