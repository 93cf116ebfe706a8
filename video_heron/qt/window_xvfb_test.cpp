// The Video Heron window on a real X server, converting with the real
// convhost: what the window writes must be what convhost writes by hand.
// Run under xvfb-run with the xcb platform.
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "child_job_runner.h"
#include "heron_window_qt.h"
#include "shared_test_support.h"

namespace quellory::heron {
namespace {

namespace fs = std::filesystem;
using quellory::testing::ReadFileBytes;
using quellory::testing::RunProgram;

// A clip of `seconds` with moving pictures and a tone.
fs::path MakeClip(const fs::path& path, int seconds, const std::string& size = "320x240") {
    std::string d = std::to_string(seconds);
    auto made = RunProgram("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + d,
                                      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + d,
                                      "-c:v", "mpeg4", "-q:v", "4", "-c:a", "mp2", "-shortest", path.string()});
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    return path;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }

    std::unique_ptr<HeronWindow> Open(const LaunchArguments& launch) {
        auto window = std::make_unique<HeronWindow>(runner, dir / "video-heron.conf", launch);
        window->resize(1240, 780);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // No window manager gives it the keyboard: it takes it itself.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // Waits until the queue has nothing left to run.
    static bool WaitUntilIdle(HeronWindow& window, int seconds = 120) {
        return QTest::qWaitFor([&] { return !window.Queue().Running(); }, seconds * 1000);
    }

    // A mnemonic clicks its button as a click animates it, a moment later.
    static void PressAlt(HeronWindow& window, Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, key, Qt::AltModifier);
        QTest::qWait(300);
    }

    quellory::testing::ScratchFolder dir{"heron-window"};
    ChildJobRunner runner{CONVHOST_PATH};
};

TEST_F(WindowTest, TwoFilesFromTheCommandLineAndAltSGiveWhatConvhostGives) {
    fs::path a = MakeClip(dir / "a.mp4", 2), b = MakeClip(dir / "b.mkv", 1, "176x144");
    LaunchArguments launch;
    launch.files = {a, b};
    auto window = Open(launch);
    ASSERT_EQ(window->Queue().Rows().size(), 2u);
    PressAlt(*window, Qt::Key_S);
    ASSERT_TRUE(WaitUntilIdle(*window));
    for (const QueueRow& row : window->Queue().Rows()) {
        EXPECT_EQ(row.state, RowState::Done) << StateText(row);
        fs::path byHand = dir / ("by-hand-" + row.output.filename().string());
        auto run = RunProgram(CONVHOST_PATH, {"-q", row.input.string(), byHand.string()});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(row.output.extension(), ".avi");
        EXPECT_EQ(ReadFileBytes(row.output), ReadFileBytes(byHand)) << row.output;
    }

    // The window as it looks after a run, for the README: the first file
    // selected, its details known and its picture shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->PreviewImage().isNull(); }, 20000));
    QApplication::processEvents();
    fs::create_directories(fs::path(SCREENSHOT_PATH).parent_path());
    QGuiApplication::primaryScreen()->grabWindow(0, window->x(), window->y(), window->frameGeometry().width(),
                                                  window->frameGeometry().height()).save(SCREENSHOT_PATH);
}

TEST_F(WindowTest, ToAc3IntoAFolderGivesWhatConvhostGives) {
    fs::path a = MakeClip(dir / "a.mp4", 2), b = MakeClip(dir / "b.mp4", 1);
    LaunchArguments launch;
    launch.kind = OutputKind::Ac3;
    launch.outputDir = dir / "out";
    launch.files = {a, b};
    auto window = Open(launch);
    PressAlt(*window, Qt::Key_S);
    ASSERT_TRUE(WaitUntilIdle(*window));
    for (const QueueRow& row : window->Queue().Rows()) {
        EXPECT_EQ(row.state, RowState::Done) << StateText(row);
        EXPECT_EQ(row.output, dir / "out" / row.input.filename().replace_extension(".ac3"));
        fs::path byHand = dir / ("by-hand-" + row.output.filename().string());
        auto run = RunProgram(CONVHOST_PATH, {"-q", "--bitrate", "192000", row.input.string(), byHand.string()});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(ReadFileBytes(row.output), ReadFileBytes(byHand)) << row.output;
    }
}

TEST_F(WindowTest, AltTStopsAndLeavesAReadablePartialFile) {
    fs::path clip = MakeClip(dir / "long.mp4", 60, "640x480");
    LaunchArguments launch;
    launch.files = {clip};
    auto window = Open(launch);
    PressAlt(*window, Qt::Key_S);
    const QueueRow& row = window->Queue().Rows().front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.fraction > 0.05 || !window->Queue().Running(); }, 60000));
    ASSERT_TRUE(window->Queue().Running()) << StateText(row);
    PressAlt(*window, Qt::Key_T);
    ASSERT_TRUE(WaitUntilIdle(*window, 30));
    EXPECT_EQ(row.state, RowState::Stopped) << StateText(row);
    EXPECT_NE(StateText(row).find(row.output.string()), std::string::npos) << StateText(row);
    auto format = quellory::testing::ProbeFormat(row.output);
    EXPECT_EQ(format["format_name"], "avi");
    EXPECT_GT(std::stod(format.count("duration") ? format["duration"] : "0"), 0.5);
}

TEST_F(WindowTest, ThePreviewOnScreenIsTheHostsStill) {
    if (RunProgram(CONVHOST_PATH, {"--help"}).output.find("--still") == std::string::npos)
        GTEST_SKIP() << "this convhost has no --still";
    fs::path clip = MakeClip(dir / "clip.mp4", 4, "400x300");
    LaunchArguments launch;
    launch.files = {clip};
    auto window = Open(launch);
    // Fitted into 320x240: borders and scaling are the AVI's.
    auto* screen = window->findChild<QComboBox*>("Screen size");
    ASSERT_TRUE(screen);
    screen->setCurrentIndex(screen->findData(int(ScreenSize::Qvga)));
    auto* label = window->findChild<QLabel*>("Preview picture");
    ASSERT_TRUE(label);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->PreviewImage().isNull(); }, 30000)) << label->text().toStdString();
    // The still by hand, at the time the window chose.
    ASSERT_TRUE(window->Queue().Rows().front().media);
    double seconds = *window->Queue().Rows().front().media->duration * 10 / 100;
    auto still = StillArguments(window->Queue().Options(), clip, seconds, dir / "by-hand.bmp");
    auto run = RunProgram(CONVHOST_PATH, still);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    QImage byHand(QString::fromStdString((dir / "by-hand.bmp").string()));
    ASSERT_EQ(byHand.size(), QSize(320, 240));

    QApplication::processEvents();
    QPoint origin = label->mapToGlobal(QPoint((label->width() - byHand.width()) / 2, (label->height() - byHand.height()) / 2));
    QImage shown = QGuiApplication::primaryScreen()
                       ->grabWindow(0, origin.x(), origin.y(), byHand.width(), byHand.height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    // Kept for a look when they differ.
    if (shown != byHand.convertToFormat(QImage::Format_RGB32))
        shown.save(QString::fromStdString(fs::path(SCREENSHOT_PATH).replace_filename("preview-shown.png").string()));
    EXPECT_EQ(shown, byHand.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace quellory::heron
