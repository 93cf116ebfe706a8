#include "child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <csignal>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using quellory::ChildProcess;
using ::testing::HasSubstr;

namespace {

// The fixture program, beside this test's program.
fs::path Fixture() { return fs::path(CHILD_FIXTURE_DIR) / CHILD_FIXTURE_NAME; }

// Polls until `done` or ten seconds have passed; whether `done` came.
bool PollUntil(ChildProcess& child, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        ChildProcess::Poll({&child}, 50);
    }
    return true;
}

bool Ends(ChildProcess& child) {
    return PollUntil(child, [&] { return !child.Running(); });
}

std::vector<std::string> UnHex(const std::string& lines) {
    std::vector<std::string> args;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        std::string text;
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) text += char(std::stoi(line.substr(i, 2), nullptr, 16));
        args.push_back(text);
    }
    return args;
}

#ifdef _WIN32
bool ProcessGone(unsigned long id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process) return true;
    bool gone = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return gone;
}
#else
// Gone, or a zombie its new parent has not reaped yet.
bool ProcessGone(unsigned long id) {
    for (int i = 0; i < 1000; ++i) {
        if (kill(pid_t(id), 0) != 0 && errno == ESRCH) return true;
        std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
        std::string pid, name, state;
        if (stat >> pid >> name >> state && state == "Z") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
#endif

TEST(ChildProcess, HandsOverEveryArgumentUnchanged) {
    const std::vector<std::string> args{
        "plain",
        "",
        "two words",
        "a \"quoted\" word",
        "\"",
        "back\\slash",
        "ends in a backslash\\",
        "ends in two\\\\",
        "backslash before a quote\\\"",
        "\\\\\"\\\\",
        "C:\\Program Files\\",
        "clips & more",
        "^caret^ | <pipe> %PATH% !bang!",
        "\t tab and spaces \t",
        "假期_東京_ā 🎬.mp4",
        std::string(300, 'x') + ".mp4",
    };
    std::vector<std::string> argv{"args"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess child(Fixture(), argv);
    ASSERT_TRUE(Ends(child));
    ASSERT_EQ(child.ExitCode(), 0) << child.Errors();
    EXPECT_EQ(UnHex(child.Errors()), args);
}

TEST(ChildProcess, BringsBackTheProgressReports) {
    ChildProcess child(Fixture(), {"report", "4"}, "--progress");
    EXPECT_EQ(child.Fraction(), -1);
    ASSERT_TRUE(Ends(child));
    EXPECT_EQ(child.ExitCode(), 0) << child.Errors();
    EXPECT_EQ(child.Errors(), "reported\n");
    EXPECT_EQ(child.Fraction(), 1);
}

TEST(ChildProcess, CapturesStandardOutputOnlyWhenAskedTo) {
    // More than a pipe holds, so a parent that did not read would stall it.
    const int lines = 20000;
    ChildProcess captured(Fixture(), {"print", "{\"file\":\"a.mp4\"}", std::to_string(lines)}, "",
                          ChildProcess::StandardOutput::Captured);
    ChildProcess discarded(Fixture(), {"print", "x", "10"});
    ASSERT_TRUE(Ends(captured));
    ASSERT_TRUE(Ends(discarded));
    EXPECT_EQ(captured.ExitCode(), 0) << captured.Errors();
    std::string expected;
    for (int i = 0; i < lines; ++i) expected += "{\"file\":\"a.mp4\"}\n";
    EXPECT_EQ(captured.Output(), expected);
    EXPECT_EQ(discarded.ExitCode(), 0);
    EXPECT_EQ(discarded.Output(), "");
}

TEST(ChildProcess, InterruptsAndTerminatesOneChildAtATime) {
    ChildProcess first(Fixture(), {"wait", "30"}), second(Fixture(), {"wait", "30"});
    for (ChildProcess* child : {&first, &second})
        ASSERT_TRUE(PollUntil(*child, [&] { return child->Errors() == "waiting\n"; })) << child->Errors();
    first.Interrupt();
    ASSERT_TRUE(Ends(first));
    EXPECT_EQ(first.ExitCode(), 128 + SIGINT);
    EXPECT_THAT(first.Errors(), HasSubstr("stopped by 2"));
    ChildProcess::Poll({&second}, 0);
    EXPECT_TRUE(second.Running());
    second.Terminate();
    ASSERT_TRUE(Ends(second));
    EXPECT_EQ(second.ExitCode(), 128 + SIGTERM) << second.Errors();
}

TEST(ChildProcess, PollsWithoutWaitingAndKeepsTheExitCode) {
    ChildProcess child(Fixture(), {"exit", "7"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (child.Running() && std::chrono::steady_clock::now() < end) {
        ChildProcess::Poll({&child}, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.ExitCode(), 7);
}

TEST(ChildProcess, NamesAProgramThatCannotBeStarted) {
    const fs::path missing = fs::temp_directory_path() / "no such program.exe";
    try {
        ChildProcess child(missing, {});
        FAIL() << "it started";
    } catch (const quellory::ChildProcessError& error) {
        EXPECT_THAT(error.what(), HasSubstr("cannot start '" + missing.string() + "'"));
    }
}

TEST(ChildProcess, AKilledParentLeavesNoChildRunning) {
    auto parent = std::make_unique<ChildProcess>(Fixture(), std::vector<std::string>{"parent", Fixture().string()});
    ASSERT_TRUE(PollUntil(*parent, [&] { return parent->Errors().find('\n') != std::string::npos; }));
    const unsigned long grandchild = std::stoul(parent->Errors());
    // Its destructor kills it outright, as a task manager would.
    parent.reset();
    EXPECT_TRUE(ProcessGone(grandchild));
}

// Reports go to the channel given, and never into a file the number comes
// to name (on Linux a number reused after it was closed; on Windows any
// handle that is no pipe).
TEST(ReportProgressTo, NeverWritesIntoAFileThatIsNoChannel) {
    const fs::path file = fs::temp_directory_path() / ("not-a-channel-" + std::to_string(std::random_device()()));
#ifdef _WIN32
    HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    quellory::ReportProgressTo(reinterpret_cast<std::intptr_t>(handle))(1, 2);
    CloseHandle(handle);
#else
    int closed = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(closed, 0);
    close(closed);
    quellory::ProgressReporter report = quellory::ReportProgressTo(closed);
    int reused = open(file.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_EQ(reused, closed);
    report(1, 2);
    close(reused);
#endif
    EXPECT_EQ(fs::file_size(file), 0u);
    fs::remove(file);
}

TEST(ProgressReader, KeepsTheLastWholeReport) {
    struct Case {
        std::vector<std::string> pieces;
        double fraction;
    };
    const Case cases[] = {
        {{}, -1},
        {{"1.000 4.000"}, -1},                // not whole yet
        {{"1.000 4.0", "00\n"}, 0.25},        // in two pieces
        {{"1 4\n3 4\n2 4"}, 0.75},            // the last whole one counts
        {{"1 4\n", "5 0\n"}, -1},             // no total any more
        {{"1 4\n", "garbage\n"}, 0.25},       // a line that is no report
        {{"1 4\ngarbage\n"}, 0.25},           // also when both come at once
        {{"9 4\n"}, 1},                       // more than the whole
        {{"1 4\n", "nan 4\n"}, 0.25},         // a number that is none
        {{"1 4\n", "1 inf\n"}, 0.25},
        {{quellory::ProgressReport(1, 8)}, 0.125},
    };
    for (const Case& c : cases) {
        quellory::ProgressReader reader;
        for (const std::string& piece : c.pieces) reader.Take(piece);
        EXPECT_EQ(reader.Fraction(), c.fraction) << ::testing::PrintToString(c.pieces);
    }
}

}  // namespace
