#include "platform/named_lock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using quellory::platform::NamedLock;
using Outcome = NamedLock::Outcome;

namespace {

// Every test gets its own runtime folder, as a session would.
class NamedLockTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        ::chmod(runtime_.path().toLocal8Bit().constData(), 0700);
        previous_ = std::getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(std::getenv("XDG_RUNTIME_DIR"))
                                                   : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        if (previous_) {
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    std::filesystem::path Runtime() const { return runtime_.path().toStdString(); }

    QTemporaryDir runtime_;
    std::optional<std::string> previous_;
};

TEST_F(NamedLockTest, SecondHolderOfANameIsRefusedUntilTheFirstLetsGo) {
    std::optional<NamedLock> first = NamedLock::Acquire("Quellory Navigator");
    EXPECT_EQ(first->outcome(), Outcome::Acquired);
    EXPECT_TRUE(NamedLock::Acquire("Quellory Navigator").AlreadyExists());
    EXPECT_EQ(NamedLock::Acquire("Quellory Navigator 2").outcome(), Outcome::Acquired);
    first.reset();
    EXPECT_EQ(NamedLock::Acquire("Quellory Navigator").outcome(), Outcome::Acquired);
}

TEST_F(NamedLockTest, EmptyNameLocksNothing) {
    const NamedLock a = NamedLock::Acquire("");
    const NamedLock b = NamedLock::Acquire("");
    EXPECT_EQ(a.outcome(), Outcome::Unnamed);
    EXPECT_EQ(b.outcome(), Outcome::Unnamed);
    EXPECT_FALSE(b.AlreadyExists());
}

TEST_F(NamedLockTest, AnyTextIsASafeNameAndTheFilesArePrivate) {
    const std::string name = "../../etc/passwd\n\xE2\x82\xAC \\ /";
    const NamedLock lock = NamedLock::Acquire(name);
    ASSERT_EQ(lock.outcome(), Outcome::Acquired);
    const std::filesystem::path file = NamedLock::PathFor(name);
    EXPECT_EQ(file.parent_path(), Runtime() / "quellory");
    EXPECT_EQ(file.filename().string().find('/'), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NamedLockTest, RefusesALinkInPlaceOfTheLockFile) {
    const std::string name = "linked";
    std::filesystem::create_directories(Runtime() / "quellory");
    std::filesystem::permissions(Runtime() / "quellory", std::filesystem::perms::owner_all);
    const std::filesystem::path target = Runtime() / "victim";
    std::filesystem::create_symlink(target, NamedLock::PathFor(name));
    EXPECT_EQ(NamedLock::Acquire(name).outcome(), Outcome::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(NamedLockTest, RefusesALockFolderOpenToOthersOrALinkedOne) {
    std::filesystem::create_directories(Runtime() / "quellory");
    std::filesystem::permissions(Runtime() / "quellory", std::filesystem::perms::all);
    EXPECT_EQ(NamedLock::Acquire("open").outcome(), Outcome::Unavailable);

    std::filesystem::remove(Runtime() / "quellory");
    std::filesystem::create_directory(Runtime() / "elsewhere");
    std::filesystem::permissions(Runtime() / "elsewhere", std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(Runtime() / "elsewhere", Runtime() / "quellory");
    EXPECT_EQ(NamedLock::Acquire("linked folder").outcome(), Outcome::Unavailable);
}

TEST_F(NamedLockTest, AStartedProgramDoesNotInheritTheLock) {
    std::optional<NamedLock> lock = NamedLock::Acquire("inherited");
    ASSERT_EQ(lock->outcome(), Outcome::Acquired);
    char sleepPath[] = "/bin/sleep";
    char seconds[] = "30";
    char* argv[] = {sleepPath, seconds, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, sleepPath, nullptr, nullptr, argv, environ), 0);
    lock.reset();
    // posix_spawn returns once the child's exec has begun, a moment before
    // the kernel closes its close-on-exec descriptors; so wait for that
    // moment, while the child itself goes on running.
    Outcome outcome = Outcome::Unavailable;
    for (int attempt = 0; attempt < 500; ++attempt) {
        outcome = NamedLock::Acquire("inherited").outcome();
        if (outcome == Outcome::Acquired) break;
        ::usleep(10'000);
    }
    EXPECT_EQ(outcome, Outcome::Acquired);
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the child must still be running";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(NamedLockFolder, FallsBackToAPerUserFolderInTmp) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(NamedLock::Folder(), std::filesystem::path("/tmp") / ("quellory-" + std::to_string(::getuid())));
    if (previous) ::setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
}

}  // namespace
