#include "platform/process.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

using quellory::platform::StartProcess;
using quellory::platform::WaitForProcess;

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

TEST(Process, WaitingForNoChildFails) {
    EXPECT_EQ(WaitForProcess(999999), -1);
}

}  // namespace
