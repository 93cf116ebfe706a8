#include "platform/process.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

using quellory::platform::StartProcess;
using quellory::platform::WaitForProcess;
using quellory::platform::WatchProcess;

namespace {

std::string WriteScript(const QTemporaryDir& dir, const std::string& name, const std::string& body,
                        bool executable = true) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, executable ? std::filesystem::perms::owner_all
                                                  : std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
    return path;
}

TEST(Process, RunsTheFileWithOnlyItsOwnNameAndWaitsForIt) {
    QTemporaryDir dir;
    const std::string out = dir.filePath("args").toStdString();
    // $# counts the arguments after the program's own name.
    const std::string script = WriteScript(dir, "product with spaces;rm", "echo \"$# $PWD\" > '" + out + "'\nexit 7");
    const auto pid = StartProcess(script);
    ASSERT_TRUE(pid.has_value());
    EXPECT_EQ(WaitForProcess(*pid), 7);
    std::ifstream in(out);
    std::string count, cwd;
    in >> count >> cwd;
    EXPECT_EQ(count, "0");
    EXPECT_EQ(cwd, std::filesystem::current_path().string());
}

TEST(Process, ReportsAProcessEndedByASignal) {
    QTemporaryDir dir;
    const auto pid = StartProcess(WriteScript(dir, "killer", "kill -9 $$"));
    ASSERT_TRUE(pid.has_value());
    EXPECT_EQ(WaitForProcess(*pid), 128 + 9);
}

TEST(Process, RefusesWhatIsNotARunnableRegularFile) {
    QTemporaryDir dir;
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"empty path", ""},
        {"missing file", dir.filePath("missing").toStdString()},
        {"folder", dir.path().toStdString()},
        {"not executable", WriteScript(dir, "plain", "exit 0", false)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(StartProcess(c.path).has_value()) << c.what;
    }
}

TEST(Process, AWatchReportsTheEndWhileTheEventLoopRuns) {
    QTemporaryDir dir;
    const std::string gate = dir.filePath("gate").toStdString();
    // Runs until the test lets it go, so the end can only come later.
    const auto pid = StartProcess(WriteScript(dir, "product", "while [ ! -e '" + gate + "' ]; do sleep 0.05; done\nexit 3"));
    ASSERT_TRUE(pid.has_value());
    std::optional<int> code;
    const auto watch = WatchProcess(*pid, [&](int exitCode) { code = exitCode; });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QTest::qWait(200);
    EXPECT_FALSE(code.has_value());
    EXPECT_GT(ticks, 3) << "the loop went on while the product ran";
    std::ofstream(gate).put('x');
    EXPECT_TRUE(QTest::qWaitFor([&] { return code.has_value(); }, 10000));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(WaitForProcess(*pid), -1) << "the watch reaped the child";
}

TEST(Process, AWatchEndsWhenItIsDestroyed) {
    QTemporaryDir dir;
    const auto pid = StartProcess(WriteScript(dir, "short", "exit 0"));
    ASSERT_TRUE(pid.has_value());
    bool called = false;
    {
        const auto watch = WatchProcess(*pid, [&](int) { called = true; });
    }
    EXPECT_EQ(WaitForProcess(*pid), 0);
    QTest::qWait(50);
    EXPECT_FALSE(called);
}

TEST(Process, WaitingForNoChildFails) {
    EXPECT_EQ(WaitForProcess(quellory::platform::ProcessHandle{999999}), -1);
}

}  // namespace
