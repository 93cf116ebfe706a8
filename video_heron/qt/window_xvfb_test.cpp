// The Video Heron window on a real X server, converting with the real
// convhost: what the window writes must be what convhost writes by hand.
// Run under xvfb-run with the xcb platform.
#include <QApplication>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>

extern char** environ;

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

TEST_F(WindowTest, ClosingWhileConvertingAsksThenStopsEachJobAsCtrlCDoes) {
    fs::path clip = MakeClip(dir / "long.mp4", 300, "320x240");
    LaunchArguments launch;
    launch.files = {clip};
    auto window = Open(launch);
    PressAlt(*window, Qt::Key_S);
    const QueueRow& row = window->Queue().Rows().front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.fraction > 0.02 || !window->Queue().Running(); }, 60000));
    ASSERT_EQ(window->Queue().ConvertingCount(), 1) << StateText(row);

    // The question, answered No and then Yes.
    QString asked;
    auto answer = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(200, [&, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            asked = box->text();
            box->button(button)->click();
        });
    };
    answer(QMessageBox::No);
    window->close();
    EXPECT_EQ(asked.toStdString(), "Stop 1 conversion and close?");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Queue().Running());
    asked.clear();
    answer(QMessageBox::Yes);
    window->close();
    EXPECT_EQ(asked.toStdString(), "Stop 1 conversion and close?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30000));
    EXPECT_EQ(row.state, RowState::Stopped) << StateText(row);
    EXPECT_EQ(quellory::testing::ProbeFormat(row.output)["format_name"], "avi");
}

TEST_F(WindowTest, EveryControlHasAnAccessibleNameAndMnemonicsAreOneEach) {
    LaunchArguments launch;
    auto window = Open(launch);
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(window.get())) continue;
        // The editors inside a spin box or combo box speak through it.
        QWidget* parent = control->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->metaObject()->className();
    }
    // Each Alt+letter reaches one control.
    std::map<QChar, QString> taken;
    auto note = [&](const QString& text) {
        int at = text.indexOf('&');
        if (at < 0 || at + 1 >= text.size()) return;
        QChar key = text[at + 1].toLower();
        EXPECT_FALSE(taken.count(key)) << "Alt+" << QString(key).toStdString() << ": " << taken[key].toStdString()
                                       << " and " << text.toStdString();
        taken[key] = text;
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) note(button->text());
    for (QLabel* label : window->findChildren<QLabel*>()) note(label->text());
    EXPECT_TRUE(taken.count('s') && taken.count('t'));
}

TEST_F(WindowTest, ADamagedSettingsFileGivesTheDefaultsAndALogLine) {
    std::ofstream(dir / "video-heron.conf") << "[Video Heron]\nkind=mp4\njobs=many\n";
    auto window = Open({});
    EXPECT_EQ(window->Queue().Options().kind, OutputKind::Avi);
    bool logged = false;
    for (const std::string& line : dir.LogTexts()) logged |= line.starts_with("video-heron::settings: ");
    EXPECT_TRUE(logged);
}

// The processes whose parent is `parent`, by their /proc entries.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid ...": the name may hold blanks.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) children.push_back(pid_t(std::stol(entry.path().filename())));
    }
    return children;
}

TEST_F(WindowTest, AKilledWindowLeavesNoConversionRunning) {
    if (std::string(XDOTOOL).empty() || !fs::exists(XDOTOOL)) GTEST_SKIP() << "xdotool is missing";
    fs::path clip = MakeClip(dir / "long.mp4", 60, "640x480");
    pid_t window = 0;
    std::string program = HERON_PROGRAM, file = clip.string();
    char* argv[] = {program.data(), file.data(), nullptr};
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);  // the defaults, whatever ran before
    ASSERT_EQ(posix_spawn(&window, program.c_str(), nullptr, nullptr, argv, environ), 0);
    auto found = RunProgram(XDOTOOL, {"search", "--sync", "--pid", std::to_string(window), "--name", "^Video Heron$"});
    ASSERT_EQ(found.exitCode, 0) << found.errors;
    std::string id = found.output.substr(0, found.output.find('\n'));
    ASSERT_EQ(RunProgram(XDOTOOL, {"windowfocus", "--sync", id, "key", "alt+s"}).exitCode, 0);
    // Its conversion running (the probe may come and go before it).
    std::vector<pid_t> jobs;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        jobs = ChildrenOf(window);
        return fs::exists(dir / "long.avi") && !jobs.empty();
    }, 20000));
    kill(window, SIGKILL);
    quellory::testing::WaitOrKill(window);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::none_of(jobs.begin(), jobs.end(), [](pid_t job) { return kill(job, 0) == 0; });
    }, 5000)) << "a conversion outlived its window";
}

}  // namespace
}  // namespace quellory::heron
