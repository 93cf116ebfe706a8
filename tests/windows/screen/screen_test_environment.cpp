#include "screen_test_environment.h"

#include <QDir>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace quellory::testing {
namespace {

namespace fs = std::filesystem;

// Green that no skin picture of ours holds, so a pixel of this colour
// inside a window's bounds can only be the root showing through.
const QColor kRootColour(0x3C, 0x8D, 0x5A);

std::unique_ptr<WineScreen> screen;

fs::path Required(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0') throw std::runtime_error(std::string(variable) + " is not set");
    return value;
}

ScreenTestFolders& MutableFolders() {
    static ScreenTestFolders folders;
    return folders;
}

}  // namespace

const ScreenTestFolders& Folders() {
    return MutableFolders();
}

WineScreen& Screen() {
    return *screen;
}

void ScreenTest::SetUp() {
    char pattern[] = "/tmp/wine-screen-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    scratch_ = pattern;
}

void ScreenTest::TearDown() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    if (HasFailure()) {
        Keep(Screen().Screenshot(), "failed-" + name);
        std::cout << "The screen at the end of " << name << ": " << (Folders().artifacts / ("failed-" + name + ".png"))
                  << "\nIts files: " << scratch_ << std::endl;
        return;
    }
    fs::remove_all(scratch_);
}

void ScreenTest::Keep(const QImage& picture, const std::string& name) const {
    QDir().mkpath(QString::fromStdString(Folders().artifacts.string()));
    picture.save(QString::fromStdString((Folders().artifacts / (name + ".png")).string()));
}

namespace {

int RunScreenTests(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    try {
        MutableFolders() = {Required("WINE_SCREEN_PREFIX"), Required("WINE_SCREEN_PROGRAMS"),
                            Required("NAVIGATOR_PROGRAM_FOLDER"), Required("WINE_SCREEN_ARTIFACTS")};
        // A screen of another density where the run asks for one
        // (WINE_SCREEN_DPI), large enough for windows at twice their size.
        const char* dpi = std::getenv("WINE_SCREEN_DPI");
        const int dotsPerInch = dpi != nullptr && dpi[0] != '\0' ? std::atoi(dpi) : 96;
        const QSize size = dotsPerInch >= 144 ? QSize(1920, 1200) : QSize(1280, 800);
        screen = std::make_unique<WineScreen>(
            MutableFolders().prefix, kRootColour,
            std::vector<std::string>{"navigator.exe", "navigator_window_win32_tests.exe", "shaped_window_probe.exe",
                                     "test_product.exe", "VideoHeron.exe"},
            size,
            dotsPerInch);
    } catch (const std::exception& error) {
        std::cerr << "wine_screen_tests: " << error.what() << std::endl;
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    screen.reset();
    return result;
}

}  // namespace
}  // namespace quellory::testing

int main(int argc, char** argv) {
    return quellory::testing::RunScreenTests(argc, argv);
}
