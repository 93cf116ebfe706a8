#include "wine_screen.h"

#include "shared_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quellory::testing {
namespace {

namespace fs = std::filesystem;

// Starts argv with standard input from /dev/null and both outputs into the
// file: no pipe for a program's long-lived children (Wine's server, its
// desktop process) to hold open.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& output,
            const std::vector<std::string>& extraEnvironment = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The settings given replace those of the same name: a program reads
    // the first it finds.
    std::vector<std::string> settings = extraEnvironment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string setting = *entry;
        const std::string name = setting.substr(0, setting.find('=') + 1);
        const bool replaced = std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                                          [&](const std::string& given) { return given.starts_with(name); });
        if (!replaced) settings.push_back(setting);
    }
    std::vector<char*> env;
    for (std::string& setting : settings) env.push_back(setting.data());
    env.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
    return pid;
}

int WaitStatus(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Runs argv to its end; its exit code (-1 for a signal) and its output.
std::pair<int, std::string> Run(const std::vector<std::string>& argv) {
    char name[] = "/tmp/wine-screen-output-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    const int status = WaitStatus(Spawn(argv, name));
    std::string output = ReadFileText(name);
    fs::remove(name);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& arg : argv) text += (text.empty() ? "" : " ") + arg;
    return text;
}

// Reads the display number Xvfb writes to its -displayfd once it listens.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    char c = 0;
    while (true) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    return number;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string WindowsPath(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).lexically_normal().string();
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return text;
}

void RunTool(const std::vector<std::string>& argv) {
    const auto [code, output] = Run(argv);
    if (code != 0) ADD_FAILURE() << Joined(argv) << " failed (" << code << "): " << output;
}

WineProgram::~WineProgram() {
    if (Running()) {
        kill(pid_, SIGKILL);
        status_ = WaitStatus(pid_);
    }
}

bool WineProgram::Running() {
    if (status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return !status_;
}

std::optional<int> WineProgram::WaitForExit(std::chrono::milliseconds timeout) {
    if (!WaitUntil([this] { return !Running(); }, timeout)) return std::nullopt;
    if (!WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
}

WineScreen::WineScreen(fs::path prefix, QColor root, const std::vector<std::string>& unmanagedPrograms, QSize size,
                       int dpi)
    : prefix_(std::move(prefix)), root_(root), size_(size), dpi_(dpi) {
    // The display: Xvfb picks a free number and writes it to the pipe.
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);  // only the writing end is Xvfb's
    fs::create_directories(prefix_.parent_path());
    const fs::path xvfbLog = prefix_.string() + "-xvfb.log";
    xvfb_ = fork();
    if (xvfb_ < 0) throw std::runtime_error("fork failed");
    if (xvfb_ == 0) {
        // The display ends with this program, however it ends (a crash, a
        // test time-out), rather than outliving it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int log = open(xvfbLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        const std::string fd = std::to_string(ready[1]);
        const std::string screen = std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24";
        const std::string dpiText = std::to_string(dpi);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", dpiText.c_str(),
               "-noreset", "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    const std::string number = ReadDisplayNumber(ready[0]);
    close(ready[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start: " + ReadFileText(xvfbLog));
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    RunTool({"xsetroot", "-solid", root_.name().toStdString()});

    setenv("WINEPREFIX", prefix_.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    // No crash dialog, no runtime install prompts.
    setenv("WINEDLLOVERRIDES", "winedbg.exe=d;mscoree=;mshtml=", 1);
    // A server left by an earlier run would still serve its old display.
    Run({"wineserver", "-k"});
    // The stamp is written last, so a creation cut short starts again.
    const fs::path stamp = prefix_ / ".quellory-ready";
    if (!fs::exists(stamp)) {
        fs::remove_all(prefix_);
        const auto [code, output] = Run({"wineboot", "-i"});
        Run({"wineserver", "-w"});
        if (code != 0) throw std::runtime_error("wineboot -i failed for " + prefix_.string() + ": " + output);
        std::ofstream{stamp};
    }
    WaitStatus(Spawn({"wineserver", "-p10"}, "/dev/null"));

    // Set on every start, so a run at another DPI leaves nothing behind.
    char logPixels[16];
    std::snprintf(logPixels, sizeof(logPixels), "%08x", static_cast<unsigned>(dpi));
    std::string registry = "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"LogPixels\"=dword:" +
                           std::string(logPixels) + "\n";
    for (const std::string& program : unmanagedPrograms) {
        registry += "[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\" + program + "\\X11 Driver]\n\"Managed\"=\"N\"\n";
    }
    ImportRegistry(registry);
}

WineScreen::~WineScreen() {
    Run({"wineserver", "-k"});
    if (xvfb_ > 0) {
        kill(xvfb_, SIGTERM);
        WaitStatus(xvfb_);
    }
}

void WineScreen::ImportRegistry(const std::string& text) const {
    const fs::path file = prefix_.string() + "-import.reg";
    std::ofstream(file, std::ios::binary) << text;
    RunTool({"wine", "regedit", "/S", WindowsPath(file)});
}

std::unique_ptr<WineProgram> WineScreen::Start(const fs::path& exe, const std::vector<std::string>& args,
                                               const std::vector<std::string>& environment) const {
    std::vector<std::string> argv{"wine", exe.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<WineProgram>(Spawn(argv, "/dev/null", environment));
}

std::vector<ScreenWindow> WineScreen::VisibleWindows(const std::string& title) const {
    // xdotool matches a regular expression; the titles we look for are plain.
    return Search("--name", "^" + title + "$");
}

std::vector<ScreenWindow> WineScreen::VisibleWindowsOf(const std::string& program) const {
    // Wine names each window's class after its program's file.
    return Search("--class", "^" + program + "$");
}

std::vector<ScreenWindow> WineScreen::Search(const std::string& what, const std::string& pattern) const {
    std::vector<ScreenWindow> windows;
    const auto [code, ids] = Run({"xdotool", "search", "--onlyvisible", what, pattern});
    if (code != 0) return windows;
    std::istringstream lines(ids);
    for (unsigned long id = 0; lines >> id;) {
        const auto [ok, shell] = Run({"xdotool", "getwindowgeometry", "--shell", std::to_string(id)});
        if (ok != 0) continue;
        std::map<std::string, int> values;
        std::istringstream pairs(shell);
        for (std::string line; std::getline(pairs, line);) {
            const auto equals = line.find('=');
            if (equals != std::string::npos) values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        }
        windows.push_back({id, QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"])});
    }
    return windows;
}

std::optional<ScreenWindow> WineScreen::WaitForWindow(const std::string& title, QSize size,
                                                      std::chrono::milliseconds timeout) const {
    std::optional<ScreenWindow> found;
    WaitUntil(
        [&] {
            for (const ScreenWindow& window : VisibleWindows(title)) {
                if (window.geometry.size() == size) found = window;
            }
            return found.has_value();
        },
        timeout);
    return found;
}

QImage WineScreen::Screenshot() const {
    char name[] = "/tmp/wine-screen-XXXXXX.png";
    const int fd = mkstemps(name, 4);
    if (fd < 0) throw std::runtime_error("mkstemps failed");
    close(fd);
    // import, not xwd: Wine's windows carry their own colormap, which xwd
    // ignores, showing the cut-outs black.
    RunTool({"import", "-window", "root", name});
    QImage screen(QString::fromLocal8Bit(name));
    fs::remove(name);
    return screen.convertToFormat(QImage::Format_RGB32);
}

void WineScreen::MoveMouse(QPoint to) const {
    RunTool({"xdotool", "mousemove", std::to_string(to.x()), std::to_string(to.y())});
}

void WineScreen::Click(QPoint at) const {
    RunTool({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

void WineScreen::Drag(QPoint from, QPoint to) const {
    RunTool({"xdotool", "mousemove", std::to_string(from.x()), std::to_string(from.y()), "mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
        std::this_thread::sleep_for(50ms);  // separate motion events, as a hand makes
        MoveMouse(from + (to - from) * step / 4);
    }
    std::this_thread::sleep_for(50ms);
    RunTool({"xdotool", "mouseup", "1"});
}

void WineScreen::Key(const ScreenWindow& window, const std::string& key) const {
    RunTool({"timeout", "5", "xdotool", "windowfocus", "--sync", std::to_string(window.id)});
    std::this_thread::sleep_for(100ms);  // for Wine to take in the focus before the key
    RunTool({"xdotool", "key", key});
}

}  // namespace quellory::testing
