// The single-instance rule across real launcher processes, each started
// from a program folder of its own.
#include "platform/named_lock.h"
#include "platform/raise_request.h"
#include "shared_test_support.h"
#include "startup.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quellory::navigator {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The environment of this process without the variables named.
std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> names) {
    std::vector<std::string> kept;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view entry = *variable;
        const std::string_view name = entry.substr(0, entry.find('='));
        if (std::find(names.begin(), names.end(), name) == names.end()) kept.emplace_back(entry);
    }
    return kept;
}

class Launcher {
public:
    // Starts `program` with `arguments`, in `environment` (default: this
    // process's), its standard output and error going to `output`.
    explicit Launcher(const fs::path& program, std::vector<std::string> arguments = {},
                      std::optional<std::vector<std::string>> environment = std::nullopt,
                      const fs::path& output = {}) {
        arguments.insert(arguments.begin(), program.string());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        if (environment) {
            for (std::string& variable : *environment) envp.push_back(variable.data());
            envp.push_back(nullptr);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!output.empty()) {
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environment ? envp.data() : environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Launcher() { Stop(); }

    // The exit code once the process has ended within `limit`, else nullopt.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ended_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
        return code_;
    }

    // True once the process holds the lock file open.
    bool WaitUntilHolding(const fs::path& lockFile, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline && !WaitForExit(0ms)) {
            std::error_code error;
            for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
                if (fs::read_symlink(fd.path(), error) == lockFile) return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    void Stop() {
        if (ended_ || pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ended_ = true;
    }

private:
    pid_t pid_ = 0;
    bool ended_ = false;
    int code_ = -1;
};

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        const fs::path runtime = fs::path(root_.path().toStdString()) / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const fs::path registry = fs::path(root_.path().toStdString()) / "registry";
        fs::create_directory(registry);
        ::setenv("QUELLORY_REGISTRY_DIR", registry.c_str(), 1);
    }

    // A program folder with a copy of the launcher, its skin and, when
    // `fullName` is given, a Sys.dat naming it.
    fs::path Install(const std::string& folder, const std::optional<std::string>& fullName) {
        const fs::path dir = fs::path(root_.path().toStdString()) / folder;
        fs::create_directories(dir);
        fs::copy_file(NAVIGATOR_BINARY, dir / "navigator");
        fs::create_directory_symlink(NAVIGATOR_SKIN_DIR, dir / "NaviSkin");
        if (fullName) std::ofstream(dir / "Sys.dat") << "[System]\nFullName=" << *fullName << "\n";
        return dir / "navigator";
    }

    static constexpr auto kStartLimit = 60s;
    QTemporaryDir root_;
};

TEST_F(SingleInstance, ASecondCopyUnderTheSameNameEndsAtOnce) {
    const fs::path program = Install("a", "Quellory Navigator");
    const fs::path lock = platform::NamedLock::PathFor("Quellory Navigator");
    {
        Launcher first(program);
        ASSERT_TRUE(first.WaitUntilHolding(lock, kStartLimit));
        Launcher second(program);
        EXPECT_EQ(second.WaitForExit(kStartLimit), 0);
        EXPECT_FALSE(first.WaitForExit(0ms).has_value());
    }
    // Once the first copy is gone, a new one starts and keeps running.
    Launcher third(program);
    EXPECT_TRUE(third.WaitUntilHolding(lock, kStartLimit));
}

TEST_F(SingleInstance, CopiesInDifferentFoldersWithTheSameNameExcludeEachOther) {
    const fs::path a = Install("a", "Shared Name");
    const fs::path b = Install("b", "Shared Name");
    const fs::path c = Install("c", "Other Name");
    Launcher first(a);
    ASSERT_TRUE(first.WaitUntilHolding(platform::NamedLock::PathFor("Shared Name"), kStartLimit));
    Launcher second(b);
    EXPECT_EQ(second.WaitForExit(kStartLimit), 0);
    Launcher other(c);
    EXPECT_TRUE(other.WaitUntilHolding(platform::NamedLock::PathFor("Other Name"), kStartLimit));
}

TEST_F(SingleInstance, WithoutSysDatOrNameAnyNumberOfCopiesRun) {
    const fs::path plain = Install("plain", std::nullopt);
    const fs::path empty = Install("empty", "");
    Launcher one(plain), two(plain), three(empty), four(empty);
    // A copy that found itself excluded would end within moments.
    for (Launcher* copy : {&one, &two, &three, &four}) {
        EXPECT_FALSE(copy->WaitForExit(3s).has_value());
    }
}

TEST_F(SingleInstance, WithoutADisplayItSaysSoAndEndsWithOneButASecondCopyStaysSilent) {
    const fs::path program = Install("a", "No Display");
    const fs::path output = fs::path(root_.path().toStdString()) / "output";
    const auto noDisplay = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"});
    {
        Launcher alone(program, {}, noDisplay, output);
        EXPECT_EQ(alone.WaitForExit(kStartLimit), 1);
        EXPECT_EQ(quellory::testing::ReadFileText(output),
                  "navigator: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)\n");
    }
    // The single-instance rule comes first and needs no display.
    Launcher first(program);
    ASSERT_TRUE(first.WaitUntilHolding(platform::NamedLock::PathFor("No Display"), kStartLimit));
    Launcher second(program, {}, noDisplay, output);
    EXPECT_EQ(second.WaitForExit(kStartLimit), 0);
    EXPECT_EQ(quellory::testing::ReadFileText(output), "");
}

TEST_F(SingleInstance, HelpAndVersionPrintAndEndWithoutAWindow) {
    const fs::path program = Install("a", "Informed");
    const fs::path output = fs::path(root_.path().toStdString()) / "output";
    const auto noDisplay = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    const struct {
        const char* option;
        const char* begins;
    } cases[] = {{"--help", "Usage: navigator"}, {"-h", "Usage: navigator"}, {"--version", "navigator (Quellory Suite) "}};
    for (const auto& c : cases) {
        Launcher launcher(program, {c.option}, noDisplay, output);
        EXPECT_EQ(launcher.WaitForExit(kStartLimit), 0) << c.option;
        EXPECT_EQ(quellory::testing::ReadFileText(output).rfind(c.begins, 0), 0u) << c.option << ": " << quellory::testing::ReadFileText(output);
    }
}

TEST_F(SingleInstance, TheRunningCopyListensBesideItsLockForASecondStart) {
    const fs::path program = Install("a", "Listening");
    Launcher first(program);
    ASSERT_TRUE(first.WaitUntilHolding(platform::NamedLock::PathFor("Listening"), kStartLimit));
    const fs::path socket = platform::NamedLock::SocketPathFor("Listening");
    EXPECT_EQ(socket.parent_path(), platform::NamedLock::Folder());
    for (int i = 0; i < 500 && !platform::RequestRaise("Listening"); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(platform::RequestRaise("Listening"));
    EXPECT_TRUE(fs::is_socket(socket));
    EXPECT_FALSE(platform::RequestRaise("Nobody Listens"));
}

TEST(FullName, ComesFromSysDatAndIsEmptyWithoutIt) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    EXPECT_EQ(ReadFullName(folder), "");
    std::ofstream(folder + "Sys.dat") << "[System]\nFullName=Quellory \xE2\x82\xAC Navigator\n";
    EXPECT_EQ(ReadFullName(folder), "Quellory \xE2\x82\xAC Navigator");
    std::ofstream(folder + "Sys.dat") << "[Other]\nFullName=x\n";
    EXPECT_EQ(ReadFullName(folder), "");
}

TEST(FullName, NamesThatDifferOnlyInUnconvertibleCharactersAreTheSame) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const auto writeUtf16 = [&](std::u16string text) {
        std::ofstream out(folder + "Sys.dat", std::ios::binary);
        out << "\xFF\xFE";
        for (char16_t c : text) out << static_cast<char>(c & 0xFF) << static_cast<char>(c >> 8);
    };
    writeUtf16(u"[System]\r\nFullName=Navigator \xD800\r\n");
    const std::string first = ReadFullName(folder);
    writeUtf16(u"[System]\r\nFullName=Navigator \xDC01\r\n");
    EXPECT_EQ(ReadFullName(folder), first);
    EXPECT_EQ(first, "Navigator ?");
}

}  // namespace
}  // namespace quellory::navigator
