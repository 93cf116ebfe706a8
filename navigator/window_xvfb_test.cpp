// The shaped main window on a real X server: its cut-out corners must show
// what lies behind it. Run under xvfb-run with the xcb platform; the
// screenshot is kept for people to look at.
#include "Main.h"
#include "navigator_test_support.h"
#include "ufrmDownLoad.h"
#include "product_data.h"
#include "platform/named_lock.h"
#include "platform/raise_request.h"
#include "program_folder.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quellory::navigator {
namespace {

using testing_support::W;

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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&backdrop)));

    TFrmMain form;
    ASSERT_NE(form.Skin(), nullptr);
    W(&form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&form)));
    W(&form)->move(40, 30);
    QTest::mouseMove(W(form.Entry(124)), QPoint(4, 6));  // one entry shown hovered
    QTest::qWait(300);
    const QPoint origin = W(&form)->geometry().topLeft();
    const QImage screen = GrabScreen();

    const QString artefacts = QStringLiteral(TEST_ARTIFACT_DIR);
    QDir().mkpath(artefacts);
    screen.save(artefacts + "/navigator-xvfb-screen.png");
    screen.copy(QRect(origin - QPoint(16, 16), W(&form)->size() + QSize(32, 32)))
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
    EXPECT_EQ(QApplication::widgetAt(origin + QPoint(300, 60)), W(&form));
}

TEST(ShapedWindow, ThePromptIsShapedToo) {
    SetProgramFolder(NAVIGATOR_DIR);
    QWidget backdrop(nullptr, Qt::Window | Qt::FramelessWindowHint);
    ShowBackdrop(backdrop);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&backdrop)));

    TfrmALoadDown prompt(nullptr, 113);
    W(&prompt)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&prompt)));
    W(&prompt)->move(60, 50);
    QTest::qWait(300);
    const QPoint origin = W(&prompt)->geometry().topLeft();
    const QImage screen = GrabScreen();
    screen.copy(QRect(origin - QPoint(16, 16), W(&prompt)->size() + QSize(32, 32)))
        .save(QStringLiteral(TEST_ARTIFACT_DIR) + "/navigator-prompt.png");
    EXPECT_EQ(screen.pixelColor(origin), kBackdrop);
    EXPECT_EQ(screen.pixelColor(origin + QPoint(326, 153)), kBackdrop);
    EXPECT_NE(screen.pixelColor(origin + QPoint(160, 100)), kBackdrop);
}

// With no desktop environment, xdg-open hands an address to $BROWSER: this
// one writes it to a file.
class Browser {
public:
    Browser() : opened_(dir_.filePath("opened")) {
        const std::string browser = dir_.filePath("browser").toStdString();
        std::ofstream(browser) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened_.toStdString() << "'\n";
        std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
        ::setenv("BROWSER", browser.c_str(), 1);
    }
    // The address opened, once it has been, within a few seconds.
    std::string Opened() const {
        QFile file(opened_);
        if (!QTest::qWaitFor([&] { return file.exists() && file.size() > 0; }, 10000)) return {};
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll().toStdString();
    }

private:
    QTemporaryDir dir_;
    QString opened_;
};

TEST(ShapedWindow, ALinkOpensItsAddressInTheDesktopsBrowser) {
    if (QStandardPaths::findExecutable("xdg-open").isEmpty()) GTEST_SKIP() << "xdg-open is not installed";
    SetProgramFolder(NAVIGATOR_DIR);
    const Browser browser;
    TFrmMain form;
    W(&form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&form)));
    QTest::mouseClick(W(form.lblSupport), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(browser.Opened(), SupportPageUrl);
}

TEST(ShapedWindow, TheKeyboardOpensAndClosesThePrompt) {
    if (QStandardPaths::findExecutable("xdg-open").isEmpty()) GTEST_SKIP() << "xdg-open is not installed";
    SetProgramFolder(NAVIGATOR_DIR);
    QTemporaryDir registry;
    ::setenv("QUELLORY_REGISTRY_DIR", registry.path().toLocal8Bit().constData(), 1);
    const Browser browser;
    TFrmMain form;
    W(&form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&form)));
    W(&form)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(W(&form)));

    bool sawPrompt = false;
    QTimer::singleShot(0, [&] {
        auto* prompt = dynamic_cast<TfrmALoadDown*>(framework::FormOf(QApplication::activeModalWidget()));
        if (prompt == nullptr) return;
        sawPrompt = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(W(prompt)));
        QTest::keyClick(W(prompt), Qt::Key_Tab);
        EXPECT_EQ(W(prompt)->focusWidget(), W(prompt->BtnDownLoad));
        QTest::keyClick(W(prompt->BtnDownLoad), Qt::Key_Return);
        EXPECT_EQ(browser.Opened(), prompt->DownloadUrl());
        QTest::keyClick(W(prompt->BtnDownLoad), Qt::Key_Escape);
        if (W(prompt)->isVisible()) {
            ADD_FAILURE() << "Escape left the prompt open";
            W(prompt)->close();
        }
    });
    // Tab to the DVD header, then to the first entry, which is not installed.
    QTest::keyClick(W(&form), Qt::Key_Tab);
    QTest::keyClick(W(&form), Qt::Key_Tab);
    ASSERT_EQ(W(&form)->focusWidget(), W(form.Entry(113)));
    QTest::keyClick(W(form.Entry(113)), Qt::Key_Return);
    EXPECT_TRUE(sawPrompt);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(W(&form)->isVisible());
}

TEST(ShapedWindow, TheLauncherPaintsAndIgnoresClicksWhileAProductRuns) {
    SetProgramFolder(NAVIGATOR_DIR);
    QTemporaryDir dir;
    const std::string log = dir.filePath("log").toStdString();
    const std::string gate = dir.filePath("gate").toStdString();
    const std::string program = dir.filePath("product").toStdString();
    // Notes each start and end; runs until the test opens the gate, or gives
    // up after a while so that a launcher that blocks cannot hang the test.
    std::ofstream(program) << "#!/bin/sh\necho start >> '" << log << "'\n"
                           << "i=0; while [ ! -e '" << gate << "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                           << "echo end >> '" << log << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::ofstream(dir.filePath("products.reg").toStdString())
        << "Windows Registry Editor Version 5.00\n"
        << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\113]\n\"ExePath\"=\"" << program << "\"\n";
    ::setenv("QUELLORY_REGISTRY_DIR", dir.path().toLocal8Bit().constData(), 1);
    const auto logged = [&] {
        std::ifstream in(log);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        return all;
    };

    QWidget backdrop(nullptr, Qt::Window | Qt::FramelessWindowHint);
    ShowBackdrop(backdrop);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&backdrop)));
    TFrmMain form;
    W(&form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&form)));
    W(&form)->move(40, 30);
    QTest::mouseClick(W(form.Entry(113)), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged() == "start\n"; }, 5000));

    // Brought back by hand while the product runs: painted, not an empty frame.
    W(&form)->showNormal();
    W(&form)->raise();
    QTest::qWait(300);
    const QImage screen = GrabScreen();
    const QImage skin = QImage(QString::fromStdString(ProgramFolder() + "NaviSkin/Main.png")).convertToFormat(QImage::Format_RGB32);
    const QPoint origin = W(&form)->geometry().topLeft();
    for (QPoint inside : {QPoint(300, 60), QPoint(180, 300), QPoint(450, 530)}) {
        EXPECT_EQ(screen.pixelColor(origin + inside), skin.pixelColor(inside)) << inside.x() << "," << inside.y();
    }
    // A click now is dropped, not kept to start the product again later.
    QTest::mouseClick(W(form.Entry(113)), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::qWait(100);
    EXPECT_EQ(logged(), "start\n") << "the product is still running, and only once";

    std::ofstream(gate).put('x');
    EXPECT_TRUE(QTest::qWaitFor([&] { return W(&form)->isEnabled(); }, 10000));
    EXPECT_FALSE(W(&form)->isMinimized());
    QTest::qWait(200);
    EXPECT_EQ(logged(), "start\nend\n");
}

TEST(ShapedWindow, ASecondStartBringsTheRunningLauncherForward) {
    SetProgramFolder(NAVIGATOR_DIR);
    // A short private runtime folder: socket paths are limited to 107 bytes.
    QTemporaryDir runtime(QDir::tempPath() + "/nav-XXXXXX");
    ASSERT_TRUE(runtime.isValid());
    std::filesystem::permissions(runtime.path().toStdString(), std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    QTemporaryDir registry;
    ::setenv("QUELLORY_REGISTRY_DIR", registry.path().toLocal8Bit().constData(), 1);

    // This process is the running copy: it holds the name and listens.
    const std::string name = "Raise Test";
    const platform::NamedLock held = platform::NamedLock::Acquire(name);
    ASSERT_EQ(held.outcome(), platform::NamedLock::Outcome::Acquired);
    TFrmMain form;
    int raised = 0;
    const platform::RaiseRequests listening(name, [&] { ++raised; BringToFront(form); });
    ASSERT_TRUE(listening.Listening());
    W(&form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&form)));
    W(&form)->move(40, 30);
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint);
    ShowBackdrop(cover);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W(&cover)));
    W(&form)->showMinimized();
    const QPoint middle = W(&form)->geometry().center();
    const auto windowAtMiddle = [&] {
        QWidget* widget = QApplication::widgetAt(middle);
        return widget != nullptr ? widget->window() : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowAtMiddle() == &cover; }, 5000));

    // A second copy of the launcher under the same name.
    QTemporaryDir folder;
    const QString second = folder.filePath("navigator");
    ASSERT_TRUE(QFile::copy(NAVIGATOR_BINARY, second));
    QFile::setPermissions(second, QFile::ReadOwner | QFile::ExeOwner);
    std::ofstream(folder.filePath("Sys.dat").toStdString()) << "[System]\nFullName=" << name << "\n";
    QProcess copy;
    copy.start(second, {});
    ASSERT_TRUE(copy.waitForFinished(30000));
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 0);
    EXPECT_TRUE(copy.readAllStandardError().isEmpty());

    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowAtMiddle() == W(&form); }, 5000));
    EXPECT_FALSE(W(&form)->isMinimized());
}

}  // namespace
}  // namespace quellory::navigator
