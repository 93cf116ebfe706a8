// VideoHeron.exe on a virtual screen under Wine, driven by its keys as a
// user drives it: a queue from the command line converted on Alt+S into
// files byte for byte those of convhost.exe run by hand, a stop on Alt+T
// that leaves a partial file ffprobe reads, and the preview on screen
// showing the picture of convhost.exe --still.
#include "screen_test_environment.h"

#include "media_check.h"
#include "shared_test_support.h"

#include <QImage>

#include <fstream>
#include <thread>

namespace quellory::testing {
namespace {

namespace fs = std::filesystem;

const std::string kTitle = "Video Heron";

std::string Bytes(const fs::path& file) { return ReadFileText(file); }

class HeronOnScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg to make the inputs";
        folder_ = Folders().programFolder;
        if (!fs::exists(folder_ / "VideoHeron.exe")) GTEST_SKIP() << "no VideoHeron.exe in " << folder_;
        // The settings of an earlier test or run are not this one's.
        for (const auto& user : fs::directory_iterator(Folders().prefix / "drive_c" / "users")) {
            std::error_code error;
            fs::remove_all(user.path() / "AppData" / "Roaming" / "Quellory", error);
        }
        fs::create_directories(scratch_ / "out");
        fs::create_directories(scratch_ / "by-hand");
    }
    void TearDown() override {
        heron_.reset();
        ScreenTest::TearDown();
    }

    // A clip of moving bars with a tone, `seconds` long.
    fs::path Clip(const std::string& name, int seconds, const std::string& size = "320x240") {
        const fs::path file = scratch_ / name;
        const std::string length = std::to_string(seconds);
        EXPECT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=" + length, "-f", "lavfi",
                            "-i", "sine=frequency=440:sample_rate=44100:duration=" + length, "-ac", "2", "-c:v",
                            "mpeg4", "-q:v", "4", "-c:a", "mp2", "-shortest", file.string()}));
        return file;
    }

    ScreenWindow StartHeron(const std::vector<std::string>& args) {
        heron_ = Screen().Start(folder_ / "VideoHeron.exe", args,
                                {"TRACEKIT_LOG=" + WindowsPath(scratch_ / "trace.log")});
        std::optional<ScreenWindow> window;
        WaitUntil([&] {
            auto windows = Screen().VisibleWindows(kTitle);
            if (!windows.empty() && windows.front().geometry.width() > 400) window = windows.front();
            return window.has_value();
        }, 20s);
        if (!window) throw std::runtime_error("no Video Heron window came up");
        return *window;
    }

    // convhost.exe from the same folder, with these arguments, to its end.
    int ConvhostByHand(const std::vector<std::string>& args) const {
        auto convhost = Screen().Start(folder_ / "convhost.exe", args);
        return convhost->WaitForExit(120s).value_or(-1);
    }

    // No convhost.exe is running any more, and the files named exist.
    bool JobsEnded(const std::vector<fs::path>& outputs) const {
        for (const fs::path& output : outputs)
            if (!fs::exists(output)) return false;
        return std::system("pgrep -f 'convhost\\.exe' >/dev/null") != 0;
    }

    fs::path folder_;
    std::unique_ptr<WineProgram> heron_;
};

TEST_F(HeronOnScreen, TwoFilesFromTheCommandLineConvertOnAltSAsConvhostDoes) {
    const fs::path a = Clip("first clip.mp4", 2), b = Clip("second & last.mp4", 3);
    for (const std::string& kind : {std::string("avi"), std::string("ac3")}) {
        SCOPED_TRACE(kind);
        const ScreenWindow window = StartHeron({"--to", kind, "-o", WindowsPath(scratch_ / "out"), WindowsPath(a),
                                                WindowsPath(b)});
        std::this_thread::sleep_for(1s);  // the rows probed
        Screen().Key(window, "alt+s");
        const fs::path outA = scratch_ / "out" / ("first clip." + kind), outB = scratch_ / "out" / ("second & last." + kind);
        ASSERT_TRUE(WaitUntil([&] { return JobsEnded({outA, outB}); }, 120s)) << "the queue did not finish";
        std::this_thread::sleep_for(500ms);
        Keep(Screen().Screenshot().copy(window.geometry), "video-heron-done-" + kind);

        const fs::path refA = scratch_ / "by-hand" / ("a." + kind), refB = scratch_ / "by-hand" / ("b." + kind);
        ASSERT_EQ(ConvhostByHand({WindowsPath(a), WindowsPath(refA)}), 0);
        ASSERT_EQ(ConvhostByHand({WindowsPath(b), WindowsPath(refB)}), 0);
        EXPECT_TRUE(Bytes(outA) == Bytes(refA)) << outA << " differs from convhost.exe's " << refA;
        EXPECT_TRUE(Bytes(outB) == Bytes(refB)) << outB << " differs from convhost.exe's " << refB;

        Screen().Key(window, "alt+F4");
        EXPECT_EQ(heron_->WaitForExit(10s), 0);
    }
}

TEST_F(HeronOnScreen, StopOnAltTLeavesAPartialFileThatFfprobeReads) {
    // Long and large enough that the job is still running when Alt+T comes:
    // convhost.exe converts a small clip faster than a key reaches the window.
    const fs::path input = Clip("long.mp4", 120, "1280x720");
    const ScreenWindow window = StartHeron({"-o", WindowsPath(scratch_ / "out"), WindowsPath(input)});
    std::this_thread::sleep_for(1s);
    Screen().Key(window, "alt+s");
    const fs::path output = scratch_ / "out" / "long.avi";
    // The first pictures written, then stopped.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(output) && fs::file_size(output) > 200'000; }, 60s));
    Screen().Key(window, "alt+t");
    ASSERT_TRUE(WaitUntil([&] { return JobsEnded({output}); }, 30s)) << "the job did not stop";
    std::this_thread::sleep_for(500ms);
    Keep(Screen().Screenshot().copy(window.geometry), "video-heron-stopped");
    EXPECT_EQ(CountStreams(output.string(), "v"), 1) << "ffprobe cannot read the partial file";
    const double frames = Number(Probe(output.string(), "v:0"), "nb_frames");
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 120 * 15) << "the job was not stopped";
    Screen().Key(window, "alt+F4");
    EXPECT_EQ(heron_->WaitForExit(10s), 0);
}

TEST_F(HeronOnScreen, ThePreviewShowsThePictureOfConvhostStill) {
    const fs::path input = Clip("bars.mp4", 4);
    const ScreenWindow window = StartHeron({WindowsPath(input)});
    // The slider starts at a tenth of the file: 0.4 s of 4.
    const fs::path still = scratch_ / "by-hand" / "still.bmp";
    ASSERT_EQ(ConvhostByHand({"--still", "0.4", WindowsPath(input), WindowsPath(still)}), 0);
    const QImage picture = QImage(QString::fromStdString(still.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(320, 240));

    // The picture is drawn at its own size somewhere in the window: found
    // by its first row, then compared whole (GDI and Qt may widen RGB565's
    // 5 and 6 bits to 8 a little differently).
    const auto close = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 4 &&
               std::abs(qBlue(a) - qBlue(b)) <= 8;
    };
    std::optional<QPoint> found;
    QImage screen;
    WaitUntil([&] {
        screen = Screen().Screenshot().convertToFormat(QImage::Format_RGB32);
        const QRect area = window.geometry.adjusted(0, 0, -picture.width(), -picture.height());
        for (int y = area.top(); y <= area.bottom() && !found; ++y)
            for (int x = area.left(); x <= area.right() && !found; ++x) {
                bool same = true;
                for (int i = 0; i < picture.width() && same; i += 7) same = close(screen.pixel(x + i, y), picture.pixel(i, 0));
                if (same) found = QPoint(x, y);
            }
        return found.has_value();
    }, 20s);
    Keep(screen.copy(window.geometry), "video-heron-preview");
    ASSERT_TRUE(found) << "the --still picture is nowhere on screen";
    int wrong = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) wrong += !close(screen.pixel(*found + QPoint(x, y)), picture.pixel(x, y));
    EXPECT_EQ(wrong, 0) << "pixels of the preview unlike convhost.exe --still's";
    Screen().Key(window, "alt+F4");
    EXPECT_EQ(heron_->WaitForExit(10s), 0);
}

}  // namespace
}  // namespace quellory::testing
