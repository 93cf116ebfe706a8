// A virtual X display with a Wine prefix of its own, for tests that drive
// Windows programs on screen: Xvfb picks a free display, the root is one
// flat colour, no window manager runs, and a persistent Wine server keeps
// each program's start short. The pointer and keys come from xdotool,
// screenshots from ImageMagick's import.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quellory::testing {

using namespace std::chrono_literals;

// Polls the condition every 50 ms until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// "Z:\..." for a Linux path: how a Wine program names a file of ours.
std::string WindowsPath(const std::filesystem::path& path);

// A top-level X window of a Windows program.
struct ScreenWindow {
    unsigned long id = 0;
    QRect geometry;  // on the root window
};

// A Windows program started in the background; killed if still running
// when this ends.
class WineProgram {
public:
    explicit WineProgram(pid_t pid) : pid_(pid) {}
    ~WineProgram();
    WineProgram(const WineProgram&) = delete;
    WineProgram& operator=(const WineProgram&) = delete;

    bool Running();
    // Its exit code once it has ended, within the time given; nullopt if
    // it still runs then (or was killed by a signal).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 10s);

private:
    pid_t pid_;
    std::optional<int> status_;  // the wait status, once reaped
};

class WineScreen {
public:
    // Starts the display and the prefix's server; the prefix is made first
    // when it is not ready. The programs named (a file name such as
    // "navigator.exe") get windows no window manager would need to handle.
    // Windows programs are told the screen has `dpi` dots per inch (the
    // prefix's LogPixels, set on every start).
    WineScreen(std::filesystem::path prefix, QColor root, const std::vector<std::string>& unmanagedPrograms,
               QSize size = {1280, 800}, int dpi = 96);
    ~WineScreen();
    WineScreen(const WineScreen&) = delete;
    WineScreen& operator=(const WineScreen&) = delete;

    QColor Root() const { return root_; }
    QSize Size() const { return size_; }
    int Dpi() const { return dpi_; }
    // A point of the screen no window of a test covers.
    QPoint Corner() const { return {size_.width() - 1, size_.height() - 1}; }

    // Imports registry text (the body of a .reg file, header included).
    void ImportRegistry(const std::string& text) const;

    // Starts a Windows program with the current environment plus these
    // NAME=value settings.
    std::unique_ptr<WineProgram> Start(const std::filesystem::path& exe, const std::vector<std::string>& args = {},
                                       const std::vector<std::string>& environment = {}) const;

    // The mapped top-level windows whose title is exactly this one; those
    // of one program (its file name, "navigator.exe").
    std::vector<ScreenWindow> VisibleWindows(const std::string& title) const;
    std::vector<ScreenWindow> VisibleWindowsOf(const std::string& program) const;
    // The first visible window of that title and size, once one is there.
    std::optional<ScreenWindow> WaitForWindow(const std::string& title, QSize size,
                                              std::chrono::milliseconds timeout = 15s) const;

    QImage Screenshot() const;
    void MoveMouse(QPoint to) const;
    void Click(QPoint at) const;
    // Presses the left button at one point, moves in steps to the other and
    // lets go there.
    void Drag(QPoint from, QPoint to) const;
    // Gives the window the keyboard focus (there is no window manager to do
    // it), then types the key by its X name ("Escape", "Return", "Tab").
    void Key(const ScreenWindow& window, const std::string& key) const;

private:
    std::vector<ScreenWindow> Search(const std::string& what, const std::string& pattern) const;

    std::filesystem::path prefix_;
    QColor root_;
    QSize size_;
    int dpi_;
    pid_t xvfb_ = -1;
};

// Each test program's own run of tools on the screen: fails the test with
// the tool's own words when it does not succeed.
void RunTool(const std::vector<std::string>& argv);

}  // namespace quellory::testing
