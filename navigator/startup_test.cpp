// The single-instance rule across real launcher processes, each started
// from a program folder of its own.
#include "platform/named_lock.h"
#include "startup.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

class Launcher {
public:
    explicit Launcher(const fs::path& program) {
        const std::string path = program.string();
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        EXPECT_EQ(::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ), 0);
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

class SingleInstance : public testing::Test {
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
