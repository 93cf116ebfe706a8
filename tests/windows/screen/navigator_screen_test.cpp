// navigator.exe on a virtual screen under Wine, driven as a user drives it:
// what it shows, measured against the Linux launcher's own rules (its
// region builder, its catalogue, its home page rule), and what its clicks
// and keys start, open and close.
#include "screen_test_environment.h"

#include "DibImage.h"
#include "Main.h"
#include "product_data.h"
#include "shared_test_support.h"

#include <QImage>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

namespace quellory::testing {
namespace {

namespace fs = std::filesystem;
using navigator::kCatalogue;

const std::string kTitle = "Quellory Navigator";
const QSize kMainSize(899, 540);
const QSize kPromptSize(327, 154);

// One horizontal run of a window's shape: row y, columns [start, end).
struct ShapeRun {
    int y, start, end;
    bool operator==(const ShapeRun&) const = default;
    bool operator<(const ShapeRun& other) const { return std::tie(y, start) < std::tie(other.y, other.start); }
};

std::ostream& operator<<(std::ostream& out, const ShapeRun& run) {
    return out << "row " << run.y << ": " << run.start << ".." << run.end;
}

// The shape the Linux launcher gives a window with this skin: the picture
// as it keeps it (24-bit rows, bottom-up, blue green red) through its own
// region builder.
std::vector<ShapeRun> LinuxShape(const QImage& skin) {
    const int width = skin.width(), height = skin.height();
    const int rowBytes = navigator::RowBytes(width, 24);
    navigator::BitmapInfoHeader header{40, width, height, 1, 24, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(rowBytes) * height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = bits.data() + static_cast<std::ptrdiff_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x, out += 3) {
            const QRgb pixel = skin.pixel(x, y);
            out[0] = static_cast<std::uint8_t>(qBlue(pixel));
            out[1] = static_cast<std::uint8_t>(qGreen(pixel));
            out[2] = static_cast<std::uint8_t>(qRed(pixel));
        }
    }
    std::vector<ShapeRun> runs;
    for (const auto& rect : navigator::BuildRegion(&header, bits.data(), rowBytes)) {
        for (int y = rect.Top; y < rect.Bottom; ++y) runs.push_back({y, rect.Left, rect.Right});
    }
    std::sort(runs.begin(), runs.end());
    return runs;
}

// The shape as the screen shows it: the runs of pixels within the window's
// bounds that are not the root's colour.
std::vector<ShapeRun> ShapeOnScreen(const QImage& screen, const QRect& window, QColor root) {
    std::vector<ShapeRun> runs;
    for (int y = 0; y < window.height(); ++y) {
        int x = 0;
        while (x < window.width()) {
            while (x < window.width() && screen.pixelColor(window.topLeft() + QPoint(x, y)) == root) ++x;
            if (x == window.width()) break;
            const int start = x;
            while (x < window.width() && screen.pixelColor(window.topLeft() + QPoint(x, y)) != root) ++x;
            runs.push_back({y, start, x});
        }
    }
    return runs;
}

// How many pixels of the picture's `part` differ from the screen, the
// picture's top-left corner lying at `at` on the screen.
int Differences(const QImage& screen, QPoint at, const QImage& picture, const QRect& part) {
    int differences = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            if (screen.pixel(at + QPoint(x, y)) != picture.pixel(x, y)) ++differences;
        }
    }
    return differences;
}

int CountColour(const QImage& screen, const QRect& area, QColor colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += screen.pixelColor(x, y) == colour;
    }
    return count;
}

const navigator::CatalogueEntry& Product(int id) {
    return *std::find_if(kCatalogue.begin(), kCatalogue.end(), [id](const auto& entry) { return entry.id == id; });
}

// Where a product's entry starts in the window, as the catalogue places it.
QPoint EntryAt(int id) {
    return {navigator::ColumnLeft(Product(id).group), Product(id).top};
}

// The design's colours are stored as 0x00BBGGRR.
QColor DesignColour(unsigned colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QImage LoadPicture(const fs::path& path) {
    return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class NavigatorOnScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        folder_ = MakeProgramFolder("Navigator");
        fs::create_directories(scratch_ / "Product");
        product_ = scratch_ / "Product" / "test_product.exe";
        fs::copy_file(Folders().programs / "test_product.exe", product_);
        // Addresses the launcher opens land in a file, one a line.
        const fs::path browser = scratch_ / "browser";
        std::ofstream(browser) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (scratch_ / "opened").string() << "'\n";
        fs::permissions(browser, fs::perms::owner_all);
        registry_ = "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\SoftWare\\Quellory]\n"
                    "[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]\n\"Browsers\"=\"" +
                    browser.string() + "\"\n";
    }

    void TearDown() override {
        std::ofstream(scratch_ / "Product" / "gate").put('x');  // any product still waiting ends
        launchers_.clear();
        ScreenTest::TearDown();
    }

    // A copy of the built program folder, whose files a test may change.
    fs::path MakeProgramFolder(const std::string& name) const {
        const fs::path folder = scratch_ / name;
        fs::copy(Folders().programFolder, folder, fs::copy_options::recursive);
        fs::remove_all(folder / "plugins");  // the launcher does not load them
        return folder;
    }

    // Registers the product under the maker's key: its "ExePath" points at
    // the file given (existing or not); none given, the key has no value.
    void RegisterProduct(int id, const std::optional<fs::path>& exePath) {
        registry_ += "[HKEY_LOCAL_MACHINE\\SoftWare\\Quellory\\" + std::to_string(id) + "]\n";
        if (!exePath) return;
        std::string path = WindowsPath(*exePath);
        std::string escaped;
        for (char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        registry_ += "\"ExePath\"=\"" + escaped + "\"\n";
    }

    // Starts the launcher of that folder (the registry written first) and
    // waits for its main window.
    ScreenWindow StartLauncher(const fs::path& folder, QSize size = kMainSize) {
        Screen().ImportRegistry(registry_);
        launchers_.push_back(Start(folder));
        const auto window = Screen().WaitForWindow(kTitle, size);
        if (!window) throw std::runtime_error("no launcher window came up: " + ReadFileText(scratch_ / "trace.log"));
        Screen().MoveMouse(Screen().Corner());  // away from every control
        return *window;
    }
    ScreenWindow StartLauncher() { return StartLauncher(folder_); }

    std::unique_ptr<WineProgram> Start(const fs::path& folder) const {
        return Screen().Start(folder / "navigator.exe", {}, {"TRACEKIT_LOG=" + WindowsPath(scratch_ / "trace.log")});
    }

    // The screen once the window has painted what it shows after a change.
    QImage SettledScreenshot() const {
        std::this_thread::sleep_for(300ms);
        return Screen().Screenshot();
    }

    // Windows of the launcher's title and this size on screen (a minimised
    // window stays mapped, as a small bar in the bottom-left corner).
    std::size_t Shown(QSize size) const {
        const auto windows = Screen().VisibleWindows(kTitle);
        return std::count_if(windows.begin(), windows.end(), [&](const auto& w) { return w.geometry.size() == size; });
    }
    bool LauncherVisible() const { return Shown(kMainSize) > 0; }

    std::optional<ScreenWindow> Prompt() const { return Screen().WaitForWindow(kTitle, kPromptSize, 5s); }

    std::vector<std::string> Opened(std::size_t expected) const {
        WaitUntil([&] { return Lines(ReadFileText(scratch_ / "opened")).size() >= expected; }, 10s);
        std::this_thread::sleep_for(200ms);  // nothing more arrives
        return Lines(ReadFileText(scratch_ / "opened"));
    }

    std::string ProductLog() const { return ReadFileText(scratch_ / "Product" / "product.log"); }

    // The launcher of that folder shows its main window: the skin, cut to
    // the shape the Linux launcher builds, inside the screen; its close
    // button ends it with exit code 0.
    void ExpectMainWindowAndClose(const fs::path& folder, const std::string& shotName) {
        const ScreenWindow window = StartLauncher(folder);
        const QImage screen = SettledScreenshot();
        Keep(screen.copy(window.geometry.adjusted(-16, -16, 16, 16)), shotName);
        EXPECT_TRUE(QRect(QPoint(0, 0), Screen().Size()).contains(window.geometry)) << "partly off screen";

        const QImage skin = LoadPicture(folder / "NaviSkin" / "Main.png");
        ASSERT_EQ(skin.size(), kMainSize);
        ExpectShapeOf(skin, screen, window);

        // Inside, where no control lies over it: the skin's own pixels.
        for (QPoint inside : {QPoint(300, 60), QPoint(180, 300), QPoint(20, 20), QPoint(450, 530), QPoint(880, 270)}) {
            EXPECT_EQ(screen.pixelColor(window.geometry.topLeft() + inside), skin.pixelColor(inside))
                << inside.x() << "," << inside.y();
        }

        Screen().Click(window.geometry.topLeft() + QPoint(843 + 13, 6 + 8));  // the close button
        EXPECT_EQ(launchers_.back()->WaitForExit(5s), 0);
    }

    // The window on screen is cut to the shape the Linux region builder
    // gives the skin picture.
    static void ExpectShapeOf(const QImage& skin, const QImage& screen, const ScreenWindow& window) {
        const std::vector<ShapeRun> expected = LinuxShape(skin);
        for (const ShapeRun& run : expected) {
            for (int x = run.start; x < run.end; ++x) {
                ASSERT_NE(skin.pixelColor(x, run.y), Screen().Root()) << "the skin holds the root's colour: pick another";
            }
        }
        const std::vector<ShapeRun> shown = ShapeOnScreen(screen, window.geometry, Screen().Root());
        EXPECT_EQ(shown.size(), expected.size());
        const auto [seen, wanted] = std::mismatch(shown.begin(), shown.end(), expected.begin(), expected.end());
        if (seen != shown.end() || wanted != expected.end()) {
            ADD_FAILURE() << "first difference: on screen " << (seen != shown.end() ? ::testing::PrintToString(*seen) : "nothing")
                          << ", Linux region " << (wanted != expected.end() ? ::testing::PrintToString(*wanted) : "nothing");
        }
    }

    QImage Mark() const { return LoadPicture(folder_ / "NaviSkin" / "Mark.bmp"); }
    // Where the mark of an entry sits, as the Linux launcher lays it: 2
    // pixels left of the entry, 3 down.
    QPoint MarkOf(const ScreenWindow& window, int id) const {
        return window.geometry.topLeft() + EntryAt(id) + QPoint(-Mark().width() - 2, 3);
    }
    // The pixels at the entry's mark unlike Mark.bmp over the skin (its
    // bottom-left colour is transparent).
    int MarkDifferences(const QImage& screen, const ScreenWindow& window, int id) const {
        const QImage skin = LoadPicture(folder_ / "NaviSkin" / "Main.png"), mark = Mark();
        const QRgb transparent = mark.pixel(0, mark.height() - 1);
        const QPoint at = MarkOf(window, id);
        int wrong = 0;
        for (int y = 0; y < mark.height(); ++y) {
            for (int x = 0; x < mark.width(); ++x) {
                const QPoint inWindow = at - window.geometry.topLeft() + QPoint(x, y);
                const QRgb wanted = mark.pixel(x, y) == transparent ? skin.pixel(inWindow) : mark.pixel(x, y);
                wrong += screen.pixel(at + QPoint(x, y)) != wanted;
            }
        }
        return wrong;
    }

    fs::path folder_;
    fs::path product_;
    std::string registry_;
    std::vector<std::unique_ptr<WineProgram>> launchers_;
};

TEST_F(NavigatorOnScreen, TheMainWindowIsTheSkinCutToTheShapeTheLinuxLauncherBuilds) {
    RegisterProduct(113, product_);
    RegisterProduct(136, product_);
    ExpectMainWindowAndClose(folder_, "navigator-main");
}

// The launcher as the setup program installed it, started from the
// installed folder itself, which NAVIGATOR_PROGRAM_FOLDER then names
// (installer/setup_test.sh runs this test in the setup's prefix).
class InstalledNavigatorOnScreen : public NavigatorOnScreen {};

TEST_F(InstalledNavigatorOnScreen, TheInstalledLauncherShowsTheSkinCutToShapeAndCloses) {
    ExpectMainWindowAndClose(Folders().programFolder, "installed-navigator-main");
}

TEST_F(NavigatorOnScreen, ProductsWithAnExistingExePathCarryTheMarkAndNoOthers) {
    RegisterProduct(113, product_);                               // installed
    RegisterProduct(136, product_);                               // installed
    RegisterProduct(124, scratch_ / "Product" / "missing.exe");   // a path to nothing
    RegisterProduct(123, std::nullopt);                           // a key without ExePath
    const ScreenWindow window = StartLauncher();
    const QImage screen = SettledScreenshot();

    for (int id : {113, 136})
        EXPECT_EQ(MarkDifferences(screen, window, id), 0) << "product " << id << ": pixels of the mark not as Mark.bmp over the skin";
    const QImage skin = LoadPicture(folder_ / "NaviSkin" / "Main.png");
    for (int id : {124, 123, 114, 130}) {
        const QPoint inWindow = MarkOf(window, id) - window.geometry.topLeft();
        EXPECT_EQ(Differences(screen, MarkOf(window, id) - inWindow, skin, QRect(inWindow, Mark().size())), 0)
            << "product " << id << " is marked";
    }
}

// Video Heron, installed as product 123 with its program in the built
// program folder: marked, started by a click while the launcher steps
// aside, and once it is closed the launcher is back as it was, with no
// control framed (no key was pressed).
TEST_F(NavigatorOnScreen, VideoHeronIsMarkedStartsAndGivesTheLauncherBackUnframed) {
    const fs::path heron = Folders().programFolder / "VideoHeron.exe";
    if (!fs::exists(heron)) GTEST_SKIP() << "no VideoHeron.exe in " << Folders().programFolder;
    RegisterProduct(123, heron);
    const ScreenWindow window = StartLauncher();
    const QImage before = SettledScreenshot();
    EXPECT_EQ(MarkDifferences(before, window, 123), 0) << "Video Heron is not marked";

    Screen().Click(window.geometry.topLeft() + EntryAt(123) + QPoint(3, 3));
    std::vector<ScreenWindow> heronWindows;
    ASSERT_TRUE(WaitUntil([&] { return !(heronWindows = Screen().VisibleWindows("Video Heron")).empty(); }, 20s))
        << "Video Heron did not start";
    EXPECT_TRUE(WaitUntil([&] { return !LauncherVisible(); }, 5s)) << "the launcher stays on screen";
    Keep(Screen().Screenshot(), "navigator-started-video-heron");
    // The pointer leaves while the launcher is away: the entry clicked is
    // no longer under it when it comes back.
    Screen().MoveMouse(Screen().Corner());
    Screen().Key(heronWindows.front(), "alt+F4");
    ASSERT_TRUE(WaitUntil([&] { return LauncherVisible(); }, 10s)) << "the launcher did not come back";
    const QImage after = SettledScreenshot();
    Keep(after.copy(window.geometry), "navigator-after-video-heron");
    EXPECT_EQ(Differences(after, window.geometry.topLeft(), before.copy(window.geometry), QRect({0, 0}, window.geometry.size())), 0)
        << "the launcher came back unlike it was (a focus frame, or the entry still lit?)";
}

TEST_F(NavigatorOnScreen, AnEntryTurnsAmberUnderThePointerAndBackAfter) {
    const ScreenWindow window = StartLauncher();
    const QColor amber = DesignColour(navigator::kHoverColor);
    const QRect entry(window.geometry.topLeft() + EntryAt(124), QSize(40, 13));
    EXPECT_EQ(CountColour(SettledScreenshot(), entry, amber), 0);

    Screen().MoveMouse(entry.topLeft() + QPoint(4, 6));
    QImage screen;
    // Most of the entry's background: the caption's glyphs cover the rest.
    EXPECT_TRUE(WaitUntil([&] { return CountColour(screen = Screen().Screenshot(), entry, amber) > entry.width() * entry.height() / 3; }, 5s))
        << CountColour(screen, entry, amber) << " amber pixels";
    Keep(screen.copy(entry.adjusted(-20, -10, 60, 10)), "navigator-hover");

    Screen().MoveMouse(Screen().Corner());
    EXPECT_TRUE(WaitUntil([&] { return CountColour(Screen().Screenshot(), entry, amber) == 0; }, 5s));
}

TEST_F(NavigatorOnScreen, AnInstalledProductRunsWhileTheLauncherWaitsMinimisedAndDeaf) {
    RegisterProduct(113, product_);
    const ScreenWindow window = StartLauncher();
    const QPoint entry = window.geometry.topLeft() + EntryAt(113) + QPoint(3, 3);
    const QImage skin = LoadPicture(folder_ / "NaviSkin" / "Main.png");

    Screen().Click(entry);
    ASSERT_TRUE(WaitUntil([&] { return ProductLog() == "start\n"; })) << ProductLog();
    EXPECT_TRUE(WaitUntil([&] { return !LauncherVisible(); }, 5s)) << "the launcher stays on screen";

    // Brought back by hand while the product runs: painted, and a click on
    // the entry starts nothing.
    // Renamed into place, so the product never reads it half written.
    std::ofstream(scratch_ / "Product" / "restore.part") << kTitle;
    fs::rename(scratch_ / "Product" / "restore.part", scratch_ / "Product" / "restore");
    ASSERT_TRUE(WaitUntil([&] { return LauncherVisible(); }, 5s));
    const QImage screen = SettledScreenshot();
    Keep(screen.copy(window.geometry), "navigator-while-a-product-runs");
    for (QPoint inside : {QPoint(300, 60), QPoint(180, 300), QPoint(450, 530)}) {
        EXPECT_EQ(screen.pixelColor(window.geometry.topLeft() + inside), skin.pixelColor(inside))
            << inside.x() << "," << inside.y();
    }
    Screen().Click(entry);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(ProductLog(), "start\n") << "a click while the product runs started it again";
    fs::remove(scratch_ / "Product" / "restore");

    std::ofstream(scratch_ / "Product" / "gate").put('x');
    ASSERT_TRUE(WaitUntil([&] { return ProductLog() == "start\nend\n"; })) << ProductLog();
    EXPECT_TRUE(LauncherVisible());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ProductLog(), "start\nend\n") << "the click made while it ran was kept and acted on";

    // Minimised while it runs, back on screen when it ends.
    fs::remove(scratch_ / "Product" / "gate");
    Screen().Click(entry);
    ASSERT_TRUE(WaitUntil([&] { return ProductLog() == "start\nend\nstart\n"; })) << ProductLog();
    EXPECT_TRUE(WaitUntil([&] { return !LauncherVisible(); }, 5s));
    std::ofstream(scratch_ / "Product" / "gate").put('x');
    EXPECT_TRUE(WaitUntil([&] { return LauncherVisible(); })) << "the launcher did not come back";
    EXPECT_EQ(ProductLog(), "start\nend\nstart\nend\n");
}

TEST_F(NavigatorOnScreen, AProductNotInstalledOpensThePromptWhoseButtonsOpenItsAddresses) {
    std::ofstream(folder_ / "DownLoad.ini") << "[113]\r\nDownload=https://downloads.example/kestrel/\r\n"
                                            << "Product=http://info.example/kestrel/\r\n";
    const ScreenWindow window = StartLauncher();
    const QPoint entry = window.geometry.topLeft() + EntryAt(113) + QPoint(3, 3);

    const QImage before = SettledScreenshot();
    Screen().Click(entry);
    auto prompt = Prompt();
    ASSERT_TRUE(prompt) << "no prompt";
    EXPECT_LE((prompt->geometry.center() - window.geometry.center()).manhattanLength(), 1)
        << "the prompt is not centred on the launcher";
    const QImage screen = SettledScreenshot();
    Keep(screen.copy(prompt->geometry.adjusted(-16, -16, 16, 16)), "navigator-prompt");
    const QImage skin = LoadPicture(folder_ / "NaviSkin" / "Download.png");
    ASSERT_EQ(skin.size(), kPromptSize);
    EXPECT_EQ(screen.pixelColor(prompt->geometry.topLeft() + QPoint(160, 100)), skin.pixelColor(160, 100));
    // Cut to the Linux shape: outside it, the launcher shows through.
    QRegion shape;
    for (const ShapeRun& run : LinuxShape(skin)) shape += QRect(run.start, run.y, run.end - run.start, 1);
    int outside = 0, covered = 0;
    for (int y = 0; y < kPromptSize.height(); ++y) {
        for (int x = 0; x < kPromptSize.width(); ++x) {
            if (shape.contains(QPoint(x, y))) continue;
            const QPoint at = prompt->geometry.topLeft() + QPoint(x, y);
            ++outside;
            covered += screen.pixel(at) != before.pixel(at);
        }
    }
    EXPECT_GT(outside, 0) << "the prompt's skin cuts nothing away";
    EXPECT_EQ(covered, 0) << "of " << outside << " pixels outside the prompt's shape, these hide the launcher";

    // Modal: the launcher takes no click while the prompt is up.
    Screen().Click(window.geometry.topLeft() + EntryAt(123) + QPoint(3, 3));
    Screen().Click(prompt->geometry.topLeft() + QPoint(79 + 38, 115 + 14));   // Download
    Screen().Click(prompt->geometry.topLeft() + QPoint(170 + 38, 115 + 14));  // Learn More
    EXPECT_EQ(Opened(2), (std::vector<std::string>{"https://downloads.example/kestrel/", "http://info.example/kestrel/"}));
    EXPECT_EQ(Shown(kPromptSize), 1u) << "a second prompt opened behind the first";

    Screen().Key(*prompt, "Escape");
    EXPECT_TRUE(WaitUntil([&] { return Shown(kPromptSize) == 0; }, 5s)) << "Escape left it open";

    Screen().Click(entry);
    prompt = Prompt();
    ASSERT_TRUE(prompt) << "no prompt the second time";
    Screen().Click(prompt->geometry.topLeft() + QPoint(273 + 13, 6 + 8));  // its close button
    EXPECT_TRUE(WaitUntil([&] { return Shown(kPromptSize) == 0; }, 5s)) << "the close button left it open";
    EXPECT_TRUE(LauncherVisible());
}

TEST_F(NavigatorOnScreen, TheKeyboardReachesTheEntriesAndThePromptsButtons) {
    std::ofstream(folder_ / "DownLoad.ini") << "[113]\r\nDownload=https://downloads.example/kestrel/\r\n";
    const ScreenWindow window = StartLauncher();
    // Tab to the DVD header, then to the first entry, which is not installed.
    Screen().Key(window, "Tab");
    Screen().Key(window, "Tab");
    Screen().Key(window, "Return");
    const auto prompt = Prompt();
    ASSERT_TRUE(prompt) << "Return on the first entry opened no prompt";
    Screen().Key(*prompt, "Tab");
    Screen().Key(*prompt, "Return");
    EXPECT_EQ(Opened(1), std::vector<std::string>{"https://downloads.example/kestrel/"});
    Screen().Key(*prompt, "Escape");
    EXPECT_TRUE(WaitUntil([&] { return Shown(kPromptSize) == 0; }, 5s)) << "Escape left it open";

    Screen().Key(window, "ctrl+q");
    EXPECT_EQ(launchers_.back()->WaitForExit(5s), 0) << "Ctrl+Q left the launcher running";
}

TEST_F(NavigatorOnScreen, ADragOnTheBareBackgroundMovesTheWindow) {
    const ScreenWindow window = StartLauncher();
    const QPoint start = window.geometry.topLeft() + QPoint(300, 60);
    Screen().Drag(start, start + QPoint(50, 40));
    std::optional<ScreenWindow> moved;
    EXPECT_TRUE(WaitUntil([&] {
        moved = Screen().WaitForWindow(kTitle, kMainSize, 1s);
        return moved && moved->geometry.topLeft() == window.geometry.topLeft() + QPoint(50, 40);
    }, 5s)) << "at " << (moved ? std::to_string(moved->geometry.x()) + "," + std::to_string(moved->geometry.y()) : "nowhere");
}

TEST_F(NavigatorOnScreen, AnAddressThatIsNotOnTheWebIsNeverOpened) {
    std::ofstream(folder_ / "DownLoad.ini") << "[113]\r\nDownload=file:///etc/passwd\r\n"
                                            << "Product=C:\\windows\\system32\\winver.exe\r\n";
    const ScreenWindow window = StartLauncher();
    Screen().Click(window.geometry.topLeft() + EntryAt(113) + QPoint(3, 3));
    const auto prompt = Prompt();
    ASSERT_TRUE(prompt) << "no prompt";
    Screen().Click(prompt->geometry.topLeft() + QPoint(79 + 38, 115 + 14));
    Screen().Click(prompt->geometry.topLeft() + QPoint(170 + 38, 115 + 14));
    // The home page instead, as the Linux launcher does.
    const std::string home(navigator::HomePageUrl);
    EXPECT_EQ(Opened(2), (std::vector<std::string>{home, home}));
    EXPECT_TRUE(Screen().VisibleWindows("Winver").empty());
}

TEST_F(NavigatorOnScreen, ASecondStartExitsAndBringsTheFirstForward) {
    const ScreenWindow window = StartLauncher();
    const QImage skin = LoadPicture(folder_ / "NaviSkin" / "Main.png");
    const QPoint middle = window.geometry.topLeft() + QPoint(300, 60);
    const auto launcherShown = [&] { return Screen().Screenshot().pixelColor(middle) == skin.pixelColor(300, 60); };

    // Covered by another window.
    auto cover = Screen().Start(Folders().programs / "shaped_window_probe.exe",
                                {WindowsPath(scratch_ / "notes"), "0", "0", std::to_string(Screen().Size().width()),
                                 std::to_string(Screen().Size().height())});
    ASSERT_TRUE(Screen().WaitForWindow("Shaped Window Probe", Screen().Size()));
    ASSERT_TRUE(WaitUntil([&] { return !launcherShown(); }, 5s));
    auto second = Start(folder_);
    EXPECT_EQ(second->WaitForExit(15s), 0);
    EXPECT_TRUE(WaitUntil(launcherShown, 5s)) << "still covered";

    // Minimised by its own button.
    Screen().Click(window.geometry.topLeft() + QPoint(811 + 13, 6 + 8));
    ASSERT_TRUE(WaitUntil([&] { return !LauncherVisible(); }, 5s)) << "the minimise button left it on screen";
    auto third = Start(folder_);
    EXPECT_EQ(third->WaitForExit(15s), 0);
    EXPECT_TRUE(WaitUntil(launcherShown, 5s)) << "still minimised";
    EXPECT_EQ(Shown(kMainSize), 1u);
}

TEST_F(NavigatorOnScreen, TheNameOnlyOneCopyRunsUnderIsSysDatsFullName) {
    std::ofstream(folder_ / "Sys.dat") << "[System]\r\nFullName=Launcher Alpha\r\n";
    StartLauncher();
    const fs::path other = MakeProgramFolder("Other");
    std::ofstream(other / "Sys.dat") << "[System]\r\nFullName=Launcher Beta\r\n";
    const fs::path same = MakeProgramFolder("Same");
    std::ofstream(same / "Sys.dat") << "[System]\r\nFullName=Launcher Alpha\r\n";

    // Another name: a second launcher runs beside the first.
    launchers_.push_back(Start(other));
    EXPECT_TRUE(WaitUntil([&] { return Shown(kMainSize) == 2; }, 15s));
    EXPECT_TRUE(launchers_.back()->Running());
    // The first's name, from another folder: it ends at once.
    auto copy = Start(same);
    EXPECT_EQ(copy->WaitForExit(15s), 0);
    EXPECT_EQ(Shown(kMainSize), 2u);
}

TEST_F(NavigatorOnScreen, AProductThatCannotStartShowsTheErrorBoxAndTheLauncherGoesOn) {
    const fs::path broken = scratch_ / "Product" / "broken.exe";
    std::ofstream(broken) << "not a program\n";
    RegisterProduct(113, broken);
    const ScreenWindow window = StartLauncher();

    Screen().Click(window.geometry.topLeft() + EntryAt(113) + QPoint(3, 3));
    std::vector<ScreenWindow> boxes;
    ASSERT_TRUE(WaitUntil([&] {
        boxes.clear();
        for (const ScreenWindow& shown : Screen().VisibleWindowsOf("navigator.exe")) {
            if (shown.id != window.id) boxes.push_back(shown);
        }
        return !boxes.empty();
    })) << "no error box";
    ASSERT_EQ(boxes.size(), 1u);
    const QImage screen = SettledScreenshot();
    Keep(screen.copy(boxes[0].geometry.adjusted(-16, -16, 16, 16)), "navigator-error-box");
    Screen().Key(boxes[0], "Return");
    EXPECT_TRUE(WaitUntil([&] { return Screen().VisibleWindowsOf("navigator.exe").size() == 1; }, 5s));

    // Still the launcher: on screen, and a click on a product not installed
    // opens its prompt.
    EXPECT_TRUE(LauncherVisible());
    Screen().Click(window.geometry.topLeft() + EntryAt(123) + QPoint(3, 3));
    EXPECT_TRUE(Prompt()) << "the launcher stopped answering";
}

// The Win32 body's own tests that need windows (navigator/*_win32_test.cpp
// built as navigator_window_win32_tests), run on this display.
TEST_F(NavigatorOnScreen, TheWindowTestsOfTheWin32BodyPass) {
    const char* program = std::getenv("NAVIGATOR_WINDOW_TESTS");
    if (program == nullptr || program[0] == '\0') GTEST_SKIP() << "NAVIGATOR_WINDOW_TESTS is not set";
    const fs::path report = scratch_ / "report.xml";
    auto run = Screen().Start(program, {"--gtest_output=xml:" + WindowsPath(report)},
                              {"NAVIGATOR_PROGRAM_FOLDER=" + WindowsPath(folder_) + "\\"});
    EXPECT_EQ(run->WaitForExit(60s), 0) << ReadFileText(report);
}

// The launcher on a screen of 192 dots per inch (200 %), which Wine tells
// every program and never scales for it: run with WINE_SCREEN_DPI=192, a
// CTest entry of its own; skipped on a screen of the design density.
class NavigatorOnHighDensityScreen : public NavigatorOnScreen {
protected:
    void SetUp() override {
        if (Screen().Dpi() < 144) GTEST_SKIP() << "needs a screen of 144 dots per inch or more";
        NavigatorOnScreen::SetUp();
    }

    // Where the controls of the main window lie, in design pixels: the
    // catalogue's rows with their marks, the links of the title band and
    // of the bottom bar, the window buttons.
    static QRegion ControlBoxes() {
        QRegion boxes;
        for (const auto& product : kCatalogue) boxes += QRect(EntryAt(product.id) - QPoint(12, 0), QSize(182, 13));
        boxes += QRect(426, 80, 442, 24);
        boxes += QRect(639, 489, 224, 25);
        boxes += QRect(811, 6, 59, 16);
        return boxes;
    }
};

TEST_F(NavigatorOnHighDensityScreen, ShowsTheDoubleSizeSkinCutToItsShapeAndTakesClicksAtTwiceTheDesignSize) {
    RegisterProduct(113, product_);
    const ScreenWindow window = StartLauncher(folder_, kMainSize * 2);
    const QImage screen = SettledScreenshot();
    Keep(screen.copy(window.geometry.adjusted(-16, -16, 16, 16)), "navigator-main-192dpi");

    const QImage skin = LoadPicture(folder_ / "NaviSkin" / "Main@2x.png");
    ASSERT_EQ(skin.size(), kMainSize * 2);
    ExpectShapeOf(skin, screen, window);
    // Every pixel of the shape that no control covers is the double-size
    // picture's own, not the design size's grown.
    const QRegion controls = ControlBoxes();
    int compared = 0, differing = 0;
    for (const ShapeRun& run : LinuxShape(skin)) {
        for (int x = run.start; x < run.end; ++x) {
            if (controls.contains(QPoint(x / 2, run.y / 2))) continue;
            ++compared;
            differing += screen.pixel(window.geometry.topLeft() + QPoint(x, run.y)) != skin.pixel(x, run.y);
        }
    }
    EXPECT_GT(compared, skin.width() * skin.height() / 2);
    EXPECT_EQ(differing, 0) << "of " << compared << " pixels of the skin";

    // The installed product's entry, clicked at twice its design position,
    // starts it.
    Screen().Click(window.geometry.topLeft() + (EntryAt(113) + QPoint(3, 3)) * 2);
    ASSERT_TRUE(WaitUntil([&] { return ProductLog() == "start\n"; })) << ProductLog();
    std::ofstream(scratch_ / "Product" / "gate").put('x');
    ASSERT_TRUE(WaitUntil([&] { return ProductLog() == "start\nend\n"; })) << ProductLog();
    ASSERT_TRUE(WaitUntil([&] { return Shown(kMainSize * 2) == 1; })) << "the launcher did not come back";

    // One that is not installed opens the prompt at twice its size, whose
    // close button closes it.
    Screen().Click(window.geometry.topLeft() + (EntryAt(124) + QPoint(3, 3)) * 2);
    const auto prompt = Screen().WaitForWindow(kTitle, kPromptSize * 2, 5s);
    ASSERT_TRUE(prompt) << "no prompt at twice its size";
    const QImage promptSkin = LoadPicture(folder_ / "NaviSkin" / "Download@2x.png");
    const QPoint inside(320, 200);
    EXPECT_EQ(SettledScreenshot().pixel(prompt->geometry.topLeft() + inside), promptSkin.pixel(inside));
    Screen().Click(prompt->geometry.topLeft() + QPoint(273 + 13, 6 + 8) * 2);
    EXPECT_TRUE(WaitUntil([&] { return Shown(kPromptSize * 2) == 0; }, 5s)) << "the close button left it open";
}

TEST_F(NavigatorOnHighDensityScreen, ASkinWithoutDoubleSizePicturesShowsTheDesignSizeWithEveryPixelDoubled) {
    for (const auto& file : fs::recursive_directory_iterator(folder_ / "NaviSkin")) {
        if (file.path().filename().string().find("@2x") != std::string::npos) fs::remove(file.path());
    }
    const ScreenWindow window = StartLauncher(folder_, kMainSize * 2);
    const QImage screen = SettledScreenshot();
    const QImage skin = LoadPicture(folder_ / "NaviSkin" / "Main.png");
    std::vector<ShapeRun> doubled;
    for (const ShapeRun& run : LinuxShape(skin)) {
        doubled.push_back({2 * run.y, 2 * run.start, 2 * run.end});
        doubled.push_back({2 * run.y + 1, 2 * run.start, 2 * run.end});
    }
    EXPECT_EQ(ShapeOnScreen(screen, window.geometry, Screen().Root()), doubled);
    for (QPoint inside : {QPoint(300, 60), QPoint(180, 300), QPoint(450, 530)}) {
        for (QPoint corner : {QPoint(0, 0), QPoint(1, 1)}) {
            EXPECT_EQ(screen.pixelColor(window.geometry.topLeft() + inside * 2 + corner), skin.pixelColor(inside))
                << inside.x() << "," << inside.y();
        }
    }
}

}  // namespace
}  // namespace quellory::testing
